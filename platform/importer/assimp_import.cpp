#include "platform/importer/assimp_import.h"

#include <exception>
#include <variant>

#include <assimp/config.h>
#include <assimp/scene.h>

#include "platform/files/located_problem.h"
#include "platform/importer/mesh_wire.h"
#include "platform/importer/model_folder_io.h"
#include "platform/importer/scene_mesh.h"

namespace importer {
namespace {

constexpr const char* kOutOfMemory = "not enough memory to import it";

// Files refused are told one by one up to this many, the rest counted: with the mapping's own
// notices (six at most) they stay within the sixteen an answer carries.
constexpr std::size_t kRefusalsTold = 8;

// One notice for each file refused, up to a few, and one for the rest.
void TellRefusals(const std::vector<std::string>& refusals, std::vector<std::string>& notices) {
    for (std::size_t r = 0; r < refusals.size() && r < kRefusalsTold; ++r)
        notices.push_back("a file it names was not read: " + refusals[r]);
    if (refusals.size() > kRefusalsTold)
        notices.push_back(std::to_string(refusals.size() - kRefusalsTold) + " more files it names were not read");
}

// The importer reads the model's files through its own I/O system, which it owns once given.
MeshDraft DraftOf(const std::string& path, Assimp::Importer& importer) {
    ConfigureImporter(importer);
    ModelFolderIO* files = new ModelFolderIO(path);
    importer.SetIOHandler(files);
    const aiScene* scene = importer.ReadFile(path, kReadFlags);
    if (scene == nullptr) {
        std::string message = RefusalOfAssimp(importer.GetErrorString());
        const std::vector<std::string>& refusals = files->Refusals();
        for (std::size_t r = 0; r < refusals.size() && r < kRefusalsTold; ++r) message += "; not read: " + refusals[r];
        if (refusals.size() > kRefusalsTold)
            message += "; and " + std::to_string(refusals.size() - kRefusalsTold) + " more files not read";
        throw files::ProblemError(message);
    }
    if (files->FilesOpened().size() > kMaxWireFiles)
        throw files::ProblemError("it reads more than " + std::to_string(kMaxWireFiles) + " files");
    MeshDraft draft = DraftFromScene(*scene);
    std::vector<std::string> notices;
    TellRefusals(files->Refusals(), notices);
    draft.notices.insert(draft.notices.begin(), notices.begin(), notices.end());
    draft.filesRead = files->FilesOpened();
    return draft;
}

// Runs in the child. Its importer, and the scene with it, is never freed: the child ends as soon as
// the answer is sent, and the system takes the memory back whole faster than assimp gives it back
// piece by piece.
std::string ImportInAnswer(const std::string& path) {
    try {
        return EncodeAnswer(DraftOf(path, *new Assimp::Importer));
    } catch (const files::ProblemError& refused) {
        return EncodeRefusal(refused.Problem().message);
    } catch (const std::bad_alloc&) {
        return EncodeRefusal(kOutOfMemory);
    } catch (const std::exception& error) {
        return EncodeRefusal(std::string("the import failed: ") + error.what());
    }
}

}  // namespace

// assimp catches what its readers throw and keeps only the text: running out of memory inside a
// reader comes back as the allocator's own words.
std::string RefusalOfAssimp(const std::string& error) {
    if (error.ends_with("std::bad_alloc")) return kOutOfMemory;
    return "assimp cannot read it: " + error;
}

void ConfigureImporter(Assimp::Importer& importer) {
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
}

bool ImporterClaims(const std::string& extension) {
    return !extension.empty() && Assimp::Importer().IsExtensionSupported("." + extension);
}

ImportedModel ImportHere(const std::string& path) {
    Assimp::Importer importer;
    return ToModel(DraftOf(path, importer));
}

ImportedModel ImportInChild(const std::string& path, const ChildLimits& limits) {
    std::string bytes;
    try {
        bytes = RunInChild([&] { return ImportInAnswer(path); }, limits);
    } catch (const files::ProblemError& failure) {
        throw files::ProblemError("importing " + failure.Problem().message);
    }
    WireAnswer answer;
    try {
        answer = DecodeAnswer(bytes);
    } catch (const files::ProblemError& nonsense) {
        throw files::ProblemError("importing sent an answer that makes no sense (" + nonsense.Problem().message + ")");
    }
    // The child's problem, raised again on this side.
    if (files::LocatedProblem* refusal = std::get_if<files::LocatedProblem>(&answer))
        throw files::ProblemError(std::move(*refusal));
    return std::move(std::get<ImportedModel>(answer));
}

}  // namespace importer
