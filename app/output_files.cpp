/*
 * Keeps the run's outputs in one list and compares them with the run's other files by file
 * identity, so that two names for one file are caught. The constructor fills the list from the
 * options and checks it, and ImportRead checks again with the files the import used. Open prepares
 * the outputs, Log writes during the run, and Commit fills the others and hands them on to be put
 * in place together. MeshTo replaces the mesh's outputs by newly named ones; CheckMeshTo tries the
 * same name beforehand and leaves the list as it is.
 */
#include "app/output_files.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "app/skeleton_svg.h"
#include "base/files/program_files.h"
#include "base/problems/located_problem.h"
#include "formats/gltf/gltf_export.h"
#include "formats/import/model_file.h"
#include "formats/meshjson/mesh_file.h"

namespace app {
namespace {

// Roles are printed in messages, and some are also compared by text in OneFileTwice and
// CheckMeshTo to tell which file is which, so rewording one in a single place would break those
// tests.
constexpr const char* kMeshRole = "MESH";
constexpr const char* kScriptRole = "--script";
constexpr const char* kOutRole = "--out";
constexpr const char* kNamedRole = "the file named for the changed mesh";
constexpr const char* kReadRole = "a file the import read";
constexpr const char* kStandardInput = "-";
constexpr const char* kBufferRole = "the buffer of the .gltf";
constexpr const char* kWrittenKinds = "name a .glb or .gltf file for glTF 2.0, or a .json file for mesh JSON";

bool IsGltf(importer::OutputKind kind) {
    return kind == importer::OutputKind::Glb || kind == importer::OutputKind::Gltf;
}

// A problem of the export, which knows no file, placed in the output's.
template <typename Work>
auto AsOutput(const std::string& path, Work work) {
    // Whatever work returns is passed on, nothing included, so both the check and the export can
    // run through here. A problem that already names a file is rethrown as it is.
    try {
        return work();
    } catch (const problems::ProblemError& refused) {
        if (!refused.Problem().file.empty()) throw;
        throw problems::ProblemError(path, "cannot be written as glTF: " + refused.Problem().message);
    }
}

}  // namespace

OutputFiles::OutputFiles(const Options& options)
    : title_(std::filesystem::path(options.mesh).filename().string()),
      mesh_(options.mesh),
      meshIsJson_(importer::KindOfFile(options.mesh) == importer::ModelKind::MeshJson),
      script_(options.script),
      module_(options.module) {
    // The order of the list decides who is blamed in a clash: with --out and --log on one file,
    // the message says that --log names the same file as --out.
    if (options.out)
        for (std::unique_ptr<Output>& out : MeshOutputs(kOutRole, *options.out)) outputs_.push_back(std::move(out));
    if (options.log) Add("--log", Content::Log, *options.log);
    if (options.svg) Add("--svg", Content::Picture, *options.svg);
    // Checked once, after the list is complete, so that the outputs are compared with each other
    // as well as with the inputs.
    RefuseOneFileTwice(Files());
}

// Gives one output for mesh JSON or .glb and two for .gltf. The buffer has kBufferRole whatever
// role the mesh was given, which is why CheckMeshTo looks for both roles.
std::vector<std::unique_ptr<OutputFiles::Output>> OutputFiles::MeshOutputs(const char* role, const std::string& path) {
    const importer::OutputKind kind = importer::OutputKindOf(path);
    if (kind == importer::OutputKind::Model)
        throw problems::ProblemError(path, std::string("is a name of a model format this program does not write (a "
                                                       "mesh written under it would be read as that model): ") +
                                               kWrittenKinds);
    std::vector<std::unique_ptr<Output>> made;
    made.push_back(std::make_unique<Output>(Output{role, Content::Mesh, files::OutputFile(path)}));
    if (kind == importer::OutputKind::Gltf)
        made.push_back(std::make_unique<Output>(
            Output{kBufferRole, Content::MeshBuffer, files::OutputFile(gltf::BufferPathFor(path))}));
    return made;
}

void OutputFiles::Add(const char* role, Content content, const std::string& path) {
    outputs_.push_back(std::make_unique<Output>(Output{role, content, files::OutputFile(path)}));
    // Each Output is allocated on its own, so this pointer stays good when outputs_ grows or when
    // MeshTo erases the mesh's entries.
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
            // Passes over pairs in which neither file is written, except MESH with --script.
            // Looking at b alone is enough because Files lists the outputs after the inputs: an
            // output is never the earlier of a pair whose later file is an input.
            const bool held = b.kind != Kind::Output && !(a.kind == Kind::Named && b.kind == Kind::Named);
            // With a JSON mesh, "--out" on the mesh file passes, but "--log" or "--svg" on it does
            // not, since inPlace is set for a mesh JSON output only. The role is made a string so
            // that its text is compared, not its address.
            const bool savingInPlace = a.role == std::string(kMeshRole) && b.inPlace && meshIsJson_;
            if (a.identity == b.identity && !held && !savingInPlace) return std::pair{a, b};
        }
    }
    return std::nullopt;
}

// The later file of the pair leads the message, and the earlier one is named as the file it
// collides with.
void OutputFiles::RefuseOneFileTwice(const std::vector<RunFile>& all) const {
    if (const auto both = OneFileTwice(all)) {
        const auto& [a, b] = *both;
        throw problems::ProblemError(b.path, std::string(b.role) + " names the same file as " + a.role + " (" + a.path +
                                                 "): refused, so that neither is overwritten");
    }
}

// Inputs go in first and outputs last, with those in `extra` at the very end; OneFileTwice and
// CheckMeshTo both rely on this order.
std::vector<OutputFiles::RunFile> OutputFiles::Files(const std::vector<std::unique_ptr<Output>>& extra) const {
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
    // When MESH or --script is "-", standard input is already in the list under that role. A
    // script_ that is not set also compares unequal to "-", so a run without --script still gets
    // the entry.
    if (mesh_ != kStandardInput && script_ != kStandardInput) input("standard input", kStandardInput, Kind::Held);
    input("--module", module_, Kind::Held);
    for (const std::string& file : files::ProgramFiles()) input("a file of the program", file, Kind::Held);
    if (const std::string import = importer::ImportModuleFile(); !import.empty())
        input("the import module", import, Kind::Held);
    // Empty until ImportRead has been called, so the constructor's check cannot see these files.
    for (const std::string& read : read_) input(kReadRole, read, Kind::Held);
    // Mesh JSON alone is saved in place: glTF would put a model where the mesh file was.
    const auto output = [&all](const Output& made) {
        if (made.file.Identity())
            all.push_back({made.role, made.file.Path(), made.file.Identity(), Kind::Output,
                           made.content == Content::Mesh &&
                               importer::OutputKindOf(made.file.Path()) == importer::OutputKind::MeshJson});
    };
    // The mesh's outputs named anew take the place of all the mesh's outputs.
    for (const std::unique_ptr<Output>& each : outputs_)
        if (extra.empty() || !each->OfMesh()) output(*each);
    for (const std::unique_ptr<Output>& each : extra) output(*each);
    // Two empty optionals compare equal, so inputs without an identity must go, or OneFileTwice
    // would take them for one file.
    std::erase_if(all, [](const RunFile& file) { return !file.identity; });
    return all;
}

void OutputFiles::ImportRead(const std::vector<std::string>& files) {
    // Stored before the check, so that the later checks in MeshTo and CheckMeshTo hold these files
    // against a new name too. A second call replaces the list and does not add to it.
    read_ = files;
    RefuseOneFileTwice(Files());
}

void OutputFiles::Open() {
    for (const std::unique_ptr<Output>& output : outputs_) output->file.Open();
}

// The new outputs are checked and opened before the old ones are dropped, so a refusal leaves
// outputs_ as it was.
void OutputFiles::MeshTo(const std::string& path) {
    std::vector<std::unique_ptr<Output>> named = MeshOutputs(kNamedRole, path);
    RefuseOneFileTwice(Files(named));
    // Open goes over the outputs listed when it is called, so those that join later are opened
    // here.
    for (const std::unique_ptr<Output>& output : named) output->file.Open();
    std::erase_if(outputs_, [](const std::unique_ptr<Output>& output) { return output->OfMesh(); });
    for (std::unique_ptr<Output>& output : named) outputs_.push_back(std::move(output));
}

// In the prompt's own words, short enough for its line.
void OutputFiles::CheckMeshTo(const std::string& path, const modeler::Mesh& mesh) const {
    // Tested ahead of MeshOutputs, which would refuse the same name in a longer message.
    if (importer::OutputKindOf(path) == importer::OutputKind::Model)
        throw problems::ProblemError(path + " would be read as a model: name a .glb, .gltf or .json file");
    const std::vector<std::unique_ptr<Output>> named = MeshOutputs(kNamedRole, path);
    if (const auto both = OneFileTwice(Files(named))) {
        // The newly named outputs stand last in the list, so the new file is as a rule the later
        // of the two. It is the earlier one when a .gltf and its own buffer turn out to be one
        // file.
        const bool firstIsNamed =
            both->first.role == std::string(kNamedRole) || both->first.role == std::string(kBufferRole);
        const RunFile& other = firstIsNamed ? both->second : both->first;
        const std::string& which = firstIsNamed ? both->first.path : both->second.path;
        // This role is a whole phrase, "a file the import read", and would not fit after "this
        // run's" in the message below.
        if (other.role == std::string(kReadRole))
            throw problems::ProblemError(which + " was read by the import: name another file");
        throw problems::ProblemError(which + " is this run's " + other.role + ": name another file");
    }
    if (IsGltf(importer::OutputKindOf(path))) {
        try {
            gltf::CheckExportable(mesh);
        } catch (const problems::ProblemError& refused) {
            throw problems::ProblemError(path + " cannot be glTF: " + refused.Problem().message);
        }
    }
}

void OutputFiles::CheckMesh(const modeler::Mesh& mesh) const {
    for (const std::unique_ptr<Output>& output : outputs_) {
        // A .gltf's buffer is passed over, so its mesh is checked once, under the document's name.
        if (output->content != Content::Mesh || !IsGltf(importer::OutputKindOf(output->file.Path()))) continue;
        AsOutput(output->file.Path(), [&] { gltf::CheckExportable(mesh); });
    }
}

void OutputFiles::Log(const std::string& line) {
    // Does nothing without --log, so a caller need not ask first. The line comes without its
    // newline, which is added here.
    if (!log_) return;
    log_->file.Write(line);
    log_->file.Write("\n");
}

// glTF into the mesh's output, and the buffer into the .bin beside it or after the document.
std::vector<std::string> OutputFiles::WriteMesh(const modeler::Mesh& mesh, Output& out) {
    const importer::OutputKind kind = importer::OutputKindOf(out.file.Path());
    if (!IsGltf(kind)) {
        meshjson::WriteMesh(mesh, out.file);
        return {};
    }
    // Whether a buffer output exists decides the container: found, the document and buffer go to
    // two files; not found, both go into the .glb. MeshTo erases an old buffer along with the old
    // mesh, so none is left here to be taken for a new .glb's.
    Output* buffer = nullptr;
    for (const std::unique_ptr<Output>& output : outputs_)
        if (output->content == Content::MeshBuffer) buffer = output.get();
    const std::string& path = out.file.Path();
    const gltf::Container container = buffer ? gltf::Container::Separate : gltf::Container::Binary;
    // Only the file name goes into the document, because the buffer lies in the same folder; a
    // .glb refers to no outside file and gets an empty text.
    const std::string uri =
        buffer ? gltf::BufferUri(std::filesystem::path(buffer->file.Path()).filename().string()) : "";
    gltf::GltfFile file = AsOutput(path, [&] { return gltf::ExportGltf(mesh, container, uri); });
    // The document has to be written before the buffer, since for a .glb both go into the same
    // file one after the other.
    out.file.Write(file.document);
    (buffer ? buffer->file : out.file).Write(file.buffer);
    for (std::string& notice : file.notices) notice.insert(0, path + ": ");
    return file.notices;
}

std::vector<std::string> OutputFiles::Commit(const modeler::Mesh& mesh, bool done) {
    std::vector<files::OutputFile*> written;
    std::vector<std::string> notices;
    // A failed run passes over all but the log, so its mesh and picture are neither filled nor put
    // in place. A .gltf's buffer gets its bytes from WriteMesh when the mesh's entry is reached;
    // its own round only adds it to the files to commit.
    for (const std::unique_ptr<Output>& output : outputs_) {
        if (!done && output->content != Content::Log) continue;
        if (output->content == Content::Mesh) notices = WriteMesh(mesh, *output);
        if (output->content == Content::Picture) output->file.Write(SkeletonSvg(mesh, title_));
        written.push_back(&output->file);
    }
    // Called after every output has been filled, so an exception while making the mesh or the
    // picture ends Commit before any file is put in place.
    files::CommitTogether(written);
    return notices;
}

}  // namespace app
