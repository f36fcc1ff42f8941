#include "formats/import/assimp_import.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <variant>

#include <assimp/config.h>
#include <assimp/scene.h>

#include "base/memory/fresh_memory.h"
#include "base/problems/located_problem.h"
#include "formats/import/mesh_wire.h"
#include "formats/import/model_folder_io.h"
#include "formats/import/scene_mesh.h"

namespace importer {
namespace {

constexpr const char* kOutOfMemory = "not enough memory to import it";

// Files refused are told one by one up to this many, the rest counted: with the mapping's own
// notices they stay within the sixteen an answer carries.
constexpr std::size_t kRefusalsTold = 7;
static_assert(kRefusalsTold + 1 + kMostSceneNotices <= kMaxWireNotices);

// One notice for each file refused, up to a few, and one for the rest.
void TellRefusals(const std::vector<std::string>& refusals, std::vector<std::string>& notices) {
    for (std::size_t r = 0; r < refusals.size() && r < kRefusalsTold; ++r)
        notices.push_back("a file it names was not read: " + refusals[r]);
    if (refusals.size() > kRefusalsTold)
        notices.push_back(std::to_string(refusals.size() - kRefusalsTold) + " more files it names were not read");
}

// The importer reads the model's files through its own I/O system, which it owns once given.
const aiScene& ReadScene(const std::string& path, Assimp::Importer& importer, const ModelFolderIO*& folder) {
    ConfigureImporter(importer);
    ModelFolderIO* files = new ModelFolderIO(path);
    importer.SetIOHandler(files);
    folder = files;
    const aiScene* scene = importer.ReadFile(path, kReadFlags);
    if (scene == nullptr) {
        std::string message = RefusalOfAssimp(importer.GetErrorString());
        const std::vector<std::string>& refusals = files->Refusals();
        for (std::size_t r = 0; r < refusals.size() && r < kRefusalsTold; ++r) message += "; not read: " + refusals[r];
        if (refusals.size() > kRefusalsTold)
            message += "; and " + std::to_string(refusals.size() - kRefusalsTold) + " more files not read";
        throw problems::ProblemError(message);
    }
    if (files->FilesOpened().size() > kMaxWireFiles)
        throw problems::ProblemError("it reads more than " + std::to_string(kMaxWireFiles) + " files");
    return *scene;
}

// The notices of the files refused, then the mesh's own.
std::vector<std::string> NoticesOf(const ModelFolderIO& files, const std::vector<std::string>& mesh) {
    std::vector<std::string> notices;
    TellRefusals(files.Refusals(), notices);
    notices.insert(notices.end(), mesh.begin(), mesh.end());
    return notices;
}

// The shape of the scene's answer: its mesh, the files it read, the notices of the files refused
// and then the mesh's own.
WireModelShape AnswerShape(const ModelFolderIO& files, const SceneMesh& mesh) {
    return mesh.AnswerShape(NoticesOf(files, mesh.Notices()), files.FilesOpened());
}

// The answer's bytes as the writer hands them on, straight into the pipe.
class AnswerSink : public WireSink {
public:
    explicit AnswerSink(ChildAnswerOut& out) : out_(out) {}
    void Take(std::string_view bytes) override { out_.Write(bytes); }

private:
    ChildAnswerOut& out_;
};

void AnswerWith(ChildAnswerOut& out, const std::string& answer) {
    out.Begin(answer.size());
    out.Write(answer);
}

// Runs in the child: the mesh is written into the answer as it is made, straight from the scene,
// once every check has been made; a refusal is its own answer. The importer, the scene and the
// mesh's plan are never freed: the child ends as soon as the answer is sent, and the system takes
// the memory back whole faster than assimp gives it back piece by piece. Their memory is a heap in
// 2 MB pages: taken 4 KB at a time, that memory was about a fifth of the time ReadFile takes.
void AnswerImport(const std::string& path, ChildAnswerOut& out) {
    memory::HeapInLargePages();
    std::string refusal;
    try {
        const ModelFolderIO* files = nullptr;
        const aiScene& scene = ReadScene(path, *new Assimp::Importer, files);
        // The caller makes the mesh's room while it is worked out: the polygons', then the points'.
        out.Ahead(EncodeRoom(RoomAhead(scene)));
        const SceneMesh& mesh = *new SceneMesh(scene, [&](const WireRoom& points) { out.Ahead(EncodeRoom(points)); });
        const WireModelShape shape = AnswerShape(*files, mesh);
        AnswerSink sink(out);
        out.Begin(WireModelLength(shape));
        WireModelWriter writer(shape, sink);
        mesh.WriteInto(writer);
        return;
    } catch (const problems::ProblemError& refused) {
        refusal = refused.Problem().message;
    } catch (const std::bad_alloc&) {
        refusal = kOutOfMemory;
    } catch (const std::exception& error) {
        refusal = std::string("the import failed: ") + error.what();
    }
    if (out.Begun()) throw std::logic_error("the answer was begun");  // the child ends with no answer
    AnswerWith(out, EncodeRefusal(refusal));
}

// The answer's bytes for the decoder as they come from the child.
class AnswerSource : public WireSource {
public:
    explicit AnswerSource(ChildAnswerIn& in) : in_(in) {}
    std::size_t Give(char* into, std::size_t most) override { return in_.Read(into, most); }

private:
    ChildAnswerIn& in_;
};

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
    const ModelFolderIO* files = nullptr;
    const SceneMesh mesh(ReadScene(path, importer, files));
    const WireModelShape shape = AnswerShape(*files, mesh);
    WireBytes answer(WireModelLength(shape));
    WireModelWriter writer(shape, answer);
    mesh.WriteInto(writer);
    return std::get<ImportedModel>(DecodeAnswer(answer.Bytes()));
}

ImportedModel ImportInChild(const std::string& path, const ChildLimits& limits) {
    // What is wrong with an answer the child sent is told apart from what happened to the child.
    WireAnswer answer;
    std::optional<std::string> nonsense;
    WireRoomAhead room;
    try {
        RunInChild([&](ChildAnswerOut& out) { AnswerImport(path, out); },
                   [&](ChildAnswerIn& in) {
                       AnswerSource source(in);
                       try {
                           answer = DecodeAnswer(source, in.Length(), &room);
                       } catch (const problems::ProblemError& wrong) {
                           nonsense = wrong.Problem().message;
                       }
                   },
                   limits,
                   [&](std::string_view note) {
                       if (const std::optional<WireRoom> ahead = DecodeRoom(note)) room.Make(*ahead);
                   });
    } catch (const problems::ProblemError& failure) {
        throw problems::ProblemError("importing " + failure.Problem().message);
    }
    if (nonsense) throw problems::ProblemError("importing sent an answer that makes no sense (" + *nonsense + ")");
    // The child's problem, raised again on this side.
    if (problems::LocatedProblem* refusal = std::get_if<problems::LocatedProblem>(&answer))
        throw problems::ProblemError(std::move(*refusal));
    return std::move(std::get<ImportedModel>(answer));
}

}  // namespace importer
