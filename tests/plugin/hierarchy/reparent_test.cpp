// Re-parenting by drag and drop on small meshes: refusals, top-level reorders, attaches and
// detaches checked against the written mesh exactly, a new edit the host refuses, a start point the
// host cannot make, TranslateSubtree's answer, a session through the toolkit's input, and a
// differential check against a plain model on random meshes and drop sequences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/hierarchy/node_text.h"
#include "plugin/hierarchy/reparent.h"
#include "plugin/window/item_event.h"
#include "tests/plugin/hierarchy/build_model.h"
#include "tests/plugin/hierarchy/drop_model.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/support/seeded_random.h"

namespace plugin_test {
namespace {

// Nodes are dropped with MoveNode on small meshes, and the outcome is compared in four places: the
// hierarchy's shape, the pane's rows, the log of host calls and the mesh once the window is
// closed. The Reparent fixture opens a window on a mesh, names its polygons by letter and turns
// those letters back into nodes. Tables drive the refusals, reorders and moves; further tests call
// TranslateSubtree directly, play a drag script, or run random drops beside a Model. Reading the
// written mesh closes the window, so checks on the tree or pane come before it.
constexpr TagType kBone = TagMake("BONE");
constexpr TagType kFace = TagMake("FACE");
constexpr const char* kTop = "";  // the drop target of a detach or reorder: the top level

// Polygons are labelled A, B, C... in scan order.
std::string LabelOf(std::size_t index) { return std::string(1, char('A' + index)); }

// Host calls that change the mesh or the edits.
const char* const kChangingCalls[] = {"beginEdit", "endEdit",          "createPoint",  "removePoint",
                                      "movePoint", "setPolygonPoints", "setPolygonTag"};

// Holds one open window at a time together with the names for its polygons. A test may call Start
// again and again, as long as it closes the window in between, through Close or Written.
class Reparent : public WindowTest {
protected:
    // Opens the window, then records the mesh before a drop and the letter of each polygon. The
    // labels are cleared first because ids from the previous mesh would otherwise stay in the map.
    // Without positions a point's x equals its index, which tests below use: point 6 is at x = 6.
    void Start(const std::vector<Poly>& polygons, const std::vector<Vec3>& positions = {}) {
        polygons_ = polygons;
        labels.clear();
        OpenWindow(MeshOf(polygons, positions));
        before = FlatOf(run->host.GetMesh());
        ids = run->PolygonIds();
        for (std::size_t i = 0; i < ids.size(); ++i) labels[ids[i]] = LabelOf(i);
    }
    // The mesh as the host holds it once the window has closed.
    Flat Written() {
        // The edit has to be ended by closing before the mesh is read, so this comes last in a
        // test: the tree and pane belong to the window that goes away here.
        Close();
        return FlatOf(run->host.GetMesh());
    }
    // The inverse of LabelOf: "C" gives index 2. A letter beyond the mesh makes at() throw instead
    // of reading past the end.
    PolygonId Id(const std::string& label) const { return ids.at(static_cast<std::size_t>(label[0] - 'A')); }
    // Searches from the top level down, so nested nodes are found too. A polygon without a place
    // in the hierarchy, such as a face, fails the test here, by name.
    OstrodNode* Node(const std::string& label) {
        OstrodNode* node = NodeFind(tree, Id(label), nullptr);
        EXPECT_NE(node, nullptr) << label << " is not in the hierarchy";
        return node;
    }
    // An empty target becomes a null parent, which MoveNode takes as the top level: a detach for a
    // node that has a parent, a reorder for one that has none.
    void Drop(const std::string& moved, const std::string& target, std::int32_t position = 0) {
        MoveNode(tree, Node(moved), target.empty() ? nullptr : Node(target), position);
    }
    // Children stand in brackets after their parent, siblings in list order: "A(B C) D".
    std::string Tree() { return Shape(tree, labels); }
    // The rows as the pane last read them: depth, open, column 0.
    std::string PaneRows() {
        std::string text;
        // An open top-level row named "Bone 1" gives "01Bone 1 ".
        for (const kx::TreeRow& row : kx::TreeRows(tree->treePane))
            text += std::to_string(row.depth) + std::to_string(row.open) + row.text0 + " ";
        return text;
    }
    // Writes a marker into every node's cached name: a pane that reads its rows again shows it.
    void MarkCaches(OstrodNode* node = nullptr) {
        // A null node stands for the top level, so a call without an argument walks the entire
        // hierarchy. It recurses once per level, which suits the small meshes used here.
        for (std::int32_t i = 0; i < ItemChildCount(tree, node); ++i) {
            auto* child = static_cast<OstrodNode*>(ItemChildAt(tree, node, i));
            NodeTextSet(child, kNodeTextName, "marked");
            MarkCaches(child);
        }
    }
    // A createPoint that made no point changed nothing.
    int ChangingCallsFrom(std::size_t logStart) const {
        // Counts log lines from logStart on that begin with one of the names in kChangingCalls;
        // rfind with position 0 is a prefix test. Reads such as scans are not counted, so a
        // refused drop may still look at the mesh.
        int calls = 0;
        for (std::size_t i = logStart; i < run->log.size(); ++i) {
            const std::string& line = run->log[i];
            if (line.rfind("createPoint", 0) == 0 && line.ends_with(" -> 0")) continue;
            for (const char* name : kChangingCalls) calls += line.rfind(name, 0) == 0 ? 1 : 0;
        }
        return calls;
    }
    // Callers end the prefix with a space where a number comes last: "endEdit #1 " does not match
    // edit #10.
    int LinesFrom(std::size_t logStart, const std::string& prefix) const {
        return static_cast<int>(std::count_if(run->log.begin() + static_cast<std::ptrdiff_t>(logStart), run->log.end(),
                                              [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }

    std::vector<Poly> polygons_;
    // In scan order, so the index is the letter's distance from 'A'.
    std::vector<PolygonId> ids;
    Labels labels;
    // The mesh after the window opened and before a drop; refusals and reorders must write exactly
    // this back.
    Flat before;
};

// ---- refused drops ----------------------------------------------------------------------------

enum class Inject { None, NullMoved, NullParent, NullBelowMoved, NoEdit, NoNewPoint };

// One drop that must be refused, either because of the mesh itself or because of a fault planted
// in the host.
struct RefusalCase {
    const char* name;
    std::vector<Poly> polygons;
    const char* moved;
    const char* target;
    // Planted after the window has opened, so the hierarchy is built from an intact mesh and only
    // the drop meets the fault.
    Inject inject;
};

// clang-format off
const RefusalCase kRefusals[] = {
    {"OntoItself", {{kBone, {0, 1}}, {kBone, {1, 2}}}, "B", "B", Inject::None},
    {"OntoChild", {{kBone, {0, 1}}, {kBone, {1, 2}}}, "A", "B", Inject::None},
    {"OntoGrandchild", {{kBone, {0, 1}}, {kBone, {1, 2}}, {kBone, {2, 3}}}, "A", "C", Inject::None},
    {"OntoDepthThree", {{kBone, {0, 1}}, {kBone, {1, 2}}, {kBone, {2, 3}}, {kBone, {3, 4}}, {kBone, {1, 5}}},
     "A", "D", Inject::None},
    {"OntoSecondChildsChild", {{kBone, {0, 1}}, {kBone, {1, 2}}, {kBone, {1, 3}}, {kBone, {3, 4}}}, "A", "D",
     Inject::None},
    {"MovedRecordMissingAttach", {{kBone, {0, 1}}, {kBone, {5, 6}}}, "A", "B", Inject::NullMoved},
    {"MovedRecordMissingDetach", {{kBone, {0, 1}}, {kBone, {1, 2}}}, "B", kTop, Inject::NullMoved},
    {"ParentRecordMissing", {{kBone, {0, 1}}, {kBone, {5, 6}}}, "A", "B", Inject::NullParent},
    {"MovedHasOnePointAttach", {{kBone, {0, 1}}, {kBone, {1}}, {kBone, {5, 6}}}, "B", "C", Inject::None},
    {"MovedHasOnePointDetach", {{kBone, {0, 1}}, {kBone, {1}}}, "B", kTop, Inject::None},
    {"ParentHasOnePoint", {{kBone, {5}}, {kBone, {0, 1}}}, "B", "A", Inject::None},
    {"ParentHasNoPoints", {{kBone, {}}, {kBone, {0, 1}}}, "B", "A", Inject::None},
    {"ParentTipIsMovedTip", {{kBone, {0, 1}}, {kBone, {5, 1}}}, "A", "B", Inject::None},
    {"ParentTipIsInMovedSubtree", {{kBone, {0, 1}}, {kBone, {1, 2}}, {kBone, {7, 2}}}, "A", "C", Inject::None},
    {"ParentTipIsDeepInSubtree", {{kBone, {0, 1}}, {kBone, {1, 2}}, {kBone, {2, 3}}, {kBone, {7, 3}}}, "A", "D",
     Inject::None},
    // B's tip is C's start: C sits under A, the first Ostrod ending there, and B would drag it along.
    {"ParentStartIsMovedTip", {{kBone, {0, 2}}, {kBone, {1, 2}}, {kBone, {2, 3}}}, "B", "C", Inject::None},
    // C, below B, ends where D starts; D sits under A, the first Ostrod ending there.
    {"ParentStartIsInMovedSubtree", {{kBone, {7, 3}}, {kBone, {0, 1}}, {kBone, {1, 3}}, {kBone, {3, 4}}}, "B", "D",
     Inject::None},
    {"ParentThirdPointIsMovedTip", {{kBone, {0, 1}}, {kBone, {5, 6, 1}}}, "A", "B", Inject::None},
    {"RecordBelowMovedMissing", {{kBone, {0, 1}}, {kBone, {1, 2}}, {kBone, {1, 3}}, {kBone, {5, 6}}}, "A", "D",
     Inject::NullBelowMoved},
    {"NoUsableEditAttach", {{kBone, {0, 1}}, {kBone, {5, 6}}}, "A", "B", Inject::NoEdit},
    {"NoUsableEditDetach", {{kBone, {0, 1}}, {kBone, {1, 2}}}, "B", kTop, Inject::NoEdit},
    {"NewStartPointNotMade", {{kBone, {0, 1}}, {kBone, {1, 2}}, {kBone, {2, 3}}}, "B", kTop, Inject::NoNewPoint},
};
// clang-format on

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

// Gives each table row its own fixture, and so its own window and host.
class Refusals : public Reparent, public ::testing::WithParamInterface<RefusalCase> {};

// Most mesh cases share one reason: the target would move along with the dragged subtree. With A
// {0, 1} and B {5, 1}, attaching A under B would translate point 1, the very tip A is to hang
// from. The same holds when the shared point is B's start or its third point, or lies deeper in
// A's subtree.
TEST_P(Refusals, ChangeNothingAndUpdateNothing) {
    const RefusalCase& c = GetParam();
    Start(c.polygons);
    if (c.inject == Inject::NullMoved) run->host.NullPolygons({Id(c.moved)});
    if (c.inject == Inject::NullParent) run->host.NullPolygons({Id(c.target)});
    // C is the second child of the moved A, and the record of the first child, B, does come back.
    // Zero changing calls therefore means that the subtree is checked as a whole before the first
    // point is moved.
    if (c.inject == Inject::NullBelowMoved) run->host.NullPolygons({Id("C")});
    // The first createPoint fails. A detach needs that point as its new start, so it has to be
    // made before anything else is written.
    if (c.inject == Inject::NoNewPoint) run->host.FailCreatePointAtCalls({1});
    if (c.inject == Inject::NoEdit) {
        tree->edit->endEdit(tree->edit->state, 0, 0);  // as after a move whose new edit was refused
        tree->edit = nullptr;
    }
    // Null in the cases without an edit, and then it must still be null after the drop.
    MeshEdit* edit = tree->edit;
    const std::string shape = Tree();
    const std::string rows = PaneRows();
    // Only after the rows are saved: the pane keeps the texts it read earlier, while a new read
    // would bring "marked".
    MarkCaches();
    // Taken after the setup, so the endEdit made above for the cases without an edit does not
    // count as a change.
    const std::size_t logStart = run->log.size();
    Drop(c.moved, c.target);
    EXPECT_EQ(ChangingCallsFrom(logStart), 0) << run->log.back();
    EXPECT_EQ(tree->edit, edit);
    EXPECT_EQ(PaneRows(), rows) << "the pane read its rows again";
    EXPECT_EQ(Tree(), shape);
    EXPECT_EQ(Written(), before);
}

INSTANTIATE_TEST_SUITE_P(Drops, Refusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- top-level reorders -------------------------------------------------------------------------

struct ReorderCase {
    const char* moved;
    // An index into the list as it stands with the moved node already taken out. Negative values
    // and values past the end append.
    std::int32_t position;
    const char* shape;
};

// Four Ostrods without a common point, so all are top-level. Moving A to 2 takes it out first,
// leaving B C D, and inserting at index 2 gives B C A D. The order lives in the hierarchy alone:
// no host call is made, the edit stays and the mesh is written back as it was.
TEST_F(Reparent, TopLevelReorderPlacesTheNodeAndTouchesNothingElse) {
    const ReorderCase cases[] = {
        {"D", 0, "D A B C"}, {"A", 0, "A B C D"},   {"D", 1, "A D B C"},  {"A", 1, "B A C D"},
        {"A", 2, "B C A D"}, {"A", 3, "B C D A"},  // three left: index 3 is the end
        {"B", 4, "A C D B"}, {"C", 100, "A B D C"}, {"A", -1, "B C D A"}, {"C", -7, "A B D C"},
    };
    for (const ReorderCase& c : cases) {
        SCOPED_TRACE(std::string(c.moved) + " to " + std::to_string(c.position));
        Start({{kBone, {0, 1}}, {kBone, {2, 3}}, {kBone, {4, 5}}, {kBone, {6, 7}}});
        MeshEdit* edit = tree->edit;
        const std::string rows = PaneRows();
        const std::size_t logStart = run->log.size();
        Drop(c.moved, kTop, c.position);
        EXPECT_EQ(Tree(), c.shape);
        EXPECT_EQ(run->log.size(), logStart) << "the reorder called the host: " << run->log.back();
        EXPECT_EQ(tree->edit, edit);
        // The shape has changed by now, yet the rows are still those read before the drop:
        // MoveNode does not refresh the pane for a reorder.
        EXPECT_EQ(PaneRows(), rows) << "the pane was updated";
        EXPECT_EQ(Written(), before);
    }
}

TEST_F(Reparent, ReorderOfTheOnlyTopLevelNodeKeepsIt) {
    // Taking A out empties the top-level list, so index 0, 1 and 5 all mean the only place there
    // is. B has to stay under A through it.
    for (std::int32_t position : {0, 1, 5}) {
        Start({{kBone, {0, 1}}, {kBone, {1, 2}}});
        Drop("A", kTop, position);
        EXPECT_EQ(Tree(), "A(B)") << position;
        Close();
    }
}

// ---- drops that reach the mesh -----------------------------------------------------------------

struct MoveCase {
    // A drop that changes the mesh, with the hierarchy on both sides of it and the exact mesh
    // expected at the end.
    const char* name;
    std::vector<Vec3> positions;
    std::vector<Poly> polygons;
    const char* moved;
    const char* target;
    // Checked before the drop, so a mistake in the case's own mesh is not taken for a fault of the
    // move.
    const char* shapeBefore;
    const char* shapeAfter;
    // True in the table for a detach and for attaching a node that was top-level; false where the
    // moved node had a parent and gets another, or the same one again.
    bool prunes;  // whether the free-point pass runs
    // Points in mesh order, then each polygon as indexes into them. Removed points shift the
    // indexes behind them: where point 0 goes, the old point 1 is written as 0.
    Flat written;
};

// clang-format off
const MoveCase kMoves[] = {
    {"OntoCurrentParentZeroOffset",
     {{0, 0, 0}, {0, 1.5, 0}, {1, 2, 0}, {-1, 2, 0.25}},
     {{kBone, {0, 1}}, {kBone, {1, 2}}, {kBone, {1, 3}}},
     "C", "A", "A(B C)", "A(B C)", false,
     {{{0, 0, 0}, {0, 1.5, 0}, {1, 2, 0}, {-1, 2, 0.25}}, {{0, 1}, {1, 2}, {1, 3}}}},
    {"AttachLeafOfAParent",
     {{0, 0, 0}, {0, 1, 0}, {5, 0, 0}, {5, 2, 0}, {1, 1, 0}},
     {{kBone, {0, 1}}, {kBone, {2, 3}}, {kBone, {1, 4}}},
     "C", "B", "A(C) B", "A B(C)", false,
     {{{0, 0, 0}, {0, 1, 0}, {5, 0, 0}, {5, 2, 0}, {6, 2, 0}}, {{0, 1}, {2, 3}, {3, 4}}}},
    // Offset (10.25, 9.5, -3.125): every point below the moved Ostrod ends translated once.
    {"AttachTopLevelSubtreeItsStartGoes",
     {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {3, 0, 0}, {2, 1, 0}, {10, 0, 0}, {10.25, 9.5, -3.125}},
     {{kBone, {0, 1}}, {kBone, {1, 2}}, {kBone, {1, 3}}, {kBone, {2, 4}}, {kBone, {2, 5}}, {kBone, {6, 7}}},
     "A", "F", "A(B(D E) C) F", "F(A(B(D E) C))", true,
     {{{11.25, 9.5, -3.125}, {12.25, 9.5, -3.125}, {11.25, 10.5, -3.125}, {13.25, 9.5, -3.125},
       {12.25, 10.5, -3.125}, {10, 0, 0}, {10.25, 9.5, -3.125}},
      {{6, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}, {5, 6}}}},
    {"AttachTopLevelStartSharedWithOstrodKept",
     {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {4, 4, 4}, {4, 5, 4}},
     {{kBone, {0, 1}}, {kBone, {0, 2}}, {kBone, {3, 4}}},
     "A", "C", "A B C", "B C(A)", true,
     {{{0, 0, 0}, {4, 6, 4}, {1, 0, 0}, {4, 4, 4}, {4, 5, 4}}, {{4, 1}, {0, 2}, {3, 4}}}},
    {"AttachTopLevelStartSharedWithFaceKept",
     {{0, 0, 0}, {0, 1, 0}, {4, 4, 4}, {4, 5, 4}, {9, 9, 9}},
     {{kFace, {0, 4, 2}}, {kBone, {0, 1}}, {kBone, {2, 3}}},
     "B", "C", "B C", "C(B)", true,
     {{{0, 0, 0}, {4, 6, 4}, {4, 4, 4}, {4, 5, 4}, {9, 9, 9}}, {{0, 4, 2}, {3, 1}, {2, 3}}}},
    {"AttachHadParentOldStartStays",
     {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {7, 0, 0}, {7, 1, 0}, {8, 8, 8}},
     {{kBone, {0, 1}}, {kBone, {1, 2}}, {kBone, {2, 3}}, {kBone, {4, 5}}},
     "B", "D", "A(B(C)) D", "A D(B(C))", false,  // point 6, free, survives: no pass
     {{{0, 0, 0}, {0, 1, 0}, {7, 2, 0}, {7, 3, 0}, {7, 0, 0}, {7, 1, 0}, {8, 8, 8}}, {{0, 1}, {5, 2}, {2, 3}, {4, 5}}}},
    // B and C share their tip; D, welded to it, sits under B, the first of the two in scan order.
    {"AttachUnderSharedTipGoesUnderTheFirst",
     {{0, 0, 0}, {0, 1, 0}, {5, 0, 0}, {3, 3, 3}, {3, 4, 3}},
     {{kBone, {3, 4}}, {kBone, {0, 1}}, {kBone, {2, 1}}},
     "A", "C", "A B C", "B(A) C", true,
     {{{0, 0, 0}, {0, 1, 0}, {5, 0, 0}, {0, 2, 0}}, {{1, 3}, {0, 1}, {2, 1}}}},
    {"AttachOneOfSiblingsSharingAStart",
     {{0, 0, 0}, {0, 1, 0}, {1, 2, 0}, {-1, 2, 0}, {5, 5, 0}, {5, 6, 0}},
     {{kBone, {0, 1}}, {kBone, {1, 2}}, {kBone, {1, 3}}, {kBone, {4, 5}}},
     "B", "D", "A(B C) D", "A(C) D(B)", false,
     {{{0, 0, 0}, {0, 1, 0}, {6, 7, 0}, {-1, 2, 0}, {5, 5, 0}, {5, 6, 0}}, {{0, 1}, {5, 2}, {1, 3}, {4, 5}}}},
    {"DetachOneOfSiblingsSharingAStart",
     {{0, 0, 0}, {0, 1, 0}, {1, 2, 0}, {-1, 2, 0}},
     {{kBone, {0, 1}}, {kBone, {1, 2}}, {kBone, {1, 3}}},
     "B", kTop, "A(B C)", "A(C) B", true,
     {{{0, 0, 0}, {0, 1, 0}, {1, 2, 0}, {-1, 2, 0}, {0, 1, 0}}, {{0, 1}, {4, 2}, {1, 3}}}},
    {"DetachKeepsChildrenAndPositions",
     {{0, 0, 0}, {0, 1, 0.5}, {0, 2, 0}, {0, 3, 0}, {1, 3, 0}},
     {{kBone, {0, 1}}, {kBone, {1, 2}}, {kBone, {2, 3}}, {kBone, {2, 4}}},
     "B", kTop, "A(B(C D))", "A B(C D)", true,
     {{{0, 0, 0}, {0, 1, 0.5}, {0, 2, 0}, {0, 3, 0}, {1, 3, 0}, {0, 1, 0.5}}, {{0, 1}, {5, 2}, {2, 3}, {2, 4}}}},
    // Points 2 and 5 are free before the move; every pass removes them.
    {"DetachRemovesFreePointsFromBefore",
     {{0, 0, 0}, {0, 1, 0}, {9, 9, 9}, {0, 2, 0}, {1, 1, 1}, {8, 8, 8}},
     {{kBone, {0, 1}}, {kBone, {1, 3}}, {kFace, {0, 1, 4}}},
     "B", kTop, "A(B)", "A B", true,
     {{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 1, 1}, {0, 1, 0}}, {{0, 1}, {4, 2}, {0, 1, 3}}}},
    {"AttachTopLevelRemovesFreePointsFromBefore",
     {{0, 0, 0}, {0, 1, 0}, {9, 9, 9}, {2, 0, 0}, {2, 1, 0}},
     {{kBone, {0, 1}}, {kBone, {3, 4}}},
     "A", "B", "A B", "B(A)", true,
     {{{2, 2, 0}, {2, 0, 0}, {2, 1, 0}}, {{2, 0}, {1, 2}}}},
};
// clang-format on

void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }

class Moves : public Reparent, public ::testing::WithParamInterface<MoveCase> {};

// Follows one successful drop from end to end. The translation is the target's tip minus the moved
// Ostrod's start; the moved polygon is then given the target's tip as its start, or a newly made
// point on a detach. After that the edit is ended, a new one is begun and the hierarchy is rebuilt
// from the written mesh.
TEST_P(Moves, WriteTheMeshAndRebuild) {
    const MoveCase& c = GetParam();
    Start(c.polygons, c.positions);
    ASSERT_EQ(Tree(), c.shapeBefore);
    ItemSetOpen(tree, ItemChildAt(tree, nullptr, 0), 0);  // collapsed now: expanded again after the rebuild
    MeshEdit* edit = tree->edit;
    const std::size_t logStart = run->log.size();
    Drop(c.moved, c.target);
    EXPECT_EQ(Tree(), c.shapeAfter);
    EXPECT_NE(tree->edit, edit) << "the edit was not replaced";
    // Together with the count of all endEdit lines below, this says that the first edit was ended,
    // once, and no other.
    EXPECT_EQ(LinesFrom(logStart, "endEdit #1 "), 1);
    EXPECT_EQ(LinesFrom(logStart, "beginEdit "), 1);
    EXPECT_EQ(LinesFrom(logStart, "endEdit"), 1);
    EXPECT_EQ(LinesFrom(logStart, "scanPoints"), c.prunes ? 1 : 0);
    // A detach needs a start of its own at the old place, since the old one is the former parent's
    // tip. An attach uses the target's tip and makes no point.
    EXPECT_EQ(LinesFrom(logStart, "createPoint"), std::string(c.target).empty() ? 1 : 0);
    // One polygon is rewritten however large the subtree is: the children share the moved Ostrod's
    // tip by id, so they follow without being relinked.
    EXPECT_EQ(LinesFrom(logStart, "setPolygonPoints"), 1);
    EXPECT_EQ(LinesFrom(logStart, "setPolygonTag"), 0);
    for (const kx::TreeRow& row : kx::TreeRows(tree->treePane)) EXPECT_EQ(row.open, 1) << row.text0;
    // With each row open the pane shows the entire hierarchy, so its row count must equal the
    // number of polygons that have a node. Faces have a label but no node and drop out of the
    // count.
    EXPECT_EQ(
        static_cast<int>(kx::TreeRows(tree->treePane).size()),
        static_cast<int>(std::count_if(labels.begin(), labels.end(),
                                       [&](const auto& l) { return NodeFind(tree, l.first, nullptr) != nullptr; })))
        << "the pane did not read the rebuilt hierarchy";
    // The coordinates in the table are multiples of an eighth, which add without rounding, so the
    // expected sums can be written out exactly.
    EXPECT_EQ(Written(), c.written);
}

INSTANTIATE_TEST_SUITE_P(Drops, Moves, ::testing::ValuesIn(kMoves),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Reparent, InnerJointsAreMovedSeveralTimesEndsOnce) {
    // Uses the table's third case, A(B(D E) C) F, by its index; a case inserted before it would
    // change what this test runs on.
    Start(kMoves[2].polygons, kMoves[2].positions);
    // The ids are collected before the drop, because the move removes point 0 and each later point
    // then has another index.
    const std::vector<PointId> pointIds = [&] {
        std::vector<PointId> v;
        for (const modeler::Point& p : run->host.GetMesh().Points()) v.push_back(p.id);
        return v;
    }();
    const std::size_t logStart = run->log.size();
    Drop("A", "F");
    auto moves = [&](int index) {
        // The space at the end keeps the id 1 from matching 10 or 12.
        return LinesFrom(logStart, "movePoint #1 " + std::to_string(pointIds[static_cast<std::size_t>(index)]) + " ");
    };
    // Point 1 is written as the start of B and again as the start of C, yet it must end up
    // translated once: from x = 1 to 1 + 10.25 = 11.25, as the table's mesh for this case says.
    EXPECT_EQ(moves(1), 2) << "A's tip: once per child";
    EXPECT_EQ(moves(2), 3) << "B's tip: as B's tip and once per child of B";
    for (int end : {3, 4, 5}) EXPECT_EQ(moves(end), 1) << end;
    // A's old start is not translated: A gets F's tip in its place, and the point is then removed
    // as free.
    EXPECT_EQ(moves(0), 0);
}

// ---- the host refuses the new edit ------------------------------------------------------------

TEST_F(Reparent, RefusedNewEditThenDropsRefusedReorderAllowedRefreshRestores) {
    // B hangs under A by point 1 and is moved to C, whose tip is point 6. The move writes the mesh
    // and ends the first edit, but gets no new one, so there is no rebuild and the window goes on
    // without an edit.
    Start({{kBone, {0, 1}}, {kBone, {1, 2}}, {kBone, {5, 6}}, {kBone, {7, 8}}});
    run->host.RefuseEdits({2});  // the move's
    Drop("B", "C");
    EXPECT_EQ(tree->edit, nullptr);
    EXPECT_EQ(Tree(), "A C(B) D") << "the list surgery stays";
    EXPECT_EQ(PaneRows(), "01Bone 1 01Bone 3 11Bone 2 01Bone 4 ") << "the pane was not updated";
    EXPECT_EQ(run->EndsOf(1), 1);

    const std::size_t logStart = run->log.size();
    Drop("B", kTop);  // a detach: refused
    Drop("A", "D");   // an attach: refused
    // Both drops need an edit, so they stop before a single host call.
    EXPECT_EQ(run->log.size(), logStart);
    EXPECT_EQ(Tree(), "A C(B) D");
    // Allowed without an edit because a reorder touches nothing but the top-level list.
    Drop("D", kTop, 0);  // a reorder still works
    EXPECT_EQ(Tree(), "D A C(B)");

    const std::int32_t click[kItemEventWords] = {0, 0, 1, 0};
    // The item event finds the window without an edit, asks the host again and this time gets one,
    // then rebuilds. D's place at the front is lost, since the mesh never held it.
    EXPECT_EQ(ItemEvent(tree, Node("A"), 0, click), 0);
    ASSERT_NE(tree->edit, nullptr);
    EXPECT_EQ(Tree(), "A C(B) D") << "rebuilt from the mesh the move wrote";
    EXPECT_EQ(run->EndsOf(1), 1) << "the refresh ended the dead edit again";
    Flat written = Written();
    // The refused request left no edit to end, so the second edit is the one the refresh got;
    // closing the window ends it.
    EXPECT_EQ(run->EndsOf(2), 1);
    // B was {1, 2} and now starts at point 6, C's tip; its own tip is still point 2.
    EXPECT_EQ(written.polygons, (std::vector<std::vector<int>>{{0, 1}, {6, 2}, {5, 6}, {7, 8}}));
    EXPECT_EQ(written.points[2].x, 7.0) << "B's tip moved by C's tip (6) minus B's start (1)";
}

struct PlaceCase {
    // An index into the target's child list, with the same rule as at the top level: negative or
    // past the end appends.
    std::int32_t position;
    const char* shape;
};

// Without a new edit the place the drop chose lasts: it shows where a nonzero position puts a node.
TEST_F(Reparent, PlaceInTheTargetListLastsWhenNoNewEditCame) {
    const PlaceCase cases[] = {
        {0, "A(D B C) E"}, {1, "A(B D C) E"}, {2, "A(B C D) E"}, {9, "A(B C D) E"}, {-3, "A(B C D) E"}};
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.position);
        Start({{kBone, {0, 1}}, {kBone, {1, 2}}, {kBone, {1, 3}}, {kBone, {5, 6}}, {kBone, {8, 9}}});
        // With a new edit the hierarchy would be rebuilt in scan order and the chosen place would
        // be gone before it could be checked.
        run->host.RefuseEdits({2});
        Drop("D", "A", c.position);
        EXPECT_EQ(Tree(), c.shape);
        Close();
    }
    // In an empty list each index lands on the first place, also those past the end.
    for (std::int32_t position : {0, 1, 4}) {
        SCOPED_TRACE(position);
        Start({{kBone, {0, 1}}, {kBone, {5, 6}}});
        run->host.RefuseEdits({2});
        Drop("B", "A", position);  // into an empty list
        EXPECT_EQ(Tree(), "A(B)");
        Close();
    }
}

// ---- TranslateSubtree ----------------------------------------------------------------------------

struct TranslateCase {
    const char* name;
    std::vector<const char*> missing;  // polygons whose records do not come back
    // The point count of the last direct child whose record came back, or 0 when none did: with D
    // missing that is C, which has 3 points.
    std::int32_t result;
    std::vector<int> movedPoints;  // each point moved, once per polygon holding it, in order
};

// The node itself is not translated, only what hangs below it, so A's start, point 0, is in none
// of the lists. The walk goes depth first: B {1, 2}, then E {2, 5} under it, then C and D. A
// missing record skips its subtree too: without B, E's points 2 and 5 stay where they are although
// E's own record is there.
TEST_F(Reparent, TranslateSubtreeAnswersTheLastRecordThatCameBack) {
    // A(B(E) C D): B has two points, C three, D two; E under B.
    const std::vector<Poly> polygons = {
        {kBone, {0, 1}}, {kBone, {1, 2}}, {kBone, {1, 3, 9}}, {kBone, {1, 4}}, {kBone, {2, 5}}};
    const TranslateCase cases[] = {
        {"all", {}, 2, {1, 2, 2, 5, 1, 3, 9, 1, 4}},
        {"last missing", {"D"}, 3, {1, 2, 2, 5, 1, 3, 9}},
        {"two last missing", {"C", "D"}, 2, {1, 2, 2, 5}},
        {"first missing with its subtree", {"B"}, 2, {1, 3, 9, 1, 4}},
        {"none comes back", {"B", "C", "D"}, 0, {}},
    };
    for (const TranslateCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(polygons);
        std::set<PolygonId> missing;
        for (const char* label : c.missing) missing.insert(Id(label));
        // Set after Start, so the tree still has a node for each polygon and only the translation
        // meets the missing records.
        run->host.NullPolygons(missing);
        std::vector<PointId> pointIds;
        for (const modeler::Point& p : run->host.GetMesh().Points()) pointIds.push_back(p.id);
        const Vec3 offset{1, 2, 3};
        const std::size_t logStart = run->log.size();
        EXPECT_EQ(TranslateSubtree(tree, Node("A"), &offset), c.result);
        std::vector<int> moved;
        for (std::size_t i = logStart; i < run->log.size(); ++i) {
            std::istringstream line(run->log[i]);
            std::string op, edit;
            PointId id = 0;
            // Lines whose third word is not a number fail the extraction and are passed over; the
            // name check then leaves the movePoint lines.
            if (line >> op >> edit >> id && op == "movePoint") {
                // Turns the host's point id back into the index used in the case table.
                moved.push_back(int(std::find(pointIds.begin(), pointIds.end(), id) - pointIds.begin()));
            }
        }
        EXPECT_EQ(moved, c.movedPoints);
        Close();
    }
    Start({{kBone, {0, 1}}});
    const Vec3 offset{1, 1, 1};
    EXPECT_EQ(TranslateSubtree(tree, Node("A"), &offset), 0) << "an empty list";
}

TEST(ReparentDeep, ChainOfAnyDepthIsTranslatedWithoutRecursion) {
    // Far deeper than a recursive walk's stack allows; the nodes are linked directly, since the
    // build's parent search is a scan per Ostrod.
    constexpr int kDepth = 200000;
    // Polygon i runs from point i to point i + 1, and without given positions point i lies at x =
    // i.
    std::vector<Poly> polygons;
    for (int i = 0; i < kDepth; ++i) polygons.push_back({kBone, {i, i + 1}});
    HostRun run(MeshOf(polygons));
    const std::vector<PolygonId> ids = run.PolygonIds();
    // Stops the log, which would otherwise get a line for each of about 400,000 moved points.
    // Count works without it.
    run.host.SetLog(nullptr);
    {
        BareTree bare;
        TreeWindow* tree = &bare.tree;
        tree->edit = run.Begin();
        OstrodNode* deepest = nullptr;
        // Each new node becomes the child of the one before; the first gets a null parent and so
        // is top-level.
        for (PolygonId id : ids) deepest = NodeCreate(tree, id, deepest);
        const Vec3 offset{0.5, -1, 2};
        OstrodNode* top = NodeOf(tree->roots.head);
        EXPECT_EQ(TranslateSubtree(tree, top, &offset), 2);
        // The top's own polygon is left out; the other 199,999 have two points each, which makes
        // 399,998 calls.
        EXPECT_EQ(run.Count(modeler::HostOp::MovePoint), 2 * (kDepth - 1));
        tree->edit->endEdit(tree->edit->state, 0, 0);
    }
    const std::vector<modeler::Point>& points = run.host.GetMesh().Points();
    EXPECT_EQ(points[0].position.x, 0) << "the top's own points do not move";
    // The top's tip does move, because it is also the start of the first child: 1 + 0.5.
    EXPECT_EQ(points[1].position.x, 1.5);
    // The far end of the chain: index 200,000 plus the offset's 0.5, so the walk got to the
    // deepest node.
    EXPECT_EQ(points[kDepth].position.x, kDepth + 0.5);
    EXPECT_EQ(points[kDepth].position.z, 2);
    // Checked after the inner block, where the tree and its nodes have been released.
    EXPECT_TRUE(kx::LiveBlocks().empty());
}

// ---- through the toolkit's input, in a real activation ---------------------------------------

TEST_F(Reparent, ScriptedDropsInAnActivation) {
    // The same moves, but driven by a script through the toolkit: an attach, a detach, a refused
    // drop of Foot onto itself and a reorder, with the rows printed after three of them.
    HostRun host(MeshOf({{kBone, {0, 1}, {{kBone, "Hip"}}},
                         {kBone, {1, 2}, {{kBone, "Knee"}}},
                         {kBone, {2, 3}, {{kBone, "Foot"}}},
                         {kBone, {4, 5}, {{kBone, "Arm"}}}},
                        {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {4, 0, 0}, {4, 1, 0}}));
    kx::ScriptParse parse = kx::ParseScript(
        "drag \"Knee\" onto \"Arm\"\nrows\ndrag \"Knee\" top\nrows\ndrag \"Foot\" onto \"Foot\"\n"
        "drag \"Hip\" top 1\nrows\n",
        "drops.script");
    ASSERT_TRUE(parse.script != nullptr) << parse.error->message;
    std::string out;
    // The text printed by each "rows" command is collected here, and an empty line ends each
    // listing.
    kx::ScriptInput input(parse.script, [&](std::string_view text) { out += text; });
    EXPECT_EQ(test_support::RunActivation(host.host, &input), 0);
    EXPECT_FALSE(input.Error().has_value()) << input.Error()->message;
    // Each line gives depth, open state, name and weight map, separated by tabs. Moving Hip to
    // index 1 leaves Knee and Arm in the list first, so Hip lands between them.
    EXPECT_EQ(out,
              "0\t1\tHip\t--\n0\t1\tArm\t--\n1\t1\tKnee\t--\n2\t1\tFoot\t--\n\n"
              "0\t1\tHip\t--\n0\t1\tKnee\t--\n1\t1\tFoot\t--\n0\t1\tArm\t--\n\n"
              "0\t1\tKnee\t--\n1\t1\tFoot\t--\n0\t1\tHip\t--\n0\t1\tArm\t--\n\n");
    // One edit from opening the window and one from each of the two drops that wrote the mesh. The
    // refused drop and the reorder cost none.
    EXPECT_EQ(host.Lines("endEdit"), 3);
    EXPECT_EQ(host.Lines("beginEdit"), 3);
    host.ExpectClean();
    // Knee moved by (4, 1) - (0, 1): its tip and Foot's tip; detached, it kept a start of its own.
    const Flat expected{{{0, 0, 0}, {0, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 0, 0}, {4, 1, 0}, {4, 1, 0}},
                        {{0, 1}, {6, 2}, {2, 3}, {4, 5}}};
    // The polygons are still in their first order although Hip was moved down: a reorder leaves no
    // trace in the mesh.
    EXPECT_EQ(FlatOf(host.host.GetMesh()), expected);
}

// ---- differential: drop sequences against a plain model ---------------------------------------

Model RandomModel(test_support::SeededRandom& random) {
    const auto coordinate = [&] { return random.Between(-16, 16); };
    Model model;
    int points = 3 + random.Between(1, 9);
    for (int p = 0; p < points; ++p) {
        // Quarters and eighths are exact in binary but thirds are not, so the sums in z are
        // rounded ones.
        const double x = coordinate() / 4.0, y = coordinate() / 8.0, z = coordinate() / 3.0;
        model.points.push_back(Vec3{x, y, z});
    }
    int polygons = random.Between(1, 9);
    for (int i = 0; i < polygons; ++i) {
        int k = random.Between(0, 7);
        PolygonRow row{LabelOf(std::size_t(i)), k == 0 ? kFace : kBone, {}};
        // Faces have three points. Where k is 1 an Ostrod gets from 0 to 3 points, so the refusals
        // for too few points come up as well; the rest have the usual two.
        int n = k == 0 ? 3 : k == 1 ? random.Between(0, 7) % 4 : 2;
        // Drawn independently, so a point may repeat within a polygon or be shared by several.
        // This is what produces shared tips, branches and rings.
        for (int p = 0; p < n; ++p) row.points.push_back(random.Between(0, points - 1));
        model.polygons.push_back(row);
    }
    model.Rebuild();
    return model;
}

// Runs the same drops on the window and on the Model and compares them after each one. The seeds
// are fixed, so a failing sequence can be repeated from the seed in the trace.
TEST_F(Reparent, DropSequencesAgreeWithModel) {
    for (unsigned seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        test_support::SeededRandom random(seed);
        Model model = RandomModel(random);
        std::vector<Poly> polygons;
        for (const PolygonRow& row : model.polygons) polygons.push_back(Poly{row.type, row.points, {}});
        Start(polygons, model.points);
        // Both sides must agree on the first build, or a difference after a drop would say nothing
        // about the drop.
        ASSERT_EQ(Tree(), ModelShape(model.polygons, &model.topOrder));
        for (int d = random.Between(1, 6); d > 0; --d) {
            // Collected anew before each drop, since a drop can change which polygons have a node.
            // Faces and Ostrods hidden in a ring have none and cannot be dragged.
            std::vector<int> visible;
            for (const auto& entry : labels) {
                if (OstrodNode* node = NodeFind(tree, entry.first, nullptr))
                    visible.push_back(int(std::find(ids.begin(), ids.end(), node->polygon) - ids.begin()));
            }
            // A mesh of faces alone, for example, leaves nothing to drag.
            if (visible.empty()) break;
            const auto pick = [&] { return visible[random.Below(static_cast<std::uint32_t>(visible.size()))]; };
            int moved = pick();
            // -1 stands for the top level. Otherwise the target is drawn from the same list, so it
            // may be the moved node itself or one below it, which tests the refusals.
            int target = random.Between(0, 2) == 0 ? -1 : pick();
            // A place is drawn for top-level drops alone, and it includes a negative one. An
            // attach is rebuilt in scan order anyway, so its place would not show.
            std::int32_t at = target < 0 ? random.Between(-1, 4) : 0;
            // The log runs on over the whole sequence, so the counts are taken as differences
            // around a single drop.
            const int endsBefore = run->Lines("endEdit");
            const int beginsBefore = run->Lines("beginEdit");
            // The model answers whether the drop gets as far as writing the mesh. Refusals and
            // reorders answer false and must leave the edit alone.
            bool reached = model.Drop(moved, target, at);
            MoveNode(tree, Node(LabelOf(std::size_t(moved))), target < 0 ? nullptr : Node(LabelOf(std::size_t(target))),
                     at);
            ASSERT_EQ(Tree(), ModelShape(model.polygons, &model.topOrder))
                << LabelOf(std::size_t(moved)) << " onto " << (target < 0 ? "top" : LabelOf(std::size_t(target)));
            ASSERT_EQ(run->Lines("endEdit") - endsBefore, reached ? 1 : 0);
            ASSERT_EQ(run->Lines("beginEdit") - beginsBefore, reached ? 1 : 0);
        }
        // The mesh is compared once per seed, after the last drop, because reading it closes the
        // window; the next seed then opens its own.
        ASSERT_EQ(Written(), model.ToFlat());
    }
}

}  // namespace
}  // namespace plugin_test
