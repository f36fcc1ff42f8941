#include "app/host_program.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

#include "app/exit_status.h"
#include "app/interactive_session.h"
#include "app/session_watch.h"
#include "app/skeleton_svg.h"
#include "platform/kxtools3/driver.h"
#include "platform/modeler/host.h"
#include "platform/modeler/mesh_file.h"
#include "platform/modeler/module_loader.h"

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

// How the command ended, for what is written after it.
struct CommandEnd {
    int status = kExitDone;
    std::optional<std::string> saveTo;  // the file chosen when the window was closed
    bool discarded = false;             // the changes were let go on purpose
    bool interrupted = false;           // Ctrl-C closed the window
};

// Where the watch's reports go: at the terminal, its status line (what concerns the mesh also on
// standard error afterwards); else standard error, a refused drop naming the script's line.
SessionWatch::Report Reporter(const kx::ScriptInput* script, InteractiveSession* terminal) {
    return [script, terminal](const std::string& text, SessionWatch::Kind kind) {
        const bool refused = kind == SessionWatch::Kind::Refused;
        if (terminal != nullptr) return terminal->Notice(text, refused, !refused);
        if (refused && script != nullptr) return Say(Located({script->File(), script->LastLine(), text}));
        Say(text);
    };
}

// Runs the command; answers its status before the mesh is written. Without a script, a person
// at a terminal drives the window; anywhere else it closes at once.
CommandEnd RunCommand(const Options& options, const std::shared_ptr<const kx::Script>& script, modeler::Host& host) {
    const modeler::Module module(options.module);
    std::unique_ptr<kx::ScriptInput> input;
    std::unique_ptr<InteractiveSession> interactive;
    if (script) input = std::make_unique<kx::ScriptInput>(script, WriteOut);
    else interactive = InteractiveSession::Open(options.mesh, [&] { return !options.out && host.MeshChanged(); });
    kx::InputSource* source = input ? input.get() : interactive ? &interactive->Input() : nullptr;
    SessionWatch watch(host, options.mesh, source, Reporter(input.get(), interactive.get()));
    kx::SetInputSource(&watch);
    kx::SetRetry(options.retry);
    if (options.failToolkit > 0) kx::SetFailAt(options.failToolkit);
    std::int32_t result = 0;
    {
        const modeler::Host::Scope current(host);
        result = module.Activate(host.Context());
    }
    kx::SetInputSource(nullptr);
    CommandEnd end;
    // The terminal is given back before anything is reported on it.
    if (interactive) {
        interactive->Close();
        end = {kExitDone, interactive->SaveTo(), interactive->Discarded(), interactive->Interrupted()};
    }
    std::fflush(stdout);

    if (result != 0) {
        Say("ostrod-host: the command answered " + std::to_string(result));
        end.status = kExitFailed;
    }
    if (ReportLeftBehind(host)) end.status = kExitFailed;
    // What was left behind is freed while the module that made it is still loaded.
    kx::Reset();
    if (input && input->Error()) {
        Say(Located(*input->Error()));
        end.status = kExitBadInput;
        return end;
    }
    if (input && input->CommandsLeft() > 0)
        Say("ostrod-host: " + std::to_string(input->CommandsLeft()) +
            " script command(s) left over when the command ended");
    return end;
}

// The mesh goes to --out, else to the file chosen when the window was closed; changes that go
// nowhere are never let go without a word, unless the user chose to discard them.
void WriteChangedMesh(const Options& options, const CommandEnd& end, const modeler::Host& host) {
    if (options.out) return modeler::WriteMeshFile(host.GetMesh(), *options.out);
    if (end.saveTo) {
        modeler::WriteMeshFile(host.GetMesh(), *end.saveTo);
        return Say("ostrod-host: the changed mesh is in " + *end.saveTo);
    }
    if (!end.discarded && host.MeshChanged())
        Say("ostrod-host: the mesh was changed, but the changes are not written anywhere: give --out FILE to keep "
            "them");
}

int Run(const Options& options) {
    modeler::Mesh mesh = modeler::ReadMeshFile(options.mesh);
    const std::shared_ptr<const kx::Script> script = LoadScript(options);
    LogFile log(options.log);
    modeler::Host host(std::move(mesh));
    host.RefuseEdits(options.refuseEdits);
    host.NullPolygonAtCalls(options.nullPolygons);
    host.FailCreatePointAtCalls(options.failCreatePoints);
    log.Attach(host);
    const CommandEnd end = RunCommand(options, script, host);
    if (end.status != kExitDone) return end.status;
    WriteChangedMesh(options, end, host);
    if (options.svg)
        WriteSkeletonSvg(host.GetMesh(), std::filesystem::path(options.mesh).filename().string(), *options.svg);
    return end.interrupted ? kExitInterrupted : kExitDone;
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
