/*
 * Keeps the selection on the same node while the rows change around it, and finds rows by name. A
 * node is known by its path, the names from the top level down to it. AnchorFor must run on the
 * rows as they are before an input, and Reselect on the rows after it, because row numbers may
 * shift in between.
 */
#include "platform/terminal/tree_rows.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace term {
namespace {

int RowCount(const TreeScreen& screen) { return static_cast<int>(screen.rows.size()); }

// Every row's path, in one walk down the rows.
std::vector<RowPath> AllPaths(const std::vector<kx::TreeRow>& rows) {
    std::vector<RowPath> paths;
    paths.reserve(rows.size());
    RowPath path;
    for (const kx::TreeRow& row : rows) {
        // Cutting the path to the row's depth drops the names left by the row before: after a/b/c,
        // a row d at depth 1 keeps only a and becomes a/d. This needs the rows in depth-first
        // order.
        path.resize(static_cast<std::size_t>(std::max(0, row.depth)));
        path.push_back(row.text0);
        paths.push_back(path);
    }
    return paths;
}

RowPath Parent(RowPath path) {
    if (!path.empty()) path.pop_back();
    return path;
}

// The row with that path nearest to `near`: names need not be unique.
std::optional<int> Find(const std::vector<RowPath>& paths, const RowPath& path, int near) {
    // The comparison is strict, so of two equally near rows the upper one wins: with matches at 3
    // and 7 and near 5, row 3 is kept.
    std::optional<int> found;
    for (int row = 0; row < static_cast<int>(paths.size()); ++row)
        if (paths[static_cast<std::size_t>(row)] == path && (!found || std::abs(row - near) < std::abs(*found - near)))
            found = row;
    return found;
}

std::string Lower(std::string text) {
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // hold.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

RowPath PathOf(const std::vector<kx::TreeRow>& rows, int row) {
    if (row < 0 || row >= static_cast<int>(rows.size())) return {};
    RowPath path{rows[static_cast<std::size_t>(row)].text0};
    int depth = rows[static_cast<std::size_t>(row)].depth;
    for (int above = row - 1; above >= 0 && depth > 0; --above)
        if (rows[static_cast<std::size_t>(above)].depth < depth) {
            depth = rows[static_cast<std::size_t>(above)].depth;
            path.insert(path.begin(), rows[static_cast<std::size_t>(above)].text0);
        }
    return path;
}

SelectionAnchor AnchorFor(const kx::Input& input, const TreeScreen& screen, const TreeSelection& selection) {
    SelectionAnchor anchor;
    anchor.row = selection.row;
    const int rows = RowCount(screen);
    const bool drop = input.kind == kx::Input::Kind::DragOnto || input.kind == kx::Input::Kind::DragTop;
    if (drop && input.row >= 0 && input.row < rows) {
        const std::string& name = screen.rows[static_cast<std::size_t>(input.row)].text0;
        RowPath where = input.kind == kx::Input::Kind::DragTop ? RowPath{} : PathOf(screen.rows, input.target);
        where.push_back(name);
        // The new place comes first; the old one serves when the drop changed nothing.
        anchor.wanted = {where, PathOf(screen.rows, input.row)};
        anchor.row = input.row;
        return anchor;
    }
    anchor.wanted = {PathOf(screen.rows, selection.row)};
    anchor.inPlace = true;
    return anchor;
}

void Reselect(TreeSelection& selection, const TreeScreen& screen, const SelectionAnchor& anchor) {
    const std::vector<RowPath> paths = AllPaths(screen.rows);
    for (const RowPath& path : anchor.wanted)
        if (const std::optional<int> row = Find(paths, path, anchor.row)) {
            selection.row = *row;
            return;
        }
    const int rows = RowCount(screen);
    // The path is gone but the place still has the same parent: the row was renamed, or a sibling
    // moved up when it was removed.
    if (anchor.inPlace && !anchor.wanted.empty() && anchor.row < rows &&
        Parent(paths[static_cast<std::size_t>(anchor.row)]) == Parent(anchor.wanted.front())) {
        selection.row = anchor.row;
        return;
    }
    // Otherwise the nearest ancestor still shown is taken: for a/b/c first a/b, then a.
    if (!anchor.wanted.empty())
        for (RowPath path = Parent(anchor.wanted.front()); !path.empty(); path = Parent(path))
            if (const std::optional<int> row = Find(paths, path, anchor.row)) {
                selection.row = *row;
                return;
            }
    selection.row = std::clamp(anchor.row, 0, std::max(0, rows - 1));
}

std::optional<int> NextRowNamed(const std::vector<kx::TreeRow>& rows, int from, const std::string& text) {
    const int count = static_cast<int>(rows.size());
    if (count == 0 || text.empty()) return std::nullopt;
    const std::string wanted = Lower(text);
    for (int step = 1; step <= count; ++step) {
        // Wraps past the end, and adding count keeps a negative from in range: with 5 rows, from 4
        // goes on to row 0. The last step comes back to from itself, so a sole match there is
        // still found.
        const int row = ((from + step) % count + count) % count;
        if (Lower(rows[static_cast<std::size_t>(row)].text0).find(wanted) != std::string::npos) return row;
    }
    return std::nullopt;
}

}  // namespace term
