/*
 * Runs one whole activation of the module on a mesh while a producer supplies the user's input,
 * and gathers whatever breaks a rule into a SessionOutcome. RunSession builds the host, sets its
 * faults and hands the toolkit a SessionInput; whenever the toolkit asks for input, that object
 * first checks the current state, then passes the request on to the producer. Random sessions draw
 * the mesh and then the inputs from one Choices, so the order of the draws decides what a seed
 * means. When the activation has returned, the leftovers, the host's log and the mesh are checked,
 * and this must happen before the toolkit is reset. The helpers at the end choose which seeds and
 * failure points a test runs.
 */
#include "tests/reliability/session.h"

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "formats/meshjson/mesh_file.h"
#include "plugin/hierarchy/ostrod_node.h"
#include "plugin/hierarchy/pane_read.h"
#include "plugin/hierarchy/reparent.h"
#include "plugin/hierarchy/tree_build.h"
#include "plugin/window/tree_window.h"
#include "standins/modeler/host.h"
#include "tests/plugin/hierarchy/build_model.h"
#include "tests/support/activation.h"

namespace reliability {
namespace {

using Kind = kx::Input::Kind;

// RandomMesh indexes this with a draw below 3, so the number of entries and that draw must change
// together.
constexpr TagType kOtherTypes[] = {TagMake("FACE"), TagMake("CURV"), TagMake("PTCH")};
// Longer than a node's text buffer holds, and as long as it holds.
constexpr std::size_t kLongText = 130;
// One character less than the buffer, which leaves the place of the terminating zero.
constexpr std::size_t kBufferText = kNodeTextSize - 1;
constexpr int kMaxPolygons = 14;
// The width of the coordinate range, not its upper end: RandomMesh centres the range on zero.
constexpr int kMaxCoordinate = 4;
// Not reached itself: sides are drawn from 0 to 1799, so windows without width or height occur
// too.
constexpr int kMaxWindowSide = 1800;
constexpr int kDialogOk = 0;
constexpr int kDialogCancel = 1;

// Resize is not among these, so a listed resize goes to the tree window, while RandomProducer also
// resizes dialogs.
bool IsDialogInput(Kind kind) {
    return kind == Kind::Type || kind == Kind::PressButton || kind == Kind::Enter || kind == Kind::Dismiss;
}

// Decided by exclusion: a Kind added later counts as needing a row until it is named here.
bool NeedsRows(Kind kind) {
    return kind != Kind::Scroll && kind != Kind::Resize && kind != Kind::Close && !IsDialogInput(kind);
}

// Searches from the given row round to the one before it: with 5 rows and from 3 it looks at 3, 4,
// 0, 1, 2. With no rows the loop body never runs, so the remainder is never taken by zero and the
// answer is -1.
int RowWithChildren(const std::vector<kx::TreeRow>& rows, std::size_t from) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::size_t row = (from + i) % rows.size();
        if (rows[row].childCount > 0) return static_cast<int>(row);
    }
    return -1;
}

}  // namespace

// ---- inputs -------------------------------------------------------------------------------------

std::string RandomProducer::Text() {
    // Two draws in six give a plain short name such as n42. The others are edge cases: no text,
    // too much for a node's buffer, exactly as much as it holds, and characters that have to be
    // escaped when the text is written out.
    switch (choices_.Below(6)) {
        case 0: return "";
        case 1: return std::string(kLongText, 'L');
        case 2: return std::string(kBufferText, 'M');
        case 3: return "with \"quotes\" \\ and\ttab";
        default: return "n" + std::to_string(choices_.Below(100));
    }
}

// An answer of nullopt means the steps are used up. A draw that cannot be applied to the present
// rows becomes Scroll(0), so it still costs a step and the session goes on.
std::optional<kx::Input> RandomProducer::ForTree(const std::vector<kx::TreeRow>& rows) {
    // The budget is shared with ForDialog: a text typed into a dialog uses up a step just as a
    // click in the tree does.
    if (stepsLeft_-- <= 0) return std::nullopt;
    const auto count = static_cast<std::uint32_t>(rows.size());
    kx::Input input;
    // Row and column are drawn before the kind, and so are taken even by kinds that ignore them.
    // Moving these draws would change the session of every seed.
    input.row = static_cast<int>(choices_.Below(count));
    input.column = static_cast<int>(choices_.Below(2));
    switch (choices_.Below(12)) {
        case 0:
        case 1: input.kind = Kind::Click; break;
        case 2:
        case 3: input.kind = Kind::DoubleClick; break;
        case 4: {
            // The drawn row is only where the search starts. The kind then follows the row's
            // state, an open one collapsing and a closed one expanding, so the input has something
            // to change.
            const int row = RowWithChildren(rows, input.row);
            if (row < 0) return kx::Input::Scroll(0);
            input.kind = rows[static_cast<std::size_t>(row)].open ? Kind::Collapse : Kind::Expand;
            input.row = row;
            break;
        }
        case 5:
        case 6:
            input.kind = Kind::DragOnto;
            input.target = static_cast<int>(choices_.Below(count));
            break;
        case 7:
        case 8:
            input.kind = Kind::DragTop;
            // Reaches past the rows on purpose: with 3 rows the position is 0 to 4.
            input.position = static_cast<int>(choices_.Below(count + 2));
            break;
        case 9:
            input.kind = Kind::Scroll;
            // Goes beyond both ends: with 3 rows the value is -1 to 4.
            input.value = static_cast<int>(choices_.Below(count + 3)) - 1;
            return input;
        case 10:
            input.kind = Kind::Resize;
            input.width = static_cast<int>(choices_.Below(kMaxWindowSide));
            input.height = static_cast<int>(choices_.Below(kMaxWindowSide));
            return input;
        // Closing ends the session early, so it is kept rare: one draw in twelve comes here and
        // one in three of those closes, about 1 in 36.
        default: return choices_.OneIn(3) ? kx::Input::Close() : kx::Input::Scroll(0);
    }
    // Scroll and resize have already returned, so only the kinds that act on a row are replaced
    // when the pane is empty.
    if (count == 0) return kx::Input::Scroll(0);
    return input;
}

std::optional<kx::Input> RandomProducer::ForDialog() {
    // Out of steps, the dialog is dismissed so that its own loop ends too.
    if (stepsLeft_-- <= 0) return kx::Input::Dismiss();
    switch (choices_.Below(7)) {
        case 0:
        case 1: return kx::Input::Type(Text());
        case 2:
        case 3: return kx::Input::PressButton(choices_.OneIn(2) ? kDialogOk : kDialogCancel);
        case 4: return kx::Input::Enter();
        case 5: return kx::Input::Dismiss();
        default: {
            // Drawn in this order, width first, so that a seed gives the session it always gave.
            const int width = static_cast<int>(choices_.Below(kMaxWindowSide));
            const int height = static_cast<int>(choices_.Below(kMaxWindowSide));
            return kx::Input::Resize(width, height);
        }
    }
}

// Fits a fixed list to whatever rows exist. Row and target wrap round the number of rows, so row
// 12 over 5 rows becomes row 2. Inputs that cannot apply are dropped: dialog inputs whose dialog
// is not open, row inputs on an empty pane, and Expand or Collapse when no row has children.
std::optional<kx::Input> ListedProducer::ForTree(const std::vector<kx::TreeRow>& rows) {
    while (next_ < inputs_.size()) {
        // Works on a copy, so the list keeps its own row numbers, and moves on before the tests,
        // so a skipped input is used up and the loop must end.
        kx::Input input = inputs_[next_++];
        if (IsDialogInput(input.kind)) continue;
        if (!NeedsRows(input.kind)) return input;
        if (rows.empty()) continue;
        input.row %= static_cast<int>(rows.size());
        input.target %= static_cast<int>(rows.size());
        if (input.kind == Kind::Expand || input.kind == Kind::Collapse) {
            input.row = RowWithChildren(rows, static_cast<std::size_t>(input.row));
            if (input.row < 0) continue;
        }
        return input;
    }
    return std::nullopt;
}

// Only looks at the next input before taking it. One meant for the tree stays in the list for
// ForTree, and the dialog is dismissed, so a dialog cannot hang when the list has nothing for it.
std::optional<kx::Input> ListedProducer::ForDialog() {
    if (next_ < inputs_.size() && IsDialogInput(inputs_[next_].kind)) return inputs_[next_++];
    return kx::Input::Dismiss();
}

std::vector<kx::Input> CoveringInputs() {
    using kx::Input;
    // Each double-click is followed by a text and one way of ending a dialog: OK, Enter, Cancel or
    // Dismiss. If no dialog opens, ListedProducer skips those entries. The row numbers may exceed
    // the rows of a small mesh because the producer wraps them.
    return {Input::Click(0, 0),
            Input::DoubleClick(1, 0),
            Input::Type("Renamed"),
            Input::PressButton(kDialogOk),
            Input::DoubleClick(2, 1),
            Input::Type("weights"),
            Input::Enter(),
            Input::DoubleClick(3, 0),
            Input::Type("Cancelled"),
            Input::PressButton(kDialogCancel),
            Input::DragOnto(8, 1),
            Input::DragTop(5, 1),
            Input::Collapse(0),
            Input::Expand(0),
            Input::Scroll(3),
            Input::Resize(200, 170),
            Input::Click(2, 1),
            Input::DoubleClick(0, 0),
            Input::Type("Dismissed"),
            Input::Dismiss(),
            Input::DragOnto(12, 0),
            Input::DragTop(0, 0),
            Input::DoubleClick(4, 1),
            Input::Type(""),
            Input::PressButton(kDialogOk),
            Input::Click(0, 0),
            Input::Close()};
}

// ---- meshes -------------------------------------------------------------------------------------

modeler::Mesh RandomMesh(Choices& choices) {
    // Each polygon picks its start and tip with regard to the Ostrods made before it, so chains,
    // branches, rings and shared points turn up even with few polygons.
    modeler::Mesh mesh;
    std::vector<PointId> points;
    std::vector<std::pair<PointId, PointId>> ostrods;  // start, tip
    const auto fresh = [&] {
        const auto coordinate = [&] {
            // The draw is 0 to 8, halved and shifted by 2, which gives -2.0 to 2.0 in steps of
            // 0.5. With so few values, separate points can lie in the same place.
            return double(choices.Below(2 * kMaxCoordinate + 1)) / 2 - kMaxCoordinate / 2.0;
        };
        // The braces matter: they fix the evaluation of the three draws from left to right. As
        // arguments in parentheses their order would be up to the compiler, and one seed could
        // give different meshes.
        points.push_back(mesh.AddPoint(Vec3{coordinate(), coordinate(), coordinate()}));
        return points.back();
    };
    // With no points yet it makes one instead of drawing from an empty list.
    const auto any = [&] {
        return points.empty() ? fresh() : points[choices.Below(static_cast<std::uint32_t>(points.size()))];
    };
    // Needs at least one Ostrod; both switches below check for that before they call it.
    const auto ostrod = [&] { return ostrods[choices.Below(static_cast<std::uint32_t>(ostrods.size()))]; };

    const int polygons = static_cast<int>(choices.Below(kMaxPolygons + 1));
    for (int i = 0; i < polygons; ++i) {
        PointId start = 0;
        // While there is no Ostrod the start is a new point and no draw is taken for the choice.
        switch (ostrods.empty() ? 0 : choices.Below(5)) {
            case 0: start = fresh(); break;
            case 1:
            case 2: start = ostrod().second; break;  // chains and branches
            case 3: start = ostrod().first; break;   // shared starts
            default: start = any(); break;
        }
        PointId tip = 0;
        // Draws 0 to 4 all give a new tip, so five tips in eight extend the tree and the special
        // wirings stay the smaller part.
        switch (choices.Below(8)) {
            case 5: tip = ostrods.empty() ? fresh() : ostrod().first; break;  // rings
            case 6: tip = start; break;                                       // its own start
            case 7: tip = any(); break;                                       // shared tips
            default: tip = fresh(); break;
        }
        std::vector<PointId> list{start, tip};
        // Seven in ten keep their two points. The rest get one point, none, or more than two.
        // Points already made for a shortened list stay in the mesh.
        switch (choices.Below(10)) {
            case 0: list.pop_back(); break;
            case 1: list.clear(); break;
            case 2:
                // One to three more points, so the polygon ends up with 3 to 5.
                for (std::uint32_t extra = choices.Below(3) + 1; extra > 0; --extra)
                    list.push_back(choices.OneIn(2) ? fresh() : any());
                break;
            default: break;
        }
        std::map<TagType, std::string> tags;
        // A missing tag and an empty one are separate cases here, beside a text too long for the
        // node's buffer and an ordinary name.
        switch (choices.Below(6)) {
            case 0: break;
            case 1: tags[kOstrodType] = ""; break;
            case 2: tags[kOstrodType] = std::string(kLongText, 'B'); break;
            default: tags[kOstrodType] = "b" + std::to_string(i); break;
        }
        if (choices.OneIn(3))
            tags[kWeightMapTag] = choices.OneIn(3) ? std::string(kBufferText, 'W') : "w" + std::to_string(i);
        if (choices.OneIn(4)) tags[kPartTag] = "part";
        const bool other = choices.OneIn(6);
        // Polygons of another type get the same kind of points and tags as Ostrods, so only the
        // type tells them apart.
        mesh.AddPolygon(other ? kOtherTypes[choices.Below(3)] : kOstrodType, list, tags);
        // Only Ostrods with a start and a tip are offered to later polygons; of a longer list the
        // first two points count. Points of other polygons can still be picked through any().
        if (!other && list.size() >= 2) ostrods.emplace_back(list[0], list[1]);
    }
    for (std::uint32_t stray = choices.Below(3); stray > 0; --stray) fresh();  // points no polygon uses
    return mesh;
}

// ---- the checks ---------------------------------------------------------------------------------

namespace {

// The rows a pane over tree shows, read the way a pane reads them.
void ReadRows(TreeWindow* tree, OstrodNode* parent, int depth, std::vector<kx::TreeRow>& rows) {
    // A null parent stands for the top level, as in the other walks over the item callbacks here.
    const std::int32_t count = ItemChildCount(tree, parent);
    for (std::int32_t i = 0; i < count; ++i) {
        auto* node = static_cast<OstrodNode*>(ItemChildAt(tree, parent, i));
        kx::TreeRow row;
        row.item = node;
        row.depth = depth;
        row.open = ItemIsOpen(tree, node) != 0 ? 1 : 0;
        row.childCount = ItemChildCount(tree, node);
        row.text0 = ItemText(tree, node, 0);
        row.text1 = ItemText(tree, node, 1);
        rows.push_back(row);
        // Children of a closed node are not rows. An open node is followed at once by its
        // descendants, which gives the order in which the pane lists them.
        if (row.open && row.childCount > 0) ReadRows(tree, node, depth + 1, rows);
    }
}

// Leaves out the item, which is an address and may differ between runs, so the texts kept in the
// outcome can be compared between two sessions of one seed.
std::string RowsText(const std::vector<kx::TreeRow>& rows) {
    std::string text;
    for (const kx::TreeRow& row : rows)
        text += std::to_string(row.depth) + " " + std::to_string(row.open) + " " + row.text0 + " | " + row.text1 + "\n";
    return text;
}

// Names a polygon by its place in the mesh's scan order. ModelOf and CheckTree both number that
// way, which is what makes their two texts comparable.
std::string Label(std::size_t index) { return "p" + std::to_string(index); }

// Gives the hierarchy expected from the mesh alone, without looking at the tree. Points are
// renumbered from 0 in scan order, and every point a polygon names must be in the mesh, since
// index.at throws for one that is not.
std::string ModelOf(const modeler::Mesh& mesh) {
    std::unordered_map<PointId, int> index;
    for (const modeler::Point& point : mesh.Points()) index.emplace(point.id, static_cast<int>(index.size()));
    std::vector<plugin_test::PolygonRow> rows;
    for (const modeler::Polygon& polygon : mesh.Polygons()) {
        plugin_test::PolygonRow row{Label(rows.size()), polygon.type, {}};
        for (PointId point : polygon.points) row.points.push_back(index.at(point));
        rows.push_back(row);
    }
    return plugin_test::ModelShape(rows);
}

// Writes children in brackets after their parent: p0 with children p1 and p2, followed by p3 at
// the top, is "p0(p1 p2) p3". Closed nodes are written out too. A node whose polygon has no label
// appears as ? and its id. The form has to stay the same as that of ModelShape.
std::string ShapeOf(TreeWindow* tree, const std::map<PolygonId, std::string>& labels, OstrodNode* parent = nullptr) {
    std::string text;
    const std::int32_t count = ItemChildCount(tree, parent);
    for (std::int32_t i = 0; i < count; ++i) {
        auto* node = static_cast<OstrodNode*>(ItemChildAt(tree, parent, i));
        if (!text.empty()) text += ' ';
        const auto label = labels.find(node->polygon);
        text += label != labels.end() ? label->second : "?" + std::to_string(node->polygon);
        if (ItemChildCount(tree, node) > 0) text += "(" + ShapeOf(tree, labels, node) + ")";
    }
    return text;
}

// Because the checks come before the next input is chosen, a problem carries the number of the
// step after the input that caused it. The first request is step 1 and checks the tree before any
// input.
class SessionInput : public kx::InputSource {
public:
    SessionInput(Producer& producer, const modeler::Host& host, SessionOutcome& outcome, bool modelChecks)
        : producer_(producer), host_(host), outcome_(outcome), modelChecks_(modelChecks) {}

    std::optional<kx::Input> Next(WObjHandle window) override {
        ++outcome_.steps;
        // With a dialog open the tree is not checked; only the number of windows is, which must be
        // two, the tree window and the dialog.
        if (!kx::IsTreeWindow(window)) {
            if (kx::Windows().size() != 2)
                Problem("a dialog is open beside " + std::to_string(kx::Windows().size() - 1) + " other window(s)");
            return producer_.ForDialog();
        }
        const std::optional<kx::WindowInfo> info = kx::InspectWindow(window);
        WPaneHandle pane = nullptr;
        // The tree window must have a tree pane, since the handle found here is used without a
        // further test.
        for (WPaneHandle candidate : info->panes) {
            if (kx::InspectPane(candidate)->kind == kx::PaneKind::Tree) pane = candidate;
        }
        auto* tree = static_cast<TreeWindow*>(kx::InspectPane(pane)->data);
        // One reading of the rows is checked, recorded and given to the producer, so the input is
        // chosen from exactly the rows that were checked.
        const std::vector<kx::TreeRow> rows = kx::TreeRows(pane);
        CheckTree(tree, rows);
        outcome_.rows.push_back(RowsText(rows));
        return producer_.ForTree(rows);
    }

private:
    void Problem(const std::string& what) {
        outcome_.problems.push_back("step " + std::to_string(outcome_.steps) + ": " + what);
    }

    void CheckTree(TreeWindow* tree, const std::vector<kx::TreeRow>& shown) {
        const std::size_t held = CheckReachable(tree);
        const std::size_t blocks = kx::LiveBlocks().size();
        // Each node is one block and the window's record is one more: 5 nodes must mean 6 blocks.
        // A surplus is memory left over from an earlier operation.
        if (blocks != held + 1)
            Problem(std::to_string(blocks) + " toolkit blocks for a record and " + std::to_string(held) + " nodes");
        CheckRows(tree, shown);
        CheckMesh();
        // The model is compared only at the first step that sees an edit, not at later steps under
        // the same one. A null edit is passed over.
        if (modelChecks_ && tree->edit != nullptr && tree->edit != lastEdit_) {
            std::map<PolygonId, std::string> labels;
            for (const modeler::Polygon& polygon : host_.GetMesh().Polygons())
                labels.emplace(polygon.id, Label(labels.size()));
            const std::string shape = ShapeOf(tree, labels);
            const std::string model = ModelOf(host_.GetMesh());
            if (shape != model)
                Problem("the tree is \"" + shape + "\", the model of the build gives \"" + model + "\"");
        }
        // Set at every step, null included, so an edit that follows a step without one counts as
        // new even if it has the same address.
        lastEdit_ = tree->edit;
    }

    // Every node the pane can reach, once, each one the tree holds; answers how many it holds.
    std::size_t CheckReachable(TreeWindow* tree) {
        // Holds the addresses of the links inside the nodes, which is why the walk looks up
        // &node->everyLink and not the node. The link whose succ is null is the list's end, not a
        // node.
        std::unordered_set<const void*> held;
        for (ListNode* link = tree->everyNode.head; link->succ != nullptr; link = link->succ) held.insert(link);
        std::unordered_set<const void*> seen;
        std::function<void(OstrodNode*)> walk = [&](OstrodNode* parent) {
            const std::int32_t count = ItemChildCount(tree, parent);
            for (std::int32_t i = 0; i < count; ++i) {
                auto* node = static_cast<OstrodNode*>(ItemChildAt(tree, parent, i));
                if (node == nullptr) return Problem("a null child within the count");
                // Tested before anything in the node is read or its children are asked for, so a
                // stale pointer is reported and not followed.
                if (!held.contains(&node->everyLink)) return Problem("a node the tree does not hold");
                // Stopping here also keeps a ring among the nodes from recursing without end.
                if (!seen.insert(node).second) return Problem("a node reached twice");
                walk(node);
            }
        };
        walk(nullptr);
        // Nodes that are held but not reached are no problem in themselves, but they own blocks,
        // so the count takes them in.
        return held.size();
    }

    void CheckRows(TreeWindow* tree, const std::vector<kx::TreeRow>& shown) {
        std::vector<kx::TreeRow> now;
        ReadRows(tree, nullptr, 0, now);
        // Sizes are compared first, so the loop can index both lists with i; it stops at the first
        // row that differs.
        bool same = now.size() == shown.size();
        for (std::size_t i = 0; same && i < now.size(); ++i) {
            const kx::TreeRow& a = shown[i];
            const kx::TreeRow& b = now[i];
            same = a.item == b.item && a.depth == b.depth && a.open == b.open && a.childCount == b.childCount &&
                   a.text0 == b.text0 && a.text1 == b.text1;
        }
        if (!same) Problem("the pane shows\n" + RowsText(shown) + "the callbacks answer\n" + RowsText(now));
    }

    void CheckMesh() {
        for (const modeler::Polygon& polygon : host_.GetMesh().Polygons()) {
            for (PointId point : polygon.points) {
                if (host_.GetMesh().FindPoint(point) == nullptr)
                    Problem("polygon " + std::to_string(polygon.id) + " names a point the mesh does not have");
            }
        }
        // Reports only faults added since the last step, so each appears under the step where it
        // arose. CheckAfter lists them all once more at the end.
        if (host_.Faults().size() > faultsSeen_) {
            for (std::size_t i = faultsSeen_; i < host_.Faults().size(); ++i)
                Problem("host fault: " + host_.Faults()[i]);
            faultsSeen_ = host_.Faults().size();
        }
    }

    Producer& producer_;
    const modeler::Host& host_;
    SessionOutcome& outcome_;
    bool modelChecks_;
    // Only compared, never followed, so it may outlast the edit it points to.
    const MeshEdit* lastEdit_ = nullptr;
    std::size_t faultsSeen_ = 0;
};

// A text as the host's log quotes it, read back: \xHH a byte, \t \n \r \e their controls, any
// other escaped character itself.
std::string Unquoted(const std::string& quoted) {
    std::string text;
    // Skips the opening and closing quotes, which the text must have. Writing the bound as i + 1
    // keeps an empty string from wrapping the unsigned size.
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted[i] != '\\') {
            text += quoted[i];
        } else if (quoted[i + 1] == 'x') {
            // The two digits after the x are read as hexadecimal, so 41 gives the letter A. Adding
            // 3, and then the loop's own step, passes all four characters of the escape.
            text += static_cast<char>(std::strtol(quoted.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            const char named = quoted[++i];
            text += named == 't' ? '\t' : named == 'n' ? '\n' : named == 'r' ? '\r' : named == 'e' ? '\x1b' : named;
        }
    }
    return text;
}

// Each granted edit ended exactly once; the last text written to each tag is in the mesh.
void CheckLog(const std::vector<std::string>& log, const modeler::Mesh& mesh, std::vector<std::string>& problems) {
    std::map<int, int> ends;  // granted edit -> times ended
    std::map<std::pair<PolygonId, std::string>, std::string> written;
    for (const std::string& line : log) {
        std::istringstream words(line);
        std::string op;
        words >> op;
        if (op == "beginEdit") {
            // A line without this mark is an edit that was not granted, so no end is expected for
            // it. The 4 skips the mark itself: "-> #12" gives edit 12.
            const std::size_t granted = line.rfind("-> #");
            if (granted != std::string::npos) ends.emplace(std::atoi(line.c_str() + granted + 4), 0);
        } else if (op == "endEdit") {
            char hash = 0;
            int edit = 0;
            // The # is read as a character of its own so that the number after it can be read as
            // an integer.
            words >> hash >> edit;
            ++ends[edit];
        } else if (op == "setPolygonTag") {
            std::string edit, code;
            PolygonId polygon = 0;
            words >> edit >> polygon >> code;
            const std::size_t quote = line.find('"');
            // Assignment lets a later write to the same polygon and tag replace the earlier one,
            // so only the final text is looked for. A line without a quoted text is not recorded.
            if (quote != std::string::npos) written[{polygon, code}] = Unquoted(line.substr(quote));
        }
    }
    for (const auto& [edit, count] : ends) {
        if (count != 1)
            problems.push_back("edit #" + std::to_string(edit) + " ended " + std::to_string(count) + " times");
    }
    for (const auto& [key, text] : written) {
        const auto polygon = mesh.FindPolygon(key.first);
        // A polygon that is no longer in the mesh has no tag to compare.
        if (!polygon) continue;
        const auto tag = polygon->tags.find(TagMake(key.second[0], key.second[1], key.second[2], key.second[3]));
        if (tag == polygon->tags.end() || tag->second != text)
            problems.push_back("tag " + key.second + " of polygon " + std::to_string(key.first) + " written as \"" +
                               text + "\" is lost");
    }
}

// Needs the activation to be over but the toolkit not yet reset, because it reads the blocks,
// windows and checkpoints that are still there.
void CheckAfter(const modeler::Host& host, const std::vector<std::string>& log, SessionOutcome& outcome) {
    std::vector<std::string>& problems = outcome.problems;
    const auto after = [&](const std::string& what) { problems.push_back("after the command: " + what); };
    if (outcome.result != 0) after("the activation answered " + std::to_string(outcome.result));
    if (!kx::LiveBlocks().empty()) after(std::to_string(kx::LiveBlocks().size()) + " toolkit blocks left");
    if (!kx::Windows().empty()) after("a window left");
    if (kx::OpenCheckpoints() != 0) after("a checkpoint left open");
    if (host.OpenEdit() != 0) after("edit #" + std::to_string(host.OpenEdit()) + " left open");
    for (const std::string& fault : host.Faults()) after("host fault: " + fault);
    CheckLog(log, host.GetMesh(), problems);
    try {
        // Writes the mesh, reads it back and writes it again; the two texts must be equal. An
        // exception on the way becomes a problem of this session, so the caller still gets the
        // outcome and can name the seed.
        outcome.mesh = meshjson::FormatMesh(host.GetMesh());
        if (meshjson::FormatMesh(meshjson::ParseMesh(outcome.mesh, "result")) != outcome.mesh)
            after("the mesh does not read back the same");
    } catch (const std::exception& error) {
        after(std::string("the mesh cannot be written: ") + error.what());
    }
}

}  // namespace

SessionOutcome RunSession(modeler::Mesh mesh, Producer& producer, const SessionSetup& setup) {
    SessionOutcome outcome;
    // Declared before the host, whose log callback refers to it, so it is destroyed after the
    // host.
    std::vector<std::string> log;
    modeler::Host host(std::move(mesh));
    host.SetLog([&](const std::string& line) { log.push_back(line); });
    // The faults have to be in place before the activation, because the calls they count are made
    // during it.
    host.RefuseEdits(setup.faults.refuseEdits);
    host.NullPolygonAtCalls(setup.faults.nullPolygonCalls);
    host.FailCreatePointAtCalls(setup.faults.failedCreatePointCalls);
    SessionInput input(producer, host, outcome, setup.modelChecks);
    outcome.result = test_support::RunActivation(host, &input);
    // The toolkit's counters and the leftovers that CheckAfter reads are taken before the Reset
    // below, which readies the toolkit for the next session.
    outcome.failableCount = kx::FailableCount();
    outcome.failureRaised = kx::FailureRaised();
    for (std::size_t op = 0; op < modeler::kHostOpCount; ++op)
        outcome.hostCalls[op] = host.Count(static_cast<modeler::HostOp>(op));
    CheckAfter(host, log, outcome);
    kx::Reset();
    return outcome;
}

SessionOutcome RunRandomSession(Choices& choices, int maxSteps) {
    // Clears the toolkit first, so nothing from an earlier test is counted against this session.
    kx::Reset();
    modeler::Mesh mesh = RandomMesh(choices);
    RandomProducer inputs(choices, maxSteps);
    return RunSession(std::move(mesh), inputs);
}

// Unset, empty and "0" all mean a sampled run; any other value, even "false", asks for the full
// one.
bool FullRun() {
    const char* full = std::getenv("OSTROD_FULL");
    return full != nullptr && std::string(full) != "0" && full[0] != '\0';
}

// A seed given in the environment replaces the whole list, whichever kind of run it is; text that
// is not a number reads as seed 0. Otherwise seeds count up from 1, so a full run begins with the
// sampled seeds.
std::vector<std::uint64_t> Seeds(std::uint64_t sampled, std::uint64_t full) {
    if (const char* one = std::getenv("OSTROD_SEED")) return {std::strtoull(one, nullptr, 10)};
    std::vector<std::uint64_t> seeds;
    const std::uint64_t count = FullRun() ? full : sampled;
    for (std::uint64_t seed = 1; seed <= count; ++seed) seeds.push_back(seed);
    return seeds;
}

// Tests use this to drop expectations about totals over many seeds, which a single seed need not
// meet.
bool OneSeedAsked() { return std::getenv("OSTROD_SEED") != nullptr; }

// Picks places from 1 to count, always with the first and the last. The stride is rounded up:
// count 10 and limit 3 give stride 4, so 1, 5, 9, and then 10 is added, one more than the limit. A
// count of 0 gives no points. The limit must be above zero, as it is a divisor.
std::vector<long> SweepPoints(long count, long limit) {
    std::vector<long> points;
    const long stride = FullRun() || count <= limit ? 1 : (count + limit - 1) / limit;
    for (long k = 1; k <= count; k += stride) points.push_back(k);
    if (!points.empty() && points.back() != count) points.push_back(count);
    return points;
}

}  // namespace reliability
