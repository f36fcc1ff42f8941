#include "app/output_files.h"

#include <filesystem>
#include <vector>

#include "app/skeleton_svg.h"
#include "platform/files/located_problem.h"
#include "platform/modeler/mesh_file.h"

namespace app {
namespace {

// One of the run's files, under the name the user knows it by.
struct RunFile {
    const char* role;
    std::string path;
    std::optional<files::FileIdentity> identity;
};

std::optional<files::OutputFile> Resolve(const std::optional<std::string>& path) {
    if (!path) return std::nullopt;
    return files::OutputFile(*path);
}

void Add(std::vector<RunFile>& all, const char* role, const std::optional<files::OutputFile>& file) {
    if (file && file->Identity()) all.push_back({role, file->Path(), file->Identity()});
}

// Writing one of them would destroy another before, or while, it is read. Devices and pipes are
// left out: writing /dev/null twice destroys nothing.
void RefuseOneFileTwice(const std::vector<RunFile>& all) {
    for (std::size_t later = 0; later < all.size(); ++later)
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            const RunFile& a = all[earlier];
            const RunFile& b = all[later];
            const bool savingInPlace = std::string(a.role) == "MESH" && std::string(b.role) == "--out";
            if (a.identity == b.identity && !savingInPlace)
                throw files::ProblemError(b.path, std::string(b.role) + " names the same file as " + a.role + " (" +
                                                      a.path + "): refused, so that neither is overwritten");
        }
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
      title_(std::filesystem::path(options.mesh).filename().string()) {
    std::vector<RunFile> all;
    all.push_back({"MESH", options.mesh, files::RegularFileIdentity(options.mesh)});
    if (options.script) all.push_back({"--script", *options.script, files::RegularFileIdentity(*options.script)});
    Add(all, "--out", out_);
    Add(all, "--log", log_);
    Add(all, "--svg", svg_);
    std::erase_if(all, [](const RunFile& file) { return !file.identity; });
    RefuseOneFileTwice(all);
}

void OutputFiles::Open() {
    for (std::optional<files::OutputFile>* output : {&out_, &svg_, &log_})
        if (*output) (*output)->Open();
}

void OutputFiles::Log(const std::string& line) {
    if (!log_) return;
    log_->Write(line);
    log_->Write("\n");
}

void OutputFiles::Commit(const modeler::Mesh& mesh, bool done) {
    std::vector<files::OutputFile*> outputs;
    if (done && out_) {
        out_->Write(modeler::FormatMesh(mesh, out_->Path()));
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
