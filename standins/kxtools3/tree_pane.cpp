// The tree pane. It holds no tree of its own: it knows its rows only by asking the item callbacks,
// and keeps what it read last (pane_tree.h), every row, those under closed rows too, so that rows
// open and close without a read. Input for a row is resolved against what it keeps.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "standins/kxtools3/model.h"

namespace kx::detail {
namespace {

// A tree that answers forever (a cycle, a count that never ends) is cut off here. Depth has no
// limit: the reader keeps its way down in a list of its own, not on the call stack.
constexpr std::size_t kMostRows = 100000;
constexpr std::int32_t kMostColumns = 64;

void Read(PaneTree& tree, void* data, const TreePaneCallbacks& callbacks) {
    if (tree.Read(data, callbacks, kMostRows))
        std::fprintf(stderr, "kxtools3: the tree pane stopped reading its rows: more than 100000 rows\n");
}

Column& ColumnOf(WPaneHandle pane, std::int32_t column, const char* operation) {
    WPaneRecord& record = PaneOf(pane, operation);
    if (column < 0 || column >= static_cast<std::int32_t>(record.columns.size()))
        Fatal("%s: column %d of a pane with %d columns", operation, column, static_cast<int>(record.columns.size()));
    return record.columns[static_cast<std::size_t>(column)];
}

WPaneRecord& TreePaneRecord(WPaneHandle pane, const char* operation) {
    WPaneRecord& record = PaneOf(pane, operation);
    if (record.kind != PaneKind::Tree) Fatal("%s: %p is not a tree pane", operation, static_cast<void*>(pane));
    return record;
}

}  // namespace

void ReadRows(WPaneRecord& pane) {
    // A callback that asks for an update while the pane is reading gets the read in progress.
    if (pane.kind != PaneKind::Tree || pane.callbacks == nullptr || pane.reading) return;
    pane.reading = true;
    // Read beside the tree kept, which stays as it is until the read is whole.
    Read(pane.spare, pane.data, *pane.callbacks);
    std::swap(pane.tree, pane.spare);
    ++pane.reads;
    pane.reading = false;
}

TreeRow RowOf(const PaneTree& tree, std::int32_t index) {
    const PaneTree::Item& item = tree.At(index);
    return TreeRow{item.item, item.depth, item.open ? 1 : 0, item.childCount, item.text0, item.text1};
}

std::vector<TreeRow> ReadEveryRow(const WPaneRecord& pane) {
    if (pane.kind != PaneKind::Tree || pane.callbacks == nullptr) return {};
    PaneTree tree;
    Read(tree, pane.data, *pane.callbacks);
    std::vector<TreeRow> rows;
    rows.reserve(static_cast<std::size_t>(tree.Size()));
    for (std::int32_t index = 0; index < tree.Size(); ++index) rows.push_back(RowOf(tree, index));
    return rows;
}

void ReadWindowRows(WObjRecord& window) {
    // A read may run plug-in code: walk a copy, and skip panes that went meanwhile.
    const std::vector<WPaneRecord*> panes = window.panes;
    for (WPaneRecord* pane : panes)
        if (std::find(window.panes.begin(), window.panes.end(), pane) != window.panes.end()) ReadRows(*pane);
}

}  // namespace kx::detail

namespace kx {
namespace {

using detail::PaneTree;

// What the pane keeps of its tree; null for a handle that is no tree pane.
const PaneTree* KeptTree(WPaneHandle pane) {
    const WPaneRecord* record = detail::FindPane(pane);
    return record != nullptr && record->kind == PaneKind::Tree ? &record->tree : nullptr;
}

char LowerCase(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Whether the text holds the wanted one, letters in either case; `wanted` is in lower case.
bool Holds(const std::string& text, const std::string& wanted) {
    return std::search(text.begin(), text.end(), wanted.begin(), wanted.end(),
                       [](char a, char b) { return LowerCase(a) == b; }) != text.end();
}

}  // namespace

std::vector<TreeRow> EveryTreeRow(WPaneHandle pane) {
    const WPaneRecord* record = detail::FindPane(pane);
    return record != nullptr ? detail::ReadEveryRow(*record) : std::vector<TreeRow>{};
}

int ShownRowCount(WPaneHandle pane) {
    const PaneTree* tree = KeptTree(pane);
    return tree != nullptr ? tree->ShownCount() : 0;
}

std::vector<TreeRow> ShownRows(WPaneHandle pane, int first, int count) {
    const PaneTree* tree = KeptTree(pane);
    std::vector<TreeRow> rows;
    if (tree == nullptr) return rows;
    for (std::int32_t index = tree->ItemOfRow(first); index != PaneTree::kNone && count-- > 0;
         index = tree->NextShown(index))
        rows.push_back(detail::RowOf(*tree, index));
    return rows;
}

int ShownParent(WPaneHandle pane, int row) {
    const PaneTree* tree = KeptTree(pane);
    const std::int32_t index = tree != nullptr ? tree->ItemOfRow(row) : PaneTree::kNone;
    if (index == PaneTree::kNone || tree->At(index).parent == PaneTree::kNone) return -1;
    return tree->RowOfItem(tree->At(index).parent);
}

int TopLevelPlace(WPaneHandle pane, int row) {
    const PaneTree* tree = KeptTree(pane);
    const std::int32_t index = tree != nullptr ? tree->ItemOfRow(row) : PaneTree::kNone;
    return index != PaneTree::kNone ? tree->TopLevelPlace(index) : -1;
}

int ShownRowOfItem(WPaneHandle pane, const void* item) {
    const PaneTree* tree = KeptTree(pane);
    const std::int32_t index = tree != nullptr ? tree->IndexOfItem(item) : PaneTree::kNone;
    return index != PaneTree::kNone ? tree->RowOfItem(index) : -1;
}

int EveryRowOfShown(WPaneHandle pane, int row) {
    const PaneTree* tree = KeptTree(pane);
    return tree != nullptr ? tree->ItemOfRow(row) : -1;
}

int ShownRowOfEvery(WPaneHandle pane, int every) {
    const PaneTree* tree = KeptTree(pane);
    return tree != nullptr ? tree->RowOfItem(every) : -1;
}

int FindEveryRow(WPaneHandle pane, int every, const std::string& text) {
    const PaneTree* tree = KeptTree(pane);
    const std::int32_t count = tree != nullptr ? tree->Size() : 0;
    if (count == 0 || text.empty()) return -1;
    std::string wanted = text;
    for (char& c : wanted) c = LowerCase(c);
    for (std::int32_t step = 1; step <= count; ++step) {
        const std::int32_t index = ((every + step) % count + count) % count;
        if (Holds(tree->At(index).text0, wanted)) return index;
    }
    return -1;
}

bool ShownRowUnder(WPaneHandle pane, int row, int above) {
    const PaneTree* tree = KeptTree(pane);
    if (tree == nullptr) return false;
    const std::int32_t index = tree->ItemOfRow(row);
    const std::int32_t over = tree->ItemOfRow(above);
    // An item's descendants are the items after it, up to its end.
    return index != PaneTree::kNone && over != PaneTree::kNone && index > over && index < tree->At(over).end;
}

int NextSiblingRow(WPaneHandle pane, int row) {
    const PaneTree* tree = KeptTree(pane);
    const std::int32_t index = tree != nullptr ? tree->ItemOfRow(row) : PaneTree::kNone;
    if (index == PaneTree::kNone || tree->IsLast(index)) return -1;
    return tree->RowOfItem(tree->At(index).end);
}

std::vector<std::string> ShownRowPath(WPaneHandle pane, int row) {
    const PaneTree* tree = KeptTree(pane);
    std::vector<std::string> path;
    if (tree == nullptr) return path;
    for (std::int32_t index = tree->ItemOfRow(row); index != PaneTree::kNone; index = tree->At(index).parent)
        path.push_back(tree->At(index).text0);
    std::reverse(path.begin(), path.end());
    return path;
}

int ShownRowsNamed(WPaneHandle pane, const std::string& text) {
    const PaneTree* tree = KeptTree(pane);
    int named = 0;
    if (tree == nullptr) return named;
    for (std::int32_t index = tree->ItemOfRow(0); index != PaneTree::kNone; index = tree->NextShown(index))
        if (tree->At(index).text0 == text) ++named;
    return named;
}

// Positive widths are taken as they are; what is left of the pane's width is shared among the
// others by their negative widths (an unset width counts as a share of one).
std::vector<int> ColumnWidths(WPaneHandle pane) {
    const WPaneRecord* record = detail::FindPane(pane);
    if (record == nullptr) return {};
    const std::vector<detail::Column>& columns = record->columns;
    int fixed = 0;
    int shares = 0;
    for (const detail::Column& column : columns) {
        if (column.width > 0) fixed += column.width;
        else shares += std::max(1, -column.width);
    }
    const int left = std::max(0, record->rect.width - fixed);
    std::vector<int> widths;
    int shared = 0;
    int sharesSeen = 0;
    for (const detail::Column& column : columns) {
        if (column.width > 0) {
            widths.push_back(column.width);
            continue;
        }
        sharesSeen += std::max(1, -column.width);
        const int upTo = left * sharesSeen / shares;  // cumulative, so the shares add up exactly
        widths.push_back(upTo - shared);
        shared = upTo;
    }
    return widths;
}

}  // namespace kx

using kx::detail::TreePaneRecord;

void HOST_CALL TreePaneNumColSet(WPaneHandle pane, std::int32_t columns) {
    if (columns < 0 || columns > kx::detail::kMostColumns)
        kx::detail::Fatal("TreePaneNumColSet: %d is not a number of columns", columns);
    TreePaneRecord(pane, "TreePaneNumColSet").columns.resize(static_cast<std::size_t>(columns));
}

void HOST_CALL TreePaneColumnSet(WPaneHandle pane, std::int32_t column, const char* title, std::int32_t a,
                                 std::int32_t b) {
    kx::detail::Column& record = kx::detail::ColumnOf(pane, column, "TreePaneColumnSet");
    record.title = title != nullptr ? title : "";
    record.a = a;
    record.b = b;
}

void HOST_CALL TreePaneColWidthSet(WPaneHandle pane, std::int32_t column, std::int32_t width) {
    kx::detail::ColumnOf(pane, column, "TreePaneColWidthSet").width = width;
}

void HOST_CALL TreePaneSelectType(WPaneHandle pane, std::int32_t type) {
    TreePaneRecord(pane, "TreePaneSelectType").selectType = type;
}

void HOST_CALL TreePaneScrollerSet(WPaneHandle pane, ICompHandle scroller) {
    WPaneRecord& record = TreePaneRecord(pane, "TreePaneScrollerSet");
    record.scroller = scroller != nullptr ? &kx::detail::CompOf(scroller, "TreePaneScrollerSet") : nullptr;
}

void HOST_CALL TreePaneTopItemSet(WPaneHandle pane, std::int32_t row) {
    TreePaneRecord(pane, "TreePaneTopItemSet").topRow = row;
}

void HOST_CALL TreePaneUpdate(WPaneHandle pane) { kx::detail::ReadRows(TreePaneRecord(pane, "TreePaneUpdate")); }
