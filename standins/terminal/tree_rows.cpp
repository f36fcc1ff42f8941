#include "standins/terminal/tree_rows.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace term {
namespace {

int RowCount(const TreeScreen& screen) { return static_cast<int>(screen.rows.size()); }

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

std::string Lower(std::string text) {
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
            path.push_back(rows[static_cast<std::size_t>(above)].text0);
        }
    std::reverse(path.begin(), path.end());  // found from the row up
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
        anchor.wanted = {where, PathOf(screen.rows, input.row)};
        anchor.row = input.row;
        return anchor;
    }
    anchor.wanted = {PathOf(screen.rows, selection.row)};
    anchor.inPlace = true;
    return anchor;
}

void Reselect(TreeSelection& selection, const TreeScreen& screen, const SelectionAnchor& anchor) {
    const RowTree tree = TreeOf(screen.rows);
    for (const RowPath& path : anchor.wanted)
        if (const std::optional<int> row = Find(tree, AlongThePath(screen.rows, tree, path), path.size(), anchor.row)) {
            selection.row = *row;
            return;
        }
    const int rows = RowCount(screen);
    if (!anchor.wanted.empty()) {
        const RowPath& first = anchor.wanted.front();
        const std::vector<bool> along = AlongThePath(screen.rows, tree, first);
        if (anchor.inPlace && anchor.row < rows) {
            // The same row renamed: its parent is the one the first path names.
            const int parent = tree.parent[static_cast<std::size_t>(anchor.row)];
            const bool sameParent = parent < 0 ? first.size() <= 1
                                               : along[static_cast<std::size_t>(parent)] &&
                                                     tree.names[static_cast<std::size_t>(parent)] + 1 == first.size();
            if (sameParent) {
                selection.row = anchor.row;
                return;
            }
        }
        if (const std::optional<int> row = FindAncestor(tree, along, first.size(), anchor.row)) {
            selection.row = *row;
            return;
        }
    }
    selection.row = std::clamp(anchor.row, 0, std::max(0, rows - 1));
}

std::optional<int> NextRowNamed(const std::vector<kx::TreeRow>& rows, int from, const std::string& text) {
    const int count = static_cast<int>(rows.size());
    if (count == 0 || text.empty()) return std::nullopt;
    const std::string wanted = Lower(text);
    for (int step = 1; step <= count; ++step) {
        const int row = ((from + step) % count + count) % count;
        if (Lower(rows[static_cast<std::size_t>(row)].text0).find(wanted) != std::string::npos) return row;
    }
    return std::nullopt;
}

}  // namespace term
