// The tree window: a resizable window with the tree pane on the left and a narrow scroller column
// along its right edge.
#include "plugin/window/tree_window.h"

#include "plugin/hierarchy/free_points.h"
#include "plugin/hierarchy/pane_read.h"
#include "plugin/hierarchy/reparent.h"
#include "plugin/hierarchy/tree_build.h"
#include "plugin/window/item_event.h"

namespace {

constexpr std::int32_t kTreeWindowRecordSize = sizeof(TreeWindow);

constexpr char kWindowTitle[] = "Ostrod Tree";
constexpr std::int32_t kWindowWidth = 376;
constexpr std::int32_t kWindowHeight = 320;
constexpr std::int32_t kWindowMinWidth = 188;
constexpr std::int32_t kWindowMinHeight = 160;
constexpr std::int32_t kWindowMaxWidth = 529;
constexpr std::int32_t kWindowMaxHeight = 1600;

// The column along the right edge that holds the scroller, and the scroller inside it.
constexpr std::int32_t kScrollerColumnWidth = 19;
constexpr std::int32_t kScrollerWidth = 17;
// The tree pane's rectangle as first set; from then on the toolkit places it by its offsets.
constexpr std::int32_t kTreePaneInitialWidth = 338;

struct PaneColumn {
    const char* title;
    std::int32_t setA;  // TreePaneColumnSet's fourth and fifth words, as the toolkit takes them
    std::int32_t setB;
    std::int32_t share;  // negative width: the columns split the pane three to two
};
constexpr PaneColumn kPaneColumns[] = {
    {"Ostrods", 0, 0, -3},
    {"Weight Map", 1, 0, -2},
};
constexpr std::int32_t kPaneColumnCount = sizeof kPaneColumns / sizeof kPaneColumns[0];

constexpr std::int32_t kTreeSelectType = 1;
constexpr std::int32_t kScrollerTrack = 1;
constexpr std::int32_t kScrollerOrientation = 1;
constexpr std::int32_t kScrollerHandled = 1;

void TreePaneSetUp(TreeWindow* tree) {
    WPaneHandle pane = tree->treePane;
    TreePaneNumColSet(pane, kPaneColumnCount);
    for (std::int32_t column = 0; column < kPaneColumnCount; ++column) {
        TreePaneColumnSet(pane, column, kPaneColumns[column].title, kPaneColumns[column].setA,
                          kPaneColumns[column].setB);
    }
    for (std::int32_t column = 0; column < kPaneColumnCount; ++column) {
        TreePaneColWidthSet(pane, column, kPaneColumns[column].share);
    }
    TreePaneSelectType(pane, kTreeSelectType);
    WPaneDataSet(pane, TreeWindowData(tree));
    WPaneSetWindow(pane, tree->window);
    WPaneSetPosition(pane, 0, 0, kTreePaneInitialWidth, kWindowHeight);
    WPaneAutoPosition(pane, 0, 0, -kScrollerColumnWidth, 0);
}

void ScrollerSetUp(TreeWindow* tree) {
    ICompSetUserData(tree->scroller, TreeWindowData(tree));
    const CompBox box{0, 0, kScrollerWidth, kWindowHeight, 0, 0};
    ICompSetBox(tree->scroller, &box);
    ICompSetTrack(tree->scroller, kScrollerTrack);
    ICompSetOrientation(tree->scroller, kScrollerOrientation);
    ICompSetEventFunc(tree->scroller, ScrollerEvent);
    TreePaneScrollerSet(tree->treePane, tree->scroller);
}

// The item callbacks the tree pane is created with, in slot order.
const TreePaneCallbacks TreePaneCallbackTable = {
    /* itemText */ ItemText,
    /* itemIsOpen */ ItemIsOpen,
    /* itemChildCount */ ItemChildCount,
    /* itemChildAt */ ItemChildAt,
    /* slot4 */ nullptr,
    /* moveNode */ MoveNode,
    /* slot6 */ nullptr,
    /* itemSetOpen */ ItemSetOpen,
    /* itemEvent */ ItemEvent,
    /* slots9to13 */ {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

TreeWindow* TreeWindowCreate(MeshEdit* edit) {
    CKPT_BEGIN_OR_RETURN(nullptr);
    auto* tree = static_cast<TreeWindow*>(StdAlloc(kTreeWindowRecordSize));
    CkptArm(StdFreeArm, tree, kTreeWindowRecordSize);
    HierarchyInit(tree, edit);
    tree->window = WObjCreate(TreeWindowData(tree));
    CkptArm(CKPT_RELEASE(WObjDestroy), tree->window, 0);
    WObjSetTitle(tree->window, kWindowTitle);
    WModConfigTag(tree->window, kWindowConfigTag);
    WObjSetSize(tree->window, kWindowWidth, kWindowHeight);
    WObjMinimumSize(tree->window, kWindowMinWidth, kWindowMinHeight);
    WObjMaximumSize(tree->window, kWindowMaxWidth, kWindowMaxHeight);
    WModResizeProc(tree->window, TreeWindowResize);
    WObjSetUserData(tree->window, TreeWindowData(tree));
    tree->treePane = WPaneCreateTree(TreeWindowData(tree), &TreePaneCallbackTable);
    CkptArm(CKPT_RELEASE(WPaneDestroy), tree->treePane, 0);
    TreePaneSetUp(tree);
    tree->scrollerPane = WPaneCreateComp();
    CkptArm(CKPT_RELEASE(WPaneDestroy), tree->scrollerPane, 0);
    WPaneDataSet(tree->scrollerPane, TreeWindowData(tree));
    WPaneSetWindow(tree->scrollerPane, tree->window);
    WPaneSetPosition(tree->scrollerPane, kWindowWidth - kScrollerColumnWidth, 0, kScrollerColumnWidth, kWindowHeight);
    tree->scroller = WPaneCompAdd(tree->scrollerPane, kCompScroller);  // goes with its pane: not armed
    ScrollerSetUp(tree);
    CkptEnd();
    return tree;
}

std::int32_t TreeWindowOpen(TreeWindow* tree) {
    if (tree->window == nullptr || WObjIsOpen(tree->window) != 0) return 0;
    WObjOpen(tree->window);
    return 1;
}

void TreeWindowDestroy(TreeWindow* tree) {
    if (tree == nullptr) return;
    if (tree->window != nullptr) WObjDestroy(tree->window);  // takes both panes and the scroller
    TreeClear(tree);
    FreeHeap(tree, kTreeWindowRecordSize);
}

void HOST_CALL TreeWindowResize(void*, void* userData, std::int32_t width, std::int32_t height) {
    TreeWindow* tree = TreeWindowOf(userData);
    WPaneSetPosition(tree->scrollerPane, width - kScrollerColumnWidth, 0, kScrollerColumnWidth, height);
    CompBox box{};
    ICompGetBox(tree->scroller, &box);
    box.height = height - box.y;
    ICompSetBox(tree->scroller, &box);
}

std::int32_t HOST_CALL ScrollerEvent(void* data, ICompHandle, void*, const std::int32_t* value) {
    TreeWindow* tree = TreeWindowOf(data);
    TreePaneTopItemSet(tree->treePane, *value);
    return kScrollerHandled;
}

void MeshEditEnd(MeshEdit** edit) {
    if (*edit == nullptr) return;
    (*edit)->endEdit((*edit)->state, 0, 0);
    *edit = nullptr;
}

void TreeWindowNextEdit(TreeWindow* tree, void (*prepare)(MeshEdit* next)) {
    // Ended first, so that what was written through it reaches the mesh and the host, which grants
    // one edit at a time, can grant the next.
    MeshEditEnd(&tree->edit);
    MeshEdit* next = tree->command != nullptr ? tree->command->beginEdit(0, 0, kEditModeLater) : nullptr;
    if (next == nullptr) return;
    if (prepare != nullptr) prepare(next);
    TreeRebuild(tree, next);
}

void HOST_CALL MoveNode(void* data, void* moved, void* newParent, std::int32_t listPosition) {
    TreeWindow* tree = TreeWindowOf(data);
    switch (NodeMove(tree, static_cast<OstrodNode*>(moved), static_cast<OstrodNode*>(newParent), listPosition)) {
        case kMoveRefused:
        case kMoveReordered: return;  // the pane is not updated
        case kMoveMeshChanged:
            TreeWindowNextEdit(tree, nullptr);  // every node, moved and newParent too, is gone after this
            break;
        case kMoveMeshFreedPoint: TreeWindowNextEdit(tree, FreePointsRemove); break;
    }
    TreePaneUpdate(tree->treePane);
}
