// The files an import may read: the model itself and the files of its folder or below it, as
// assimp's readers name them (a glTF's buffers, an OBJ's materials). A model is outside input, and
// the names it holds are too: read blindly they would copy any readable file into the mesh.
//
// The folder is that of the file the model's name resolves to, links followed. A name is taken
// only when what it reaches, links followed, is the model or lies in that folder or below it, and
// is a regular file opened for reading: no absolute name, no ".." and no link leads out, and no
// pipe or device can make the import wait (every file is opened without waiting, and one that is
// not a regular file is let go). A name refused fails inside assimp as a missing file would, and
// is kept, with why, to be told, unless it is opened after all. A name that is not there is tried
// once more with its percent-escapes undone, as a URI names a file (a glTF's buffer "my%20rig.bin"); the files opened are kept as their real paths, so that nothing
// the import read is written over afterwards.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>

namespace importer {

class ModelFolderIO : public Assimp::IOSystem {
public:
    explicit ModelFolderIO(const std::string& model);

    bool Exists(const char* name) const override;
    char getOsSeparator() const override { return '/'; }
    Assimp::IOStream* Open(const char* name, const char* mode) override;
    void Close(Assimp::IOStream* stream) override;

    // Real paths, each once, in the order they were first opened.
    const std::vector<std::string>& FilesOpened() const { return opened_; }
    // "NAME (why)", each name once, as the reader asked for it; a name that was opened after all
    // (a reader trying again, the file changed in between) is left out.
    std::vector<std::string> Refusals() const;

protected:
    // Opens the name for reading without waiting: -1 when it cannot be. Between a name's judging
    // and this, the name may come to lead elsewhere; what is opened is judged again.
    virtual int OpenForReading(const char* name) const;

private:
    enum class Verdict { Taken, Missing, Refused };
    // Whether the open file (or, for fd -1, the name) may be read; a refusal is kept.
    Verdict Judge(const char* name, int fd, std::string& real) const;
    // Judge of the name, or of it unescaped where it is not there; `name` then points into `unescaped`.
    Verdict JudgeAsNamed(const char*& name, std::string& unescaped, std::string& real) const;
    void Refuse(const char* name, const std::string& real, const char* why) const;

    std::string model_;   // its real path
    std::string folder_;  // the real path of its folder, ending in "/"
    std::vector<std::string> opened_;
    mutable std::vector<std::string> refused_;  // real paths
    struct Refusal {
        std::string name;  // as asked
        std::string said;
    };
    mutable std::vector<Refusal> refusals_;
    std::vector<std::string> namesOpened_;  // as asked
};

}  // namespace importer
