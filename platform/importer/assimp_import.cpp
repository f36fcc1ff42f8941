#include "platform/importer/assimp_import.h"

#include <exception>
#include <variant>

#include <assimp/config.h>
#include <assimp/scene.h>

#include "platform/importer/mesh_wire.h"
#include "platform/importer/scene_mesh.h"

namespace importer {
namespace {

MeshDraft DraftOf(const std::string& path, Assimp::Importer& importer) {
    ConfigureImporter(importer);
    const aiScene* scene = importer.ReadFile(path, kReadFlags);
    if (scene == nullptr) throw ImportRefused(std::string("assimp cannot read it: ") + importer.GetErrorString());
    return DraftFromScene(*scene);
}

// Runs in the child. Its importer, and the scene with it, is never freed: the child ends as soon as
// the answer is sent, and the system takes the memory back whole faster than assimp gives it back
// piece by piece.
std::string ImportInAnswer(const std::string& path) {
    try {
        return EncodeAnswer(DraftOf(path, *new Assimp::Importer));
    } catch (const ImportRefused& refused) {
        return EncodeRefusal(refused.what());
    } catch (const std::bad_alloc&) {
        return EncodeRefusal("not enough memory to import it");
    } catch (const std::exception& error) {
        return EncodeRefusal(std::string("the import failed: ") + error.what());
    }
}

}  // namespace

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
    ChildOutcome outcome = RunInChild([&] { return ImportInAnswer(path); }, limits);
    if (!outcome.answer) throw ImportRefused("importing " + outcome.failure);
    auto decoded = DecodeAnswer(*outcome.answer);
    if (const DecodeError* error = std::get_if<DecodeError>(&decoded))
        throw ImportRefused("importing sent an answer that makes no sense (" + error->message + ")");
    WireAnswer& answer = std::get<WireAnswer>(decoded);
    if (const WireRefusal* refusal = std::get_if<WireRefusal>(&answer)) throw ImportRefused(refusal->message);
    return std::move(std::get<ImportedModel>(answer));
}

}  // namespace importer
