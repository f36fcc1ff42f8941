#include "app/output_files.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "app/skeleton_svg.h"
#include "platform/files/located_problem.h"
#include "platform/modeler/mesh_file.h"

namespace app {
namespace {

constexpr const char* kMeshRole = "MESH";
constexpr const char* kOutRole = "--out";
constexpr const char* kNamedRole = "the file named for the changed mesh";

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
      script_(options.script) {
    RefuseOneFileTwice(Files(out_, kOutRole));
}

// Writing one of them would destroy another before, or while, it is read. Devices and pipes are
// left out: writing /dev/null twice destroys nothing. Answers the earlier and the later of the
// first two that are one file.
std::optional<std::pair<OutputFiles::RunFile, OutputFiles::RunFile>> OutputFiles::OneFileTwice(
    const std::vector<RunFile>& all) {
    for (std::size_t later = 0; later < all.size(); ++later)
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            const RunFile& a = all[earlier];
            const RunFile& b = all[later];
            const bool savingInPlace = a.role == std::string(kMeshRole) && b.meshOutput;
            if (a.identity == b.identity && !savingInPlace) return std::pair{a, b};
        }
    return std::nullopt;
}

void OutputFiles::RefuseOneFileTwice(const std::vector<RunFile>& all) {
    if (const auto both = OneFileTwice(all)) {
        const auto& [a, b] = *both;
        throw files::ProblemError(b.path, std::string(b.role) + " names the same file as " + a.role + " (" + a.path +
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
    add(outRole, out, true);
    add("--log", log_, false);
    add("--svg", svg_, false);
    std::erase_if(all, [](const RunFile& file) { return !file.identity; });
    return all;
}

void OutputFiles::Open() {
    for (std::optional<files::OutputFile>* output : {&out_, &svg_, &log_})
        if (*output) (*output)->Open();
}

void OutputFiles::MeshTo(const std::string& path) {
    std::optional<files::OutputFile> named(std::in_place, path);
    RefuseOneFileTwice(Files(named, kNamedRole));
    named->Open();
    out_ = std::move(named);
}

// In the prompt's own words, short enough for its line.
std::optional<std::string> OutputFiles::WhyNotMeshTo(const std::string& path) const {
    try {
        const std::optional<files::OutputFile> named(std::in_place, path);
        if (const auto both = OneFileTwice(Files(named, kNamedRole))) {
            const RunFile& other = both->first.meshOutput ? both->second : both->first;
            return path + " is this run's " + other.role + ": name another file";
        }
        return std::nullopt;
    } catch (const files::ProblemError& error) {
        return files::Describe(error.Problem());
    }
}

void OutputFiles::Log(const std::string& line) {
    if (!log_) return;
    log_->Write(line);
    log_->Write("\n");
}

void OutputFiles::Commit(const modeler::Mesh& mesh, bool done) {
    std::vector<files::OutputFile*> outputs;
    if (done && out_) {
        modeler::WriteMesh(mesh, *out_);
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
