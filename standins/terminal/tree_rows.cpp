#include "standins/terminal/tree_rows.h"

#include <algorithm>
#include <cstdlib>

namespace term {
namespace {

// Each row's parent row, the nearest row above it nearer the top level (-1 for none), and how
// many names its path has, in one walk down the rows. Paths are matched through these: a deep
// tree's rows would hold as many names as the depth, each.
struct RowTree {
    std::vector<int> parent;
    std::vector<std::size_t> names;
};

RowTree TreeOf(const std::vector<kx::TreeRow>& rows) {
    RowTree tree{std::vector<int>(rows.size(), -1), std::vector<std::size_t>(rows.size(), 1)};
    std::vector<int> above;  // the rows a row may hang from, the top level's first
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const int depth = rows[static_cast<std::size_t>(row)].depth;
        while (!above.empty() && rows[static_cast<std::size_t>(above.back())].depth >= depth) above.pop_back();
        if (!above.empty() && depth > 0) {
            tree.parent[static_cast<std::size_t>(row)] = above.back();
            tree.names[static_cast<std::size_t>(row)] = tree.names[static_cast<std::size_t>(above.back())] + 1;
        }
        above.push_back(row);
    }
    return tree;
}

// For each row, whether its path is the start of `path` (the whole of it included); a parent
// comes before its children, so one walk down the rows tells.
std::vector<bool> AlongThePath(const std::vector<kx::TreeRow>& rows, const RowTree& tree, const RowPath& path) {
    std::vector<bool> along(rows.size(), false);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const std::size_t names = tree.names[row];
        const int parent = tree.parent[row];
        along[row] = names <= path.size() && rows[row].text0 == path[names - 1] &&
                     (parent < 0 || along[static_cast<std::size_t>(parent)]);
    }
    return along;
}

// The row whose path is the start of `path` with that many names, nearest to `near`: names need
// not be unique.
std::optional<int> Find(const RowTree& tree, const std::vector<bool>& along, std::size_t names, int near) {
    std::optional<int> found;
    for (int row = 0; row < static_cast<int>(along.size()); ++row)
        if (along[static_cast<std::size_t>(row)] && tree.names[static_cast<std::size_t>(row)] == names &&
            (!found || std::abs(row - near) < std::abs(*found - near)))
            found = row;
    return found;
}

// The nearest of the rows that are the path's nearest shown ancestor.
std::optional<int> FindAncestor(const RowTree& tree, const std::vector<bool>& along, std::size_t names, int near) {
    std::optional<int> found;
    for (int row = 0; row < static_cast<int>(along.size()); ++row) {
        const std::size_t rowNames = tree.names[static_cast<std::size_t>(row)];
        if (!along[static_cast<std::size_t>(row)] || rowNames >= names) continue;
        const std::size_t foundNames = found ? tree.names[static_cast<std::size_t>(*found)] : 0;
        if (rowNames > foundNames || (rowNames == foundNames && std::abs(row - near) < std::abs(*found - near)))
            found = row;
    }
    return found;
}

}  // namespace

RowPath PathOf(const std::vector<kx::TreeRow>& rows, int row) {
    if (row < 0 || row >= static_cast<int>(rows.size())) return {};
    RowPath path{rows[static_cast<std::size_t>(row)].text0};
    int depth = rows[static_cast<std::size_t>(row)].depth;
    for (int above = row - 1; above >= 0 && depth > 0; --above)
        if (rows[static_cast<std::size_t>(above)].depth < depth) {
            depth = rows[static_cast<std::size_t>(above)].depth;
            path.push_back(rows[static_cast<std::size_t>(above)].text0);
        }
    std::reverse(path.begin(), path.end());  // found from the row up
    return path;
}

RowPath RowList::PathTo(int row) const { return PathOf(Rows(0, Count()), row); }

SelectionAnchor AnchorFor(const kx::Input& input, const TreeScreen& screen, const TreeSelection& selection) {
    using Kind = kx::Input::Kind;
    SelectionAnchor anchor;
    anchor.row = selection.row;
    const bool drop = input.kind == Kind::DragOnto || input.kind == Kind::DragTop;
    const int row = drop ? input.row : selection.row;
    if (row < 0 || row >= screen.RowCount()) return anchor;
    const kx::TreeRow shown = screen.Row(row);
    switch (input.kind) {
        case Kind::Click:
            anchor.way = SelectionAnchor::Way::Place;
            anchor.name = shown.text0;
            anchor.depth = shown.depth;
            anchor.every = screen.rows->EveryPlace(row);
            anchor.path = screen.rows->PathTo(row);
            return anchor;
        case Kind::Undo:
        case Kind::Redo: return anchor;
        default:
            anchor.way = SelectionAnchor::Way::Item;
            anchor.row = row;
            anchor.item = shown.item;
            anchor.name = shown.text0;
            anchor.renamed = input.kind == Kind::DoubleClick;
            return anchor;
    }
}

namespace {

// The row on the anchor's path, else its nearest shown ancestor: every row is read for it.
std::optional<int> RowOnThePath(const TreeScreen& screen, const SelectionAnchor& anchor) {
    if (anchor.path.empty()) return std::nullopt;
    const std::vector<kx::TreeRow> rows = screen.rows->Rows(0, screen.RowCount());
    const RowTree tree = TreeOf(rows);
    const std::vector<bool> along = AlongThePath(rows, tree, anchor.path);
    if (const std::optional<int> row = Find(tree, along, anchor.path.size(), anchor.row)) return row;
    return FindAncestor(tree, along, anchor.path.size(), anchor.row);
}

}  // namespace

void Reselect(TreeSelection& selection, const TreeScreen& screen, const SelectionAnchor& anchor) {
    const int rows = screen.RowCount();
    const auto stay = [&] { selection.row = std::clamp(anchor.row, 0, std::max(0, rows - 1)); };
    if (rows == 0) return stay();
    switch (anchor.way) {
        case SelectionAnchor::Way::Item: {
            const int row = screen.rows->RowOfItem(anchor.item);
            if (row >= 0 && (anchor.renamed || screen.Row(row).text0 == anchor.name)) {
                selection.row = row;
                return;
            }
            return stay();
        }
        case SelectionAnchor::Way::Place: {
            const int row = screen.rows->RowOfEveryPlace(anchor.every);
            const kx::TreeRow there = screen.Row(row);
            if (row >= 0 && there.text0 == anchor.name && there.depth == anchor.depth) {
                selection.row = row;
                return;
            }
            if (const std::optional<int> found = RowOnThePath(screen, anchor)) {
                selection.row = *found;
                return;
            }
            return stay();
        }
        case SelectionAnchor::Way::Stay: return stay();
    }
}

}  // namespace term
