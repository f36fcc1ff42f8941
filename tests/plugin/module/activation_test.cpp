// The activation's life as the host sees it: which edits are begun and ended, what the window
// shows, and what is left when it returns.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugin/module/module_entry.h"
#include "standins/modeler/host.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/support/input_queue.h"

namespace plugin_test {
namespace {

// Runs ActivateOstrodTree against a test host and checks the edits begun and ended, the rows shown
// and what is left afterwards. The activation returns only once its window is closed, so a test
// that must act in between sets an input source first: StepThenClose hands the live TreeWindow to
// a step, and Rows runs a script. Edits are numbered from 1 in the order they are begun, and
// EndsOf takes that number. The last tests use the host without HostRun and read its counters and
// log.
constexpr TagType kBone = TagMake("BONE");

// The activation's TreeWindow, found among the toolkit's blocks by its size.
TreeWindow* LiveTreeWindow() {
    // The size identifies the window only as long as no other live block has the same one, since
    // the first match wins. The answer is null when no window exists. The cast drops const so that
    // a step can change the window.
    for (const kx::LiveBlock& block : kx::LiveBlocks()) {
        if (block.size == static_cast<std::int32_t>(sizeof(TreeWindow))) {
            return static_cast<TreeWindow*>(const_cast<void*>(block.block));
        }
    }
    return nullptr;
}

// Runs one step inside the pump, then closes the window.
test_support::InputQueue StepThenClose(std::function<void(TreeWindow*)> step) {
    return test_support::InputQueue({kx::Input::Close()}, [step = std::move(step)](WObjHandle) mutable {
        if (!step) return;
        // The step is moved out and the captured copy set to null before the call, so it runs only
        // once however often the pump asks. The explicit null is needed because a moved-from
        // std::function need not be empty.
        const std::function<void(TreeWindow*)> once = std::move(step);
        step = nullptr;
        once(LiveTreeWindow());
    });
}

class Activation : public PluginTest {
protected:
    void Host(const std::vector<Poly>& polygons) {
        // Assignment alone would construct the new HostRun while the old one still lives; the
        // reset keeps the two from overlapping.
        run.reset();
        run = std::make_unique<HostRun>(MeshOf(polygons));
    }
    std::int32_t Run(std::int32_t version = kActivationInterfaceVersion) {
        return ActivateOstrodTree(version, 0, run->host.Context());
    }
    // The rows the window shows, as the script command `rows` prints them.
    std::string Rows() {
        kx::ScriptParse parse = kx::ParseScript("rows\n", "rows.script");
        EXPECT_TRUE(parse.script != nullptr);
        std::string out;
        // The lambda writes to out by reference, so the text is complete only when RunActivation
        // has returned.
        kx::ScriptInput input(parse.script, [&](std::string_view text) { out += text; });
        EXPECT_EQ(test_support::RunActivation(run->host, &input), 0);
        return out;
    }
    // A test that replaces run checks only its last host here. The host goes before the base
    // fixture is torn down.
    void TearDown() override {
        if (run) run->ExpectClean();
        run.reset();
        PluginTest::TearDown();
    }

    std::unique_ptr<HostRun> run = std::make_unique<HostRun>();
};

TEST_F(Activation, WrongVersionAnswersOneAndBeginsNothing) {
    for (std::int32_t version : {2, 4, 0, -3}) {
        EXPECT_EQ(Run(version), 1) << version;
    }
    // The streamed message is evaluated only on failure, so front is never called on an empty log.
    // The log covers all four refused versions.
    EXPECT_TRUE(run->log.empty()) << run->log.front();
    EXPECT_EQ(kx::FailableCount(), 0) << "nothing was created";
}

TEST_F(Activation, RefusedEditCreatesNoWindowAndEndsNothing) {
    run->host.RefuseEdits({1});
    // A refused edit answers 0, unlike a wrong version, which answers 1. The single log line also
    // shows that no end is sent for the null edit.
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(run->log, std::vector<std::string>{"beginEdit 0 0 0 -> null"});
    EXPECT_EQ(kx::FailableCount(), 0) << "no window was created";
}

TEST_F(Activation, ClosingAtOnceEndsTheEditOnce) {
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(run->BeginModes(), std::vector<int>{kEditModeActivation});
    EXPECT_EQ(run->EndsOf(1), 1);
}

TEST_F(Activation, ShowsTheHierarchyBuiltFromTheMesh) {
    Host({{kBone, {1, 2}, {{kBone, "Hip"}, {TagMake("BNWT"), "hip"}}}, {kBone, {2, 3}, {}}});
    // The second polygon starts at point 2, Hip's tip, hence depth 1 in its first column. Having
    // no name tag it is called Bone 2 after its place in the mesh, and having no weight map tag it
    // shows two dashes.
    EXPECT_EQ(Rows(), "0\t1\tHip\thip\n1\t1\tBone 2\t--\n\n");
    EXPECT_EQ(run->EndsOf(1), 1);
}

TEST_F(Activation, SecondActivationBuildsAfresh) {
    Host({{kBone, {1, 2}, {{kBone, "Hip"}}}});
    EXPECT_EQ(Rows(), "0\t1\tHip\t--\n\n");
    // Between the two uses the mesh changes: another command renames the Ostrod.
    MeshEdit* other = run->Begin();
    other->setPolygonTag(other->state, run->PolygonIds()[0], kBone, "Pelvis");
    // Must end before the next activation, which could not begin its own edit while this one is
    // open.
    other->endEdit(other->state, 0, 0);
    EXPECT_EQ(Rows(), "0\t1\tPelvis\t--\n\n");
    EXPECT_EQ(run->EndsOf(1), 1);
    // The second activation holds edit 3, because the rename in between was edit 2.
    EXPECT_EQ(run->EndsOf(3), 1);
}

TEST_F(Activation, StoresTheCommandContextBeforeThePump) {
    CommandContext* seen = nullptr;
    // Reading the field inside the pump proves the order; a look after Run would come too late,
    // with the window gone.
    test_support::InputQueue input = StepThenClose([&](TreeWindow* tree) { seen = tree->command; });
    kx::SetInputSource(&input);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(seen, run->host.Context());
}

TEST_F(Activation, CloseEndsTheEditHeldAtThatMoment) {
    Host({{kBone, {1, 2}, {}}});
    test_support::InputQueue input = StepThenClose([&](TreeWindow* tree) {
        tree->edit->endEdit(tree->edit->state, 0, 0);  // as a refresh does before it begins anew
        // The tree now holds edit 2. On closing, the activation must end the edit found in the
        // tree at that time; a pointer kept from its start would end edit 1 twice and leave edit 2
        // open.
        TreeRebuild(tree, tree->command->beginEdit(0, 0, kEditModeLater));
    });
    kx::SetInputSource(&input);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(run->BeginModes(), (std::vector<int>{kEditModeActivation, kEditModeLater}));
    EXPECT_EQ(run->EndsOf(1), 1) << "the replaced edit is ended only by the step";
    EXPECT_EQ(run->EndsOf(2), 1);
}

TEST_F(Activation, CloseEndsNothingWhenTheEditHasEndedAlready) {
    test_support::InputQueue input = StepThenClose([&](TreeWindow* tree) {
        tree->edit->endEdit(tree->edit->state, 0, 0);  // as a move whose new edit was refused
        // Null is how the tree says that no edit is held, and closing must then skip the end.
        tree->edit = nullptr;
    });
    kx::SetInputSource(&input);
    EXPECT_EQ(Run(), 0);  // a second end would stop the program
    EXPECT_EQ(run->EndsOf(1), 1) << "ended twice, or never";
}

// Every failable toolkit operation of building the window: the activation ends its edit and
// answers 0, and nothing of the window is left.
TEST_F(Activation, WindowThatCannotBeBuiltEndsTheEdit) {
    // A trial run: 0 arms no failure and restarts the count, so creating and destroying one window
    // gives the number of operations that can fail.
    kx::SetFailAt(0);
    TreeWindowDestroy(TreeWindowCreate(nullptr));
    const long windowOperations = kx::FailableCount();
    // Without this a count of 0 would let the loop pass with nothing tested.
    ASSERT_GT(windowOperations, 0);
    for (long k = 1; k <= windowOperations; ++k) {
        SCOPED_TRACE("failure at operation " + std::to_string(k));
        // A new host for each round, so that its counts and edit numbers start over.
        Host({{kBone, {1, 2}, {}}});
        kx::SetFailAt(k);
        EXPECT_EQ(Run(), 0);
        EXPECT_TRUE(kx::FailureRaised());
        EXPECT_EQ(run->Count(modeler::HostOp::BeginEdit), 1);
        EXPECT_EQ(run->EndsOf(1), 1);
        EXPECT_TRUE(kx::LiveBlocks().empty());
        EXPECT_TRUE(kx::Windows().empty());
        EXPECT_EQ(kx::OpenCheckpoints(), 0);
        // Checked in each round, because TearDown sees only the last host.
        run->ExpectClean();
    }
}

TEST_F(Activation, NodeThatCannotBeMadeIsMissingFromTheWindow) {
    Host({{kBone, {1, 2}, {{kBone, "Hip"}}}, {kBone, {2, 3}, {{kBone, "Knee"}}}, {kBone, {3, 4}, {{kBone, "Foot"}}}});
    kx::SetFailAt(0);
    TreeWindowDestroy(TreeWindowCreate(nullptr));
    // The trial run measures the window's own operations. After them come Hip's node, the index
    // and Knee's node, so the third one fails.
    kx::SetFailAt(kx::FailableCount() + 3);  // the second node, Knee's, after Hip's and the build's index
    // Foot starts at Knee's tip, but Knee has no node, so Foot is shown at depth 0.
    EXPECT_EQ(Rows(), "0\t1\tHip\t--\n0\t1\tFoot\t--\n\n");
}

// ---- through the stand-in host: its counters and its log --------------------------------------

class ActivationOnHost : public PluginTest {
protected:
    ActivationOnHost() {
        modeler::Mesh mesh;
        PointId hip = mesh.AddPoint({0, 0, 0});
        PointId knee = mesh.AddPoint({0, 1, 0});
        PointId foot = mesh.AddPoint({0, 2, 0});
        mesh.AddPolygon(kBone, {hip, knee});
        mesh.AddPolygon(kBone, {knee, foot});
        mesh.AddPolygon(TagMake("FACE"), {hip, knee, foot});
        host_ = std::make_unique<modeler::Host>(std::move(mesh));
        scope_ = std::make_unique<modeler::Host::Scope>(*host_);
        // Set before a test can call Run, so the log's first line is the activation's first call.
        host_->SetLog([this](const std::string& line) { log_.push_back(line); });
    }
    std::int32_t Run(std::int32_t version = kActivationInterfaceVersion) {
        return ActivateOstrodTree(version, 0, host_->Context());
    }
    int Count(modeler::HostOp op) const { return host_->Count(op); }
    void ExpectHostClean() const {
        EXPECT_EQ(host_->OpenEdit(), 0) << "an edit was left open";
        EXPECT_TRUE(host_->Faults().empty()) << host_->Faults().front();
    }

    std::unique_ptr<modeler::Host> host_;
    // Declared after host_, so it is destroyed first; it was made from a reference to that host.
    std::unique_ptr<modeler::Host::Scope> scope_;
    std::vector<std::string> log_;
};

TEST_F(ActivationOnHost, OneUseBeginsBuildsAndEndsOneEdit) {
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Count(modeler::HostOp::BeginEdit), 1);
    EXPECT_EQ(Count(modeler::HostOp::EndEdit), 1);
    // Pass 1 alone: pass 2 finds the parents in what pass 1 recorded.
    EXPECT_EQ(Count(modeler::HostOp::ScanPolygons), 1);
    ASSERT_FALSE(log_.empty());
    // An rfind from position 0 tests for a prefix. The first and last lines together show that no
    // host call falls outside the edit.
    EXPECT_EQ(log_.front().rfind("beginEdit", 0), 0u) << log_.front();
    EXPECT_EQ(log_.back().rfind("endEdit", 0), 0u) << log_.back();
    ExpectHostClean();
}

TEST_F(ActivationOnHost, WrongVersionMakesNoCall) {
    EXPECT_EQ(Run(2), 1);
    EXPECT_TRUE(log_.empty());
}

TEST_F(ActivationOnHost, RefusedEditIsTheOnlyCall) {
    host_->RefuseEdits({1});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Count(modeler::HostOp::BeginEdit), 1);
    EXPECT_EQ(log_.size(), 1u);
    ExpectHostClean();
}

}  // namespace
}  // namespace plugin_test
