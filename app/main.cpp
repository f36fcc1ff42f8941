// ostrod-host: runs a module's OstrodTree command on a mesh file with the stand-in host and
// toolkit. Standard output carries only what the script's `rows` and `print` write.
#include <csignal>
#include <exception>
#include <variant>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "app/host_program.h"
#include "app/options.h"
#include "app/say.h"
#include "base/memory/fresh_memory.h"

int main(int argc, char** argv) {
#if defined(_WIN32)
    // The same bytes on every platform, on every stream: no newline translation.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    // The file's text is freed once the mesh is made from it; the host's records and the output's
    // pieces are then made in its pages, not in fresh ones.
    memory::ReuseFreedMemory();
#if defined(SIGXFSZ)
    // A file grown past the size limit (ulimit -f) is a write that failed, told as every other is,
    // not the end of the program with its outputs half made.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    try {
        auto parsed = app::ParseOptions(argc, argv);
        if (const int* status = std::get_if<int>(&parsed)) return *status;
        return app::RunHostProgram(std::get<app::Options>(parsed));
    } catch (const std::exception& error) {
        // What no part of the program foresaw (memory run out, say) is a fault of the run.
        return app::Report(app::Fault(error.what()));
    }
}
