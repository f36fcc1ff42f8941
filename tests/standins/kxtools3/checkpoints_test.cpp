// Checkpoints and the injected failure, driven the way the plug-in drives them: setjmp on the
// buffer, arm what exists, end when all went well.
#include <csetjmp>
#include <vector>

#include "tests/standins/kxtools3/toolkit_test.h"

namespace kxtools3_test {
namespace {

using Checkpoints = ToolkitTest;

// Exercises checkpoint frames and injected failures. A function under test opens a frame with
// setjmp on CkptBeginBuf, arms releases, makes failable calls and closes with CkptEnd. The failure
// chosen through SetFailAt comes back as a nonzero setjmp, and there CkptPropogate answers zero to
// give up or nonzero to run the body again. The releases log into g_released, which outlives a
// test, so a test that reads it clears it first.
std::vector<int> g_released;  // the sizes of the releases that ran, in order

// The size is only a label that tells which release ran; the pointer is ignored, so null can be
// armed.
void HOST_CALL RecordRelease(void*, std::int32_t size) { g_released.push_back(size); }

// A construction in the plug-in's idiom: arms `armed` releases (sizes 1, 2, ...), then takes a
// block. Answers the block, or null when it gave up.
void* Construct(int armed) {
    // setjmp has to stand in the function that does the work, since a jump back is valid only
    // while that function is still running. `armed` is not changed after it, so its value holds on
    // a second pass.
    if (setjmp(*CkptBeginBuf()) != 0) {
        // On zero the frame is already dropped, so this path must not call CkptEnd. On nonzero the
        // frame is still open and the code below arms everything afresh.
        if (CkptPropogate() == 0) return nullptr;
    }
    for (int size = 1; size <= armed; ++size) CkptArm(RecordRelease, nullptr, size);
    void* block = StdAlloc(8);
    // Closes the frame without running the releases; the caller now owns the block and frees it
    // with the same size, 8.
    CkptEnd();
    return block;
}

TEST_F(Checkpoints, RaisedFailureRunsReleasesNewestFirstAndDropsFrame) {
    g_released.clear();
    // Arming does not count, so operation 1 is the StdAlloc, reached with all three releases
    // armed.
    kx::SetFailAt(1);
    EXPECT_EQ(Construct(3), nullptr);
    EXPECT_TRUE(kx::FailureRaised());
    EXPECT_EQ(g_released, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(kx::OpenCheckpoints(), 0);
    EXPECT_TRUE(kx::LiveBlocks().empty()) << "the failing StdAlloc took a block";
}

TEST_F(Checkpoints, RetryKeepsTheFrameAndRunsTheBodyAgain) {
    g_released.clear();
    // The first pass arms 1 and 2 and fails, which logs 2, 1. The second arms them again, and its
    // StdAlloc succeeds because the failure is raised once.
    kx::SetRetry(true);
    kx::SetFailAt(1);
    void* block = Construct(2);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(g_released, (std::vector<int>{2, 1})) << "the second run's arms were released";
    EXPECT_EQ(kx::OpenCheckpoints(), 0);
    ASSERT_EQ(kx::LiveBlocks().size(), 1u);
    FreeHeap(block, 8);
}

TEST_F(Checkpoints, EndKeepsArmedObjects) {
    g_released.clear();
    void* block = Construct(2);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(g_released.empty());
    EXPECT_FALSE(kx::FailureRaised());
    EXPECT_EQ(kx::OpenCheckpoints(), 0);
    FreeHeap(block, 8);
}

// Opens a frame, arms a release of size 100, and builds inside it; the caller ends the frame.
void* ConstructInsideOuter(int armed) {
    // Construct handles its own failure and returns null, so control does not come back here.
    // After the return the buffer belongs to a finished function: the caller must end the frame
    // before anything failable runs.
    if (setjmp(*CkptBeginBuf()) != 0) {
        if (CkptPropogate() == 0) return nullptr;
    }
    CkptArm(RecordRelease, nullptr, 100);
    return Construct(armed);
}

TEST_F(Checkpoints, InnerFailureTouchesOnlyTheInnerFrame) {
    g_released.clear();
    kx::SetFailAt(1);
    EXPECT_EQ(ConstructInsideOuter(2), nullptr);
    // Release 100, armed in the outer frame, must be missing here.
    EXPECT_EQ(g_released, (std::vector<int>{2, 1}));
    EXPECT_EQ(kx::OpenCheckpoints(), 1) << "the outer frame stays open";
    CkptEnd();
    EXPECT_EQ(g_released, (std::vector<int>{2, 1})) << "ending the outer frame released its objects";
}

TEST_F(Checkpoints, ArmedWindowAndPaneReleasedThroughTheirDestroy) {
    // The window is operation 1, the pane 2 and the added component 3, so both objects are armed
    // when the failure comes.
    kx::SetFailAt(3);
    const auto build = []() -> WObjHandle {
        if (setjmp(*CkptBeginBuf()) != 0) {
            if (CkptPropogate() == 0) return nullptr;
        }
        WObjHandle window = WObjCreate(nullptr);
        // Armed before the next failable call, or a failure in WPaneCreateComp would leave the
        // window behind.
        CkptArm(CKPT_RELEASE(WObjDestroy), window, 0);
        WPaneHandle pane = WPaneCreateComp();
        CkptArm(CKPT_RELEASE(WPaneDestroy), pane, 0);
        WPaneCompAdd(pane, kCompScroller);
        CkptEnd();
        return window;
    };
    EXPECT_EQ(build(), nullptr);
    EXPECT_TRUE(kx::Windows().empty());
}

using CheckpointDeath = Checkpoints;

TEST_F(CheckpointDeath, FailureWithNoCheckpointOpenStops) {
    // EXPECT_DEATH runs its statement in a child process, so the stop does not end the test
    // itself.
    kx::SetFailAt(1);
    EXPECT_DEATH(StdAlloc(4), "StdAlloc raised a failure with no checkpoint open");
}

TEST_F(CheckpointDeath, MisusedFramesStop) {
    EXPECT_DEATH(CkptArm(RecordRelease, nullptr, 0), "CkptArm with no checkpoint open");
    EXPECT_DEATH(CkptEnd(), "CkptEnd with no checkpoint open");
    // Gives the child an open frame, so that the complaint is about the missing failure. No setjmp
    // fills this buffer, so nothing may jump to it.
    CkptBeginBuf();
    EXPECT_DEATH(CkptPropogate(), "raised no failure");
}

// ---- the failure countdown ----------------------------------------------------------------------

TEST_F(Checkpoints, CountsExactlyTheFiveFailableOperations) {
    kx::SetFailAt(0);
    void* block = StdAlloc(4);
    WObjHandle window = WObjCreate(nullptr);
    WPaneHandle tree = WPaneCreateTree(nullptr, nullptr);
    WPaneHandle pane = WPaneCreateComp();
    ICompHandle field = WPaneCompAdd(pane, kCompTextField);
    EXPECT_EQ(kx::FailableCount(), 5);
    // None of these count.
    NodeList list;
    NewList(&list);
    WObjSetTitle(window, "t");
    WObjSetSize(window, 10, 10);
    WPaneSetWindow(pane, window);
    ICompSetText(field, "x");
    TreePaneNumColSet(tree, 2);
    TreePaneUpdate(tree);
    WObjOpen(window);
    FreeHeap(block, 4);
    WPaneDestroy(tree);
    WObjDestroy(window);
    EXPECT_EQ(kx::FailableCount(), 5);
}

// Which of the five operations completed before the failure.
int g_done = 0;

// Arms nothing, so what was made before the failure stays for the test to count. Progress is kept
// in a global because a local changed after setjmp has no reliable value after the jump. It
// returns whatever CkptPropogate answers, so retry must be off.
void RunFiveOperations() {
    if (setjmp(*CkptBeginBuf()) != 0) {
        CkptPropogate();
        return;
    }
    g_done = 0;
    StdAlloc(4);
    g_done = 1;
    WObjCreate(nullptr);
    g_done = 2;
    WPaneCreateTree(nullptr, nullptr);
    g_done = 3;
    WPaneHandle pane = WPaneCreateComp();
    g_done = 4;
    WPaneCompAdd(pane, kCompButtonGroup);
    g_done = 5;
    CkptEnd();
}

TEST_F(Checkpoints, TheKthOperationRaisesBeforeDoingAnything) {
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE("failure at operation " + std::to_string(k));
        // Drops the block and window left by the previous pass, which would upset the counts
        // below.
        kx::Reset();
        kx::SetFailAt(k);
        RunFiveOperations();
        EXPECT_TRUE(kx::FailureRaised());
        EXPECT_EQ(g_done, k - 1);
        EXPECT_EQ(kx::FailableCount(), k);
        // With k = 2 the block exists but no window; with k = 3 both do, g_done is 2 and the count
        // is 3.
        EXPECT_EQ(kx::LiveBlocks().size(), k > 1 ? 1u : 0u);
        EXPECT_EQ(kx::Windows().size(), k > 2 ? 1u : 0u);
    }
}

TEST_F(Checkpoints, TheFailureIsRaisedOnce) {
    kx::SetFailAt(2);
    RunFiveOperations();
    EXPECT_EQ(g_done, 1);
    kx::Reset();
    kx::SetFailAt(2);
    RunFiveOperations();
    // The count runs on from the first run, so operation 2 does not come up again.
    RunFiveOperations();
    EXPECT_EQ(g_done, 5) << "a second run failed again";
}

// Three constructions of one block each: failures at the first and third, none at 0 or below.
TEST_F(Checkpoints, SeveralChosenOperationsEachRaiseOnce) {
    const long chosen[] = {3, 0, 1, -2};
    kx::SetFailAtEach(chosen, 4);
    std::vector<bool> made;
    for (int i = 0; i < 4; ++i) {
        void* block = Construct(0);
        made.push_back(block != nullptr);
        // Freed at once, so that the last construction's block is the only live one at the end.
        if (block != nullptr) FreeHeap(block, 8);
    }
    EXPECT_EQ(made, (std::vector<bool>{false, true, false, true}));
    EXPECT_TRUE(kx::FailureRaised());
    kx::SetFailAt(1);
    kx::SetFailAt(0);
    EXPECT_NE(Construct(0), nullptr) << "a later SetFailAt replaces the chosen operations";
    EXPECT_EQ(kx::LiveBlocks().size(), 1u);
    // The pointer was not kept above, so it is taken from the live list, which holds it as const.
    FreeHeap(const_cast<void*>(kx::LiveBlocks().front().block), 8);
}

}  // namespace
}  // namespace kxtools3_test
