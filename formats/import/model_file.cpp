#include "formats/import/model_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "base/files/input_file.h"
#include "base/problems/located_problem.h"
#include "formats/meshjson/mesh_file.h"
// Made when the build is configured (model_extensions.cmake): OSTROD_MODEL_EXTENSIONS.
#include "model_extensions.inc"
#if defined(OSTROD_IMPORT)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "formats/import/import_module.h"
#endif

namespace importer {
namespace {

constexpr std::size_t kHeadBytes = 64;
constexpr const char* kJsonExtension = "json";
constexpr const char* kGlbExtension = "glb";
constexpr const char* kGltfExtension = "gltf";

std::string LowerExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* kMayBeJson =
    "it begins with \"{\": it may be mesh JSON under another extension (named .json, it is read as one)";

// The text past the byte-order marks it begins with (the mesh file's reader skips one, and refuses
// a file that begins with more in its own words) and the white space after them.
std::string_view PastMarksAndSpace(std::string_view head) {
    while (head.starts_with(kByteOrderMark)) head.remove_prefix(kByteOrderMark.size());
    const auto first = std::find_if(head.begin(), head.end(), [](unsigned char c) { return !std::isspace(c); });
    return head.substr(std::size_t(first - head.begin()));
}

bool OpensLikeJson(std::string_view head) {
    const std::string_view rest = PastMarksAndSpace(head);
    return !rest.empty() && rest.front() == '{';
}

// Whether the first bytes tell: they reach a byte past the marks and the white space, and not the
// start of one more mark.
bool Tells(std::string_view head) {
    const std::string_view rest = PastMarksAndSpace(head);
    return !rest.empty() && !(rest.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(rest));
}

// The file's first bytes, as many as it takes to tell what it opens with: a mesh file may open with
// any number of blank lines. Each read takes as many again as the last, so that a long run of them
// is looked through about twice.
std::string Head(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string head;
    for (std::size_t more = kHeadBytes; in && !Tells(head); more *= 2) {
        const std::size_t had = head.size();
        head.resize(had + more);
        in.read(head.data() + had, std::streamsize(more));
        head.resize(had + std::size_t(std::max<std::streamsize>(in.gcount(), 0)));
    }
    return head;
}

[[noreturn]] void Refuse(const std::string& path, const std::string& message) {
    throw problems::ProblemError(path, message);
}

#if defined(OSTROD_IMPORT)
// Opened here first, so that a file that cannot be read is said in the same words as a mesh file
// that cannot (the child would only hear assimp's).
void CheckOpens(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Refuse(path, files::OpenProblem(errno));
    close(fd);
}
#endif

ImportedModel Import(const std::string& path) {
#if defined(OSTROD_IMPORT)
    CheckOpens(path);
    // Loaded outside the try: a module that cannot be used is a problem of the module's file.
    const ImportEntry& import = LoadedImport();
    try {
        ImportedModel model = import.importInChild(path);
        // A reader that took a mesh file for its own format finds nothing in it: say what it may be.
        if (model.mesh.Polygons().empty() && OpensLikeJson(Head(path))) model.notices.push_back(kMayBeJson);
        for (std::string& notice : model.notices) notice.insert(0, path + ": ");
        return model;
    } catch (const problems::ProblemError& refused) {
        // The import knows no file: the one the user named goes in front.
        Refuse(path, refused.Problem().message);
    }
#else
    Refuse(path,
           "is not a mesh JSON file, and this build reads no other format (the Linux build of ostrod-host "
           "imports FBX, glTF, Collada, BVH and the other formats assimp reads)");
#endif
}

}  // namespace

ModelKind KindOf(const std::string& path, std::string_view head) {
    const std::string extension = LowerExtension(path);
    if (extension == kJsonExtension) return ModelKind::MeshJson;
#if defined(OSTROD_IMPORT)
    // Only a name with an extension loads the import module, to ask it.
    if (!extension.empty() && LoadedImport().claims(extension)) return ModelKind::Imported;
    return OpensLikeJson(head) ? ModelKind::MeshJson : ModelKind::Imported;
#else
    return extension.empty() && OpensLikeJson(head) ? ModelKind::MeshJson : ModelKind::NotReadHere;
#endif
}

ModelKind KindOfFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) ? KindOf(path, Head(path)) : ModelKind::MeshJson;
}

std::span<const char* const> ModelExtensions() {
    static constexpr const char* kModelExtensions[] = {OSTROD_MODEL_EXTENSIONS};
    return kModelExtensions;
}

OutputKind OutputKindOf(const std::string& path) {
    const std::string extension = LowerExtension(path);
    if (extension == kGlbExtension) return OutputKind::Glb;
    if (extension == kGltfExtension) return OutputKind::Gltf;
    if (extension.empty()) return OutputKind::MeshJson;
    for (const char* model : ModelExtensions())
        if (extension == model) return OutputKind::Model;
    return OutputKind::MeshJson;
}

std::string ImportModuleFile() {
#if defined(OSTROD_IMPORT)
    try {
        return ImportModulePath();
    } catch (const problems::ProblemError&) {
        return {};
    }
#else
    return {};
#endif
}

ImportedModel OpenModelFile(const std::string& path) {
    const ModelKind kind = KindOfFile(path);
    if (kind == ModelKind::MeshJson) return ImportedModel{meshjson::ReadMeshFile(path), {}, {}};
    return Import(path);
}

}  // namespace importer
