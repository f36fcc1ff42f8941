#include "app/host_program.h"

#include <cstdio>
#include <memory>

#if defined(_WIN32)
#include <io.h>
#define OSTROD_ISATTY _isatty
#else
#include <unistd.h>
#define OSTROD_ISATTY isatty
#endif

#include "app/exit_status.h"
#include "app/output_files.h"
#include "platform/files/input_file.h"
#include "platform/files/located_problem.h"
#include "platform/files/visible_text.h"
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
constexpr const char* kProgram = "ostrod-host";

// Whole, even with a NUL in it, and with nothing a terminal would take for a code.
void Say(const std::string& message) {
    const std::string line = files::VisibleControls(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void SayProblem(const files::LocatedProblem& problem) { Say(files::Describe(problem)); }

void WriteOut(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// The parsed script, null for none; throws files::ProblemError when it is bad.
std::shared_ptr<const kx::Script> LoadScript(const Options& options) {
    if (!options.script) return nullptr;
    const std::string name = *options.script == "-" ? kStdinName : *options.script;
    kx::ScriptParse parsed = kx::ParseScript(files::ReadInputFile(*options.script, name), name);
    if (parsed.error) throw files::ProblemError(*parsed.error);
    return parsed.script;
}

// Names everything the command left behind; true when there was something.
bool ReportLeftBehind(const modeler::Host& host) {
    bool any = false;
    const auto leak = [&](const std::string& what) {
        Say(std::string(kProgram) + ": left behind: " + what);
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
        Say(std::string(kProgram) + ": host fault: " + fault);
        any = true;
    }
    return any;
}

// Without a script, a person at a terminal drives the window; anywhere else it closes at once. A
// terminal that is there but cannot be used is bad input, found before anything runs.
std::unique_ptr<kx::InputSource> InteractiveInput() {
    if (!OSTROD_ISATTY(0) || !OSTROD_ISATTY(1)) return nullptr;
#if defined(OSTROD_TERMINAL)
    std::string why;
    if (std::unique_ptr<term::TerminalInput> terminal = term::TerminalInput::Open(why)) return terminal;
    throw files::ProblemError(kProgram, why);
#else
    Say(std::string(kProgram) + ": no interactive front end in this build: the window is closed at once");
    return nullptr;
#endif
}

// Runs the command; answers its status before anything is written.
int RunCommand(const Options& options, const std::shared_ptr<const kx::Script>& script,
               std::unique_ptr<kx::InputSource> interactive, modeler::Host& host) {
    const modeler::Module module(options.module);
    std::unique_ptr<kx::ScriptInput> input;
    if (script) input = std::make_unique<kx::ScriptInput>(script, WriteOut);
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
        Say(std::string(kProgram) + ": the command answered " + std::to_string(result));
        status = kExitFailed;
    }
    if (ReportLeftBehind(host)) status = kExitFailed;
    // What was left behind is freed while the module that made it is still loaded.
    kx::Reset();
    if (input && input->Error()) {
        SayProblem(*input->Error());
        return kExitBadInput;
    }
    if (input && input->LeftOver()) SayProblem(*input->LeftOver());
    return status;
}

int Run(const Options& options) {
    OutputFiles outputs(options);
    importer::ImportedModel model = importer::OpenModelFile(options.mesh);
    for (const std::string& notice : model.notices) Say(notice);
    modeler::Mesh mesh = std::move(model.mesh);
    const std::shared_ptr<const kx::Script> script = LoadScript(options);
    std::unique_ptr<kx::InputSource> interactive = script ? nullptr : InteractiveInput();
    outputs.Open();
    modeler::Host host(std::move(mesh));
    host.RefuseEdits(options.refuseEdits);
    host.NullPolygonAtCalls(options.nullPolygons);
    host.FailCreatePointAtCalls(options.failCreatePoints);
    if (outputs.Logging()) host.SetLog([&outputs](const std::string& line) { outputs.Log(line); });
    const int status = RunCommand(options, script, std::move(interactive), host);
    if (status == kExitBadInput) return status;
    try {
        outputs.Commit(host.GetMesh(), status == kExitDone);
    } catch (const files::ProblemError& error) {
        SayProblem(error.Problem());
        // A run that failed already keeps its status: the first problem is the one to look at.
        return status == kExitDone ? kExitBadInput : status;
    }
    return status;
}

}  // namespace

int RunHostProgram(const Options& options) {
    try {
        return Run(options);
    } catch (const files::ProblemError& error) {
        SayProblem(error.Problem());
        return kExitBadInput;
    }
}

}  // namespace app
