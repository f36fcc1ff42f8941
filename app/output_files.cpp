#include "app/output_files.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "app/skeleton_svg.h"
#include "base/files/program_files.h"
#include "base/problems/located_problem.h"
#include "formats/import/model_file.h"
#include "formats/meshjson/mesh_file.h"

namespace app {
namespace {

constexpr const char* kMeshRole = "MESH";
constexpr const char* kScriptRole = "--script";
constexpr const char* kOutRole = "--out";
constexpr const char* kNamedRole = "the file named for the changed mesh";
constexpr const char* kReadRole = "a file the import read";
constexpr const char* kStandardInput = "-";

}  // namespace

OutputFiles::OutputFiles(const Options& options)
    : title_(std::filesystem::path(options.mesh).filename().string()),
      mesh_(options.mesh),
      meshIsJson_(importer::KindOfFile(options.mesh) == importer::ModelKind::MeshJson),
      script_(options.script),
      module_(options.module) {
    if (options.out) Add(kOutRole, Content::Mesh, *options.out);
    if (options.log) Add("--log", Content::Log, *options.log);
    if (options.svg) Add("--svg", Content::Picture, *options.svg);
    RefuseOneFileTwice(Files());
}

void OutputFiles::Add(const char* role, Content content, const std::string& path) {
    outputs_.push_back(std::make_unique<Output>(Output{role, content, files::OutputFile(path)}));
    if (content == Content::Log) log_ = outputs_.back().get();
}

// Writing an output over one of them would destroy it before, or while, it is read, or destroy
// the program itself. Devices and pipes are left out: writing /dev/null twice destroys nothing.
// The files the run only holds (standard input, the program's own, what the import read) are held
// against the outputs alone: MESH may be standard input, and the model is among what the import
// read. Answers the earlier and the later of the first two that are one file.
std::optional<std::pair<OutputFiles::RunFile, OutputFiles::RunFile>> OutputFiles::OneFileTwice(
    const std::vector<RunFile>& all) const {
    using Kind = RunFile::Kind;
    for (std::size_t later = 0; later < all.size(); ++later) {
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            const RunFile& a = all[earlier];
            const RunFile& b = all[later];
            const bool held = b.kind != Kind::Output && !(a.kind == Kind::Named && b.kind == Kind::Named);
            const bool savingInPlace = a.role == std::string(kMeshRole) && b.meshOutput && meshIsJson_;
            if (a.identity == b.identity && !held && !savingInPlace) return std::pair{a, b};
        }
    }
    return std::nullopt;
}

void OutputFiles::RefuseOneFileTwice(const std::vector<RunFile>& all) const {
    if (const auto both = OneFileTwice(all)) {
        const auto& [a, b] = *both;
        throw problems::ProblemError(b.path, std::string(b.role) + " names the same file as " + a.role + " (" + a.path +
                                                 "): refused, so that neither is overwritten");
    }
}

std::vector<OutputFiles::RunFile> OutputFiles::Files(const Output* extra) const {
    using Kind = RunFile::Kind;
    std::vector<RunFile> all;
    const auto input = [&all](const char* role, const std::string& path, Kind kind) {
        // Standard input, by "-" or by any of its names, is the file it was opened on.
        all.push_back({role, path,
                       path == kStandardInput ? files::StandardInputIdentity() : files::RegularFileIdentity(path),
                       kind});
    };
    input(kMeshRole, mesh_, Kind::Named);
    if (script_) input(kScriptRole, *script_, Kind::Named);
    if (mesh_ != kStandardInput && script_ != kStandardInput) input("standard input", kStandardInput, Kind::Held);
    input("--module", module_, Kind::Held);
    for (const std::string& file : files::ProgramFiles()) input("a file of the program", file, Kind::Held);
    if (const std::string import = importer::ImportModuleFile(); !import.empty())
        input("the import module", import, Kind::Held);
    for (const std::string& read : read_) input(kReadRole, read, Kind::Held);
    const auto output = [&all](const Output& made) {
        if (made.file.Identity())
            all.push_back(
                {made.role, made.file.Path(), made.file.Identity(), Kind::Output, made.content == Content::Mesh});
    };
    for (const std::unique_ptr<Output>& each : outputs_)
        if (extra == nullptr || each->content != extra->content) output(*each);
    if (extra != nullptr) output(*extra);
    std::erase_if(all, [](const RunFile& file) { return !file.identity; });
    return all;
}

void OutputFiles::ImportRead(const std::vector<std::string>& files) {
    read_ = files;
    RefuseOneFileTwice(Files());
}

void OutputFiles::Open() {
    for (const std::unique_ptr<Output>& output : outputs_) output->file.Open();
}

void OutputFiles::MeshTo(const std::string& path) {
    auto named = std::make_unique<Output>(Output{kNamedRole, Content::Mesh, files::OutputFile(path)});
    RefuseOneFileTwice(Files(named.get()));
    named->file.Open();
    std::erase_if(outputs_, [](const std::unique_ptr<Output>& output) { return output->content == Content::Mesh; });
    outputs_.push_back(std::move(named));
}

// In the prompt's own words, short enough for its line.
void OutputFiles::CheckMeshTo(const std::string& path) const {
    const Output named{kNamedRole, Content::Mesh, files::OutputFile(path)};
    if (const auto both = OneFileTwice(Files(&named))) {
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
    log_->file.Write(line);
    log_->file.Write("\n");
}

void OutputFiles::Commit(const modeler::Mesh& mesh, bool done) {
    std::vector<files::OutputFile*> written;
    for (const std::unique_ptr<Output>& output : outputs_) {
        if (!done && output->content != Content::Log) continue;
        if (output->content == Content::Mesh) meshjson::WriteMesh(mesh, output->file);
        if (output->content == Content::Picture) output->file.Write(SkeletonSvg(mesh, title_));
        written.push_back(&output->file);
    }
    files::CommitTogether(written);
}

}  // namespace app
