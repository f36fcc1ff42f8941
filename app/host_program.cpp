#include "app/host_program.h"

#include <csignal>
#include <cstdio>
#include <memory>

#include "app/exit_status.h"
#include "app/interactive_session.h"
#include "app/output_files.h"
#include "app/save_name.h"
#include "app/say.h"
#include "app/session_watch.h"
#include "app/weight_map_note.h"
#include "base/files/input_file.h"
#include "base/problems/located_problem.h"
#include "base/text/visible_text.h"
#include "formats/import/model_file.h"
#include "formats/meshjson/mesh_file.h"
#include "standins/kxtools3/driver.h"
#include "standins/modeler/host.h"
#include "standins/modeler/module_loader.h"

namespace app {
namespace {

constexpr const char* kStdinName = "<stdin>";

void WriteOut(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// The parsed script, null for none; throws problems::ProblemError when it is bad.
std::shared_ptr<const kx::Script> LoadScript(const Options& options) {
    if (!options.script) return nullptr;
    const std::string name = *options.script == "-" ? kStdinName : *options.script;
    kx::ScriptParse parsed = kx::ParseScript(files::ReadInputFile(*options.script, name), name);
    if (parsed.error) throw problems::ProblemError(*parsed.error);
    return parsed.script;
}

// Everything the command left behind, and the host's faults: each a fault of the run.
std::vector<problems::LocatedProblem> LeftBehind(const modeler::Host& host) {
    std::vector<problems::LocatedProblem> problems;
    const auto leak = [&](const std::string& what) { problems.push_back(Fault("left behind: " + what)); };
    const std::vector<kx::LiveBlock> blocks = kx::LiveBlocks();
    long bytes = 0;
    for (const kx::LiveBlock& block : blocks) bytes += block.size;
    if (!blocks.empty())
        leak(std::to_string(blocks.size()) + " toolkit block(s) still allocated, " + std::to_string(bytes) + " bytes");
    for (WObjHandle window : kx::Windows()) leak("a window still exists: " + kx::Describe(window));
    if (const int frames = kx::OpenCheckpoints()) leak(std::to_string(frames) + " checkpoint frame(s) still open");
    if (const int edit = host.OpenEdit()) leak("edit #" + std::to_string(edit) + " is still open");
    for (const std::string& fault : host.Faults()) problems.push_back(Fault("host fault: " + fault));
    return problems;
}

// How the command ended, for what is written after it.
struct CommandEnd {
    int status = kExitDone;
    std::optional<std::string> saveTo;  // the file chosen when the window was closed
    bool discarded = false;             // the changes were let go on purpose
    bool interrupted = false;           // Ctrl-C closed the window
    int endedBy = 0;                    // SIGTERM or SIGHUP closed it
};

// Where the watch's reports go: at the terminal, its status line (what concerns the mesh also on
// standard error afterwards); else standard error, a refused drop naming the script's line, and
// nothing of what a drop did.
SessionWatch::Report Reporter(const kx::ScriptInput* script, InteractiveSession* terminal) {
    return [script, terminal](const std::string& text, SessionWatch::Kind kind) {
        using Kind = SessionWatch::Kind;
        const bool aboutMesh = kind == Kind::Mesh;
        if (terminal != nullptr) return terminal->Notice(text, kind == Kind::Refused, aboutMesh);
        // What a drop or an undo did comes only to the terminal (Selector): a script knows it.
        if (!aboutMesh && script != nullptr) return Say(problems::Describe({script->File(), script->LastLine(), text}));
        Say(text);
    };
}

// At the terminal, the row a change concerned is selected.
SessionWatch::Select Selector(InteractiveSession* terminal) {
    if (terminal == nullptr) return {};
    return [terminal](int row) { terminal->Select(row); };
}

// Without a script, a person at a terminal drives the window; anywhere else it closes at once. A
// terminal that is there but cannot be used is bad input, found before anything runs. Closing
// with changes nothing would write asks where to write them, as the run's outputs allow.
// The file offered is mesh JSON, or glb for a model with a skin.
std::unique_ptr<InteractiveSession> OpenInteractive(const Options& options, const modeler::Host& host,
                                                    const OutputFiles& outputs, bool imported) {
    const bool skinned = imported && !host.GetMesh().WeightMaps().empty();
    return InteractiveSession::Open(
        options.mesh, SuggestedSavePath(options.mesh, skinned ? kSkinnedModelExtension : kMeshExtension),
        [&options, &host] { return !options.out && host.MeshChanged(); },
        [&outputs, &host](const std::string& path) { outputs.CheckMeshTo(path, host.GetMesh()); },
        [&host] { return host.MeshChanged(); },
        [note = std::make_shared<WeightMapNote>(host)](const std::string& weightMap) { return (*note)(weightMap); });
}

// Runs the command; answers its status before anything is written.
CommandEnd RunCommand(const Options& options, const std::shared_ptr<const kx::Script>& script,
                      std::unique_ptr<InteractiveSession> interactive, modeler::Host& host) {
    const modeler::Module module(options.module);
    std::unique_ptr<kx::ScriptInput> input;
    if (script) input = std::make_unique<kx::ScriptInput>(script, WriteOut);
    kx::InputSource* source = input ? input.get() : interactive ? &interactive->Input() : nullptr;
    SessionWatch watch(host, options.mesh, source, Reporter(input.get(), interactive.get()),
                       Selector(interactive.get()));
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
        end = {kExitDone, interactive->SaveTo(), interactive->Discarded(), interactive->Interrupted(),
               interactive->EndedBy()};
    }
    std::fflush(stdout);

    if (result != 0) end.status = Report(Fault("the command answered " + std::to_string(result)));
    for (const problems::LocatedProblem& problem : LeftBehind(host)) end.status = Report(problem);
    // What was left behind is freed while the module that made it is still loaded.
    kx::Reset();
    // The script's problem comes as a value: it arose in the toolkit's input, with the plug-in's code
    // on the stack below.
    if (input && input->Error()) {
        end.status = Report(*input->Error());
        return end;
    }
    if (input && input->LeftOver()) Say(problems::Describe(*input->LeftOver()));
    return end;
}

// The file chosen when the window was closed takes --out's place, with all its checks.
void ChooseMeshOutput(const CommandEnd& end, OutputFiles& outputs) {
    if (end.status == kExitDone && end.saveTo) outputs.MeshTo(*end.saveTo);
}

std::string SignalName(int signal) {
#if defined(SIGHUP)
    if (signal == SIGHUP) return "SIGHUP";
#endif
    return signal == SIGTERM ? "SIGTERM" : "signal " + std::to_string(signal);
}

// Changes that go nowhere are never let go without a word, unless the user chose to discard them.
// A signal that closed the window is told with what became of them.
void SayWhereTheMeshWent(const Options& options, const CommandEnd& end, const modeler::Host& host) {
    if (end.endedBy != 0) {
        const std::string by = std::string(kProgram) + ": " + SignalName(end.endedBy) + " closed the window: ";
        if (options.out) return Say(by + "the outputs are written");
        return Say(by + (host.MeshChanged() ? "the changes are lost (no --out)" : "nothing was changed"));
    }
    if (options.out) return;
    if (end.saveTo) return Say(std::string(kProgram) + ": the changed mesh is in " + *end.saveTo);
    if (!end.discarded && host.MeshChanged())
        Say(std::string(kProgram) +
            ": the mesh was changed, but the changes are not written anywhere: give --out FILE to keep them");
}

int Run(const Options& options) {
    // `print` and `caption` are read by people, as messages are.
    kx::SetAsciiDrawing(PeoplesCharset() == text::Charset::Ascii);
    // A module the loader would wait on is refused before the mesh and the script are read.
    modeler::CheckModuleFile(options.module);
    OutputFiles outputs(options);
    importer::ImportedModel model = importer::OpenModelFile(options.mesh);
    for (const std::string& notice : model.notices) Say(notice);
    outputs.ImportRead(model.filesRead);
    outputs.CheckMesh(model.mesh);
    const bool imported = !model.filesRead.empty();
    modeler::Mesh mesh = std::move(model.mesh);
    const std::shared_ptr<const kx::Script> script = LoadScript(options);
    modeler::Host host(std::move(mesh));
    std::unique_ptr<InteractiveSession> interactive =
        script ? nullptr : OpenInteractive(options, host, outputs, imported);
    outputs.Open();
    host.RefuseEdits(options.refuseEdits);
    host.NullPolygonAtCalls(options.nullPolygons);
    host.FailCreatePointAtCalls(options.failCreatePoints);
    if (outputs.Logging()) host.SetLog([&outputs](const std::string& line) { outputs.Log(line); });
    const CommandEnd end = RunCommand(options, script, std::move(interactive), host);
    if (end.status == kExitBadInput) return end.status;
    try {
        ChooseMeshOutput(end, outputs);
        for (const std::string& notice : outputs.Commit(host.GetMesh(), end.status == kExitDone)) Say(notice);
    } catch (const problems::ProblemError& error) {
        const int status = Report(error.Problem());
        // A run that failed already keeps its status: the first problem is the one to look at.
        return end.status == kExitDone ? status : end.status;
    }
    if (end.status != kExitDone) return end.status;
    SayWhereTheMeshWent(options, end, host);
    if (end.endedBy != 0) return kExitSignalBase + end.endedBy;
    return end.interrupted ? kExitInterrupted : kExitDone;
}

}  // namespace

int RunHostProgram(const Options& options) {
    try {
        return Run(options);
    } catch (const problems::ProblemError& error) {
        return Report(error.Problem());
    }
}

}  // namespace app
