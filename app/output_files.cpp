#include "app/output_files.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "app/skeleton_svg.h"
#include "base/problems/located_problem.h"
#include "formats/import/model_file.h"
#include "formats/meshjson/mesh_file.h"

namespace app {
namespace {

constexpr const char* kMeshRole = "MESH";
constexpr const char* kOutRole = "--out";
constexpr const char* kNamedRole = "the file named for the changed mesh";
constexpr const char* kReadRole = "a file the import read";

std::optional<files::OutputFile> Resolve(const std::optional<std::string>& path) {
    if (!path) return std::nullopt;
    return files::OutputFile(*path);
}

// Streams first: what goes wrong there cannot be taken back, while a file is only renamed.
void CommitAll(std::vector<files::OutputFile*> outputs) {
    for (files::OutputFile* output : outputs)
        if (output->IsStream()) output->Commit();
    for (files::OutputFile* output : outputs)
        if (!output->IsStream()) output->Commit();
}

}  // namespace

OutputFiles::OutputFiles(const Options& options)
    : out_(Resolve(options.out)),
      svg_(Resolve(options.svg)),
      log_(Resolve(options.log)),
      title_(std::filesystem::path(options.mesh).filename().string()),
      mesh_(options.mesh),
      meshIsJson_(importer::KindOfFile(options.mesh) == importer::ModelKind::MeshJson),
      script_(options.script) {
    RefuseOneFileTwice(Files(out_, kOutRole), meshIsJson_);
}

// Writing one of them would destroy another before, or while, it is read. Devices and pipes are
// left out: writing /dev/null twice destroys nothing. Files the import read are held against the
// outputs only (the model is among them, and is MESH too). Answers the earlier and the later of
// the first two that are one file.
std::optional<std::pair<OutputFiles::RunFile, OutputFiles::RunFile>> OutputFiles::OneFileTwice(
    const std::vector<RunFile>& all, bool meshIsJson) {
    for (std::size_t later = 0; later < all.size(); ++later) {
        if (all[later].role == std::string(kReadRole)) continue;
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            const RunFile& a = all[earlier];
            const RunFile& b = all[later];
            const bool savingInPlace = a.role == std::string(kMeshRole) && b.meshOutput && meshIsJson;
            if (a.identity == b.identity && !savingInPlace) return std::pair{a, b};
        }
    }
    return std::nullopt;
}

void OutputFiles::RefuseOneFileTwice(const std::vector<RunFile>& all, bool meshIsJson) {
    if (const auto both = OneFileTwice(all, meshIsJson)) {
        const auto& [a, b] = *both;
        throw problems::ProblemError(b.path, std::string(b.role) + " names the same file as " + a.role + " (" + a.path +
                                                 "): refused, so that neither is overwritten");
    }
}

std::vector<OutputFiles::RunFile> OutputFiles::Files(const std::optional<files::OutputFile>& out,
                                                     const char* outRole) const {
    std::vector<RunFile> all;
    const auto add = [&all](const char* role, const std::optional<files::OutputFile>& file, bool meshOutput) {
        if (file && file->Identity()) all.push_back({role, file->Path(), file->Identity(), meshOutput});
    };
    all.push_back({kMeshRole, mesh_, files::RegularFileIdentity(mesh_)});
    if (script_) all.push_back({"--script", *script_, files::RegularFileIdentity(*script_)});
    for (const std::string& read : read_) all.push_back({kReadRole, read, files::RegularFileIdentity(read)});
    add(outRole, out, true);
    add("--log", log_, false);
    add("--svg", svg_, false);
    std::erase_if(all, [](const RunFile& file) { return !file.identity; });
    return all;
}

void OutputFiles::ImportRead(const std::vector<std::string>& files) {
    read_ = files;
    RefuseOneFileTwice(Files(out_, kOutRole), meshIsJson_);
}

void OutputFiles::Open() {
    for (std::optional<files::OutputFile>* output : {&out_, &svg_, &log_})
        if (*output) (*output)->Open();
}

void OutputFiles::MeshTo(const std::string& path) {
    std::optional<files::OutputFile> named(std::in_place, path);
    RefuseOneFileTwice(Files(named, kNamedRole), meshIsJson_);
    named->Open();
    out_ = std::move(named);
}

// In the prompt's own words, short enough for its line.
void OutputFiles::CheckMeshTo(const std::string& path) const {
    const std::optional<files::OutputFile> named(std::in_place, path);
    if (const auto both = OneFileTwice(Files(named, kNamedRole), meshIsJson_)) {
        const RunFile& other = both->first.meshOutput ? both->second : both->first;
        if (other.role == std::string(kReadRole))
            throw problems::ProblemError(path + " was read by the import: name another file");
        throw problems::ProblemError(path + " is this run's " + other.role + ": name another file");
    }
    if (!importer::ReadsBackAsMeshJson(path))
        throw problems::ProblemError(path + " would be read as a model, not as mesh JSON: name a .json file");
}

void OutputFiles::Log(const std::string& line) {
    if (!log_) return;
    log_->Write(line);
    log_->Write("\n");
}

void OutputFiles::Commit(const modeler::Mesh& mesh, bool done) {
    std::vector<files::OutputFile*> outputs;
    if (done && out_) {
        meshjson::WriteMesh(mesh, *out_);
        outputs.push_back(&*out_);
    }
    if (done && svg_) {
        svg_->Write(SkeletonSvg(mesh, title_));
        outputs.push_back(&*svg_);
    }
    if (log_) outputs.push_back(&*log_);
    CommitAll(outputs);
}

}  // namespace app
