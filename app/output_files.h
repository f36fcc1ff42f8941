// The files one run reads and writes, checked before anything is read: every output can be
// written, and no output is any of the run's other files, whatever name leads to it: MESH,
// --script, standard input, the module, the program and its libraries, the import module, or
// another output (--out may be the mesh file when it is mesh JSON: saving in place; a model of
// another format it would replace by mesh JSON). MESH and --script are not one file either. An
// import reads files of its own (the model's buffers, its materials), known once it has run: no
// output may be one of them either. The outputs are filled as the run goes, beside their targets,
// and put in place together at its end: every one written whole first, then each renamed, or
// none. An output is one entry of a list, so that every rule here holds for each of them alike.
//
// The mesh is written as its file's name says (importer::OutputKindOf): mesh JSON, or glTF 2.0
// (formats/gltf), a ".gltf" with its buffer in the ".bin" beside it, which is one more output. A
// name of another model format is refused before anything is read.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/options.h"
#include "base/files/output_file.h"
#include "standins/mesh/mesh.h"

namespace app {

class OutputFiles {
public:
    // Throws problems::ProblemError naming the file.
    explicit OutputFiles(const Options& options);

    // The files the import read, the model among them: refused as outputs from now on, and any
    // output named so far that is one of them is refused now. Throws problems::ProblemError.
    void ImportRead(const std::vector<std::string>& files);
    // Opens what each output is written into. Throws problems::ProblemError.
    void Open();
    // The file named when the tree window was closed, where a run without --out writes the
    // changed mesh: checked and written as --out is, and never one of the run's other files but
    // the mesh's own. Throws problems::ProblemError.
    void MeshTo(const std::string& path);
    // Throws problems::ProblemError when MeshTo would refuse the file, saying why: a name of a model
    // format that is not written, and, for glTF, a mesh the export refuses.
    void CheckMeshTo(const std::string& path, const modeler::Mesh& mesh) const;
    // What writing the mesh would refuse, known before the window opens (a skeleton with no tree,
    // for glTF). Throws problems::ProblemError naming --out.
    void CheckMesh(const modeler::Mesh& mesh) const;
    // One line of the host-call log.
    void Log(const std::string& line);
    bool Logging() const { return log_ != nullptr; }

    // A run that was done writes every output; a run that failed only the log, its record of what
    // went wrong; a run refused for bad input writes nothing (this is never called). Throws
    // problems::ProblemError when an output cannot be written whole: then none is put in place.
    // Answers what writing the mesh had to say (what glTF leaves out), each naming the file.
    std::vector<std::string> Commit(const modeler::Mesh& mesh, bool done);

private:
    // What an output holds once the command is done; the log is written as the run goes. A
    // .gltf's buffer is the mesh's too, in the .bin beside it.
    enum class Content { Mesh, MeshBuffer, Picture, Log };
    struct Output {
        const char* role;
        Content content;
        files::OutputFile file;
        // The mesh's own output, or its buffer: what a file named for the mesh takes the place of.
        bool OfMesh() const { return content == Content::Mesh || content == Content::MeshBuffer; }
    };
    // One of the run's files, under the name the user knows it by.
    struct RunFile {
        const char* role;
        std::string path;
        std::optional<files::FileIdentity> identity;
        enum class Kind { Named, Held, Output } kind = Kind::Named;
        bool inPlace = false;  // may be the mesh file itself: mesh JSON, saved in place
    };
    // Adds the output, refused when it is one of the run's other files. Throws problems::ProblemError.
    void Add(const char* role, Content content, const std::string& path);
    // The mesh's output under that name, and a .gltf's buffer beside it. Throws
    // problems::ProblemError for a name of a model format that is not written.
    static std::vector<std::unique_ptr<Output>> MeshOutputs(const char* role, const std::string& path);
    // Every file of the run that exists or is to be made, with `extra` in place of the outputs of
    // their contents.
    std::vector<RunFile> Files(const std::vector<std::unique_ptr<Output>>& extra = {}) const;
    std::vector<std::string> WriteMesh(const modeler::Mesh& mesh, Output& out);
    std::optional<std::pair<RunFile, RunFile>> OneFileTwice(const std::vector<RunFile>& all) const;
    void RefuseOneFileTwice(const std::vector<RunFile>& all) const;

    std::vector<std::unique_ptr<Output>> outputs_;
    Output* log_ = nullptr;
    std::string title_;  // the picture's: the mesh file's name
    std::string mesh_;
    bool meshIsJson_;  // read as mesh JSON, so that --out may save it in place
    std::optional<std::string> script_;
    std::string module_;
    std::vector<std::string> read_;  // by the import
};

}  // namespace app
