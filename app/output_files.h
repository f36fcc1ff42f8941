// The files one run reads and writes, checked before anything is read: every output can be
// written, and no two of MESH, --script, --out, --log and --svg are one file (--out may be the
// mesh file: saving in place). The outputs are filled as the run goes, beside their targets, and
// put in place together at its end.
#pragma once

#include <optional>
#include <string>

#include "app/options.h"
#include "platform/files/output_file.h"
#include "platform/modeler/mesh.h"

namespace app {

class OutputFiles {
public:
    // Throws files::ProblemError naming the file.
    explicit OutputFiles(const Options& options);

    // Opens what each output is written into. Throws files::ProblemError.
    void Open();
    // One line of the host-call log.
    void Log(const std::string& line);
    bool Logging() const { return log_.has_value(); }

    // A run that was done writes every output; a run that failed only the log, its record of what
    // went wrong; a run refused for bad input writes nothing (this is never called). Throws
    // files::ProblemError when an output cannot be written whole.
    void Commit(const modeler::Mesh& mesh, bool done);

private:
    std::optional<files::OutputFile> out_;
    std::optional<files::OutputFile> svg_;
    std::optional<files::OutputFile> log_;
    std::string title_;  // the picture's: the mesh file's name
};

}  // namespace app
