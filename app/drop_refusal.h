// What the program says of the rows a change concerned: a row named so that it is told apart from
// others of its name; whether a drop did anything (a drop the window refused ends no edit) and why
// it was refused, where the rows show it (the drop target is the dragged row or lies below it) or
// the host does (the window has no edit to work through, or the host's answers to the drop's
// polygon queries show an Ostrod without a tip, a record the host did not give, or an attach that
// would move the new parent); and what a drop or a step did, in words.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "standins/kxtools3/driver.h"
#include "standins/modeler/host.h"

namespace app {

// A row as a message names it: its name in quotes, and its place when another row shows the same
// name ("Hips" (row 3)): rows of one joint share their name and their parent, so neither tells
// them apart. Rows are counted from 0 at the top, as scripts count them. `named` is how many rows
// show that name.
std::string RowLabel(const std::string& name, int row, int named);
// The same for the row of that pane as it shows now.
std::string RowLabel(WPaneHandle pane, int row);

// A drop as it was made: the rows it concerned, as the pane showed them then.
struct DropBefore {
    struct Row {
        const void* item = nullptr;
        std::string name;
        int depth = 0;
    };
    kx::Input drop;  // DragOnto or DragTop
    Row dragged;
    Row target;                // DragOnto: the row dropped onto, when the pane showed it
    bool targetBelow = false;  // it lies below the dragged row
    int editsEnded = 0;
    int polygonQueries = 0;  // the host's count of queryPolygon calls when the drop was made
};
// Nullopt for a drop of a row the pane does not show.
std::optional<DropBefore> DropOf(WPaneHandle pane, const kx::Input& drop, int editsEnded, int polygonQueries);

// What the host answered the polygon queries of the drop, in order, from the first: the plug-in
// asks for the dragged Ostrod's polygon, then for a drop onto another the new parent's, then those
// of the Ostrods below the dragged one. Empty when the first is no longer kept.
using DropAnswers = std::vector<modeler::PolygonAnswer>;

// How a message names a row the drop concerned, asked only for a message that names it.
using DropRowLabel = std::function<std::string(const DropBefore::Row& row)>;

// The message for a drop that was refused, nullopt for one that moved, reordered or changed
// something. A top-level row dropped at the top level only reorders, and is never refused; any
// other drop that ended no edit was refused, and left the rows as they were.
std::optional<std::string> RefusedDrop(const DropBefore& before, int editsEnded, bool editOpen,
                                       const DropAnswers& answers, const DropRowLabel& label);

// The label of the row of that item as the pane shows it now; its name alone where no row does.
std::string LabelNow(WPaneHandle pane, const DropBefore::Row& row);

// A top-level row dropped at the top level, in words, by the rows as they show after it.
std::string Reordered(WPaneHandle pane, const DropBefore& before);

// What a drop and a step did to the rows, by labels of rows as they show now: a move under another
// row (an empty parent: to the top level), a rename, a weight map set.
std::string MovedUnder(const std::string& moved, const std::string& parent);  // what a drop did
std::string MovedTo(const std::string& moved, const std::string& parent);     // what a step did
std::string Renamed(const std::string& from, const std::string& to);
std::string WeightMapSet(const std::string& row, const std::string& weightMap);

}  // namespace app
