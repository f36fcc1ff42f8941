#include "app/host_program.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

#if defined(_WIN32)
#include <io.h>
#define OSTROD_ISATTY _isatty
#else
#include <unistd.h>
#define OSTROD_ISATTY isatty
#endif

#include "app/exit_status.h"
#include "app/skeleton_svg.h"
#include "platform/importer/model_file.h"
#include "platform/kxtools3/driver.h"
#include "platform/modeler/host.h"
#include "platform/modeler/mesh_file.h"
#include "platform/modeler/module_loader.h"
#if defined(OSTROD_TERMINAL)
#include "platform/terminal/terminal_input.h"
#endif

namespace app {
namespace {

constexpr const char* kStdinName = "<stdin>";

// Ends the run at once with that status; the message has been given.
struct ExitWith {
    int status;
};

void Say(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

void WriteOut(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

std::string Located(const kx::ScriptError& error) {
    return error.file + ":" + std::to_string(error.line) + ": " + error.message;
}

std::optional<std::string> ReadText(const std::string& path) {
    std::ifstream file;
    if (path != "-") {
        file.open(path, std::ios::binary);
        if (!file) return std::nullopt;
    }
    std::istream& in = path == "-" ? std::cin : file;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return text;
}

// The parsed script, null for none; throws ExitWith when the script is bad.
std::shared_ptr<const kx::Script> LoadScript(const Options& options) {
    if (!options.script) return nullptr;
    const std::string name = *options.script == "-" ? kStdinName : *options.script;
    const std::optional<std::string> text = ReadText(*options.script);
    if (!text) {
        Say(name + ": cannot be read");
        throw ExitWith{kExitBadInput};
    }
    kx::ScriptParse parsed = kx::ParseScript(*text, name);
    if (parsed.error) {
        Say(Located(*parsed.error));
        throw ExitWith{kExitBadInput};
    }
    return parsed.script;
}

// Names everything the command left behind; true when there was something.
bool ReportLeftBehind(const modeler::Host& host) {
    bool any = false;
    const auto leak = [&](const std::string& what) {
        Say("ostrod-host: left behind: " + what);
        any = true;
    };
    const std::vector<kx::LiveBlock> blocks = kx::LiveBlocks();
    long bytes = 0;
    for (const kx::LiveBlock& block : blocks) bytes += block.size;
    if (!blocks.empty())
        leak(std::to_string(blocks.size()) + " toolkit block(s) still allocated, " + std::to_string(bytes) + " bytes");
    for (WObjHandle window : kx::Windows()) leak("a window still exists: " + kx::Describe(window));
    if (const int frames = kx::OpenCheckpoints()) leak(std::to_string(frames) + " checkpoint frame(s) still open");
    if (const int edit = host.OpenEdit()) leak("edit #" + std::to_string(edit) + " is still open");
    for (const std::string& fault : host.Faults()) {
        Say("ostrod-host: host fault: " + fault);
        any = true;
    }
    return any;
}

class LogFile {
public:
    explicit LogFile(const std::optional<std::string>& path) {
        if (!path) return;
        file_.open(*path, std::ios::binary | std::ios::trunc);
        if (!file_) {
            Say(*path + ": cannot be written");
            throw ExitWith{kExitBadInput};
        }
    }
    void Attach(modeler::Host& host) {
        if (file_.is_open()) host.SetLog([this](const std::string& line) { file_ << line << '\n' << std::flush; });
    }

private:
    std::ofstream file_;
};

// Without a script, a person at a terminal drives the window; anywhere else it closes at once.
std::unique_ptr<kx::InputSource> InteractiveInput() {
    if (!OSTROD_ISATTY(0) || !OSTROD_ISATTY(1)) return nullptr;
#if defined(OSTROD_TERMINAL)
    std::string why;
    if (std::unique_ptr<term::TerminalInput> terminal = term::TerminalInput::Open(why)) return terminal;
    Say("ostrod-host: " + why + ": the window is closed at once");
#else
    Say("ostrod-host: no interactive front end in this build: the window is closed at once");
#endif
    return nullptr;
}

// Runs the command; answers its status before the mesh is written.
int RunCommand(const Options& options, const std::shared_ptr<const kx::Script>& script, modeler::Host& host) {
    const modeler::Module module(options.module);
    std::unique_ptr<kx::ScriptInput> input;
    std::unique_ptr<kx::InputSource> interactive;
    if (script) input = std::make_unique<kx::ScriptInput>(script, WriteOut);
    else interactive = InteractiveInput();
    kx::SetInputSource(input ? input.get() : interactive.get());
    kx::SetRetry(options.retry);
    if (options.failToolkit > 0) kx::SetFailAt(options.failToolkit);
    std::int32_t result = 0;
    {
        const modeler::Host::Scope current(host);
        result = module.Activate(host.Context());
    }
    kx::SetInputSource(nullptr);
    // The terminal is given back before anything is reported on it.
    interactive.reset();
    std::fflush(stdout);

    int status = kExitDone;
    if (result != 0) {
        Say("ostrod-host: the command answered " + std::to_string(result));
        status = kExitFailed;
    }
    if (ReportLeftBehind(host)) status = kExitFailed;
    // What was left behind is freed while the module that made it is still loaded.
    kx::Reset();
    if (input && input->Error()) {
        Say(Located(*input->Error()));
        return kExitBadInput;
    }
    if (input && input->CommandsLeft() > 0)
        Say("ostrod-host: " + std::to_string(input->CommandsLeft()) +
            " script command(s) left over when the command ended");
    return status;
}

int Run(const Options& options) {
    importer::ImportedModel model = importer::OpenModelFile(options.mesh);
    for (const std::string& notice : model.notices) Say(notice);
    modeler::Mesh mesh = std::move(model.mesh);
    const std::shared_ptr<const kx::Script> script = LoadScript(options);
    LogFile log(options.log);
    modeler::Host host(std::move(mesh));
    host.RefuseEdits(options.refuseEdits);
    log.Attach(host);
    const int status = RunCommand(options, script, host);
    if (status != kExitDone) return status;
    if (options.out) modeler::WriteMeshFile(host.GetMesh(), *options.out);
    if (options.svg) WriteSkeletonSvg(host.GetMesh(), *options.svg);
    return kExitDone;
}

}  // namespace

int RunHostProgram(const Options& options) {
    try {
        return Run(options);
    } catch (const ExitWith& exit) {
        return exit.status;
    } catch (const modeler::MeshFileException& error) {
        Say(error.what());
        return kExitBadInput;
    } catch (const modeler::ModuleError& error) {
        Say(error.what());
        return kExitBadInput;
    } catch (const modeler::MeshWriteError& error) {
        Say(error.what());
        return kExitBadInput;
    }
}

}  // namespace app
