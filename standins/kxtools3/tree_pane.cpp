// The tree pane. It holds no tree of its own: it knows its rows only by asking the item callbacks,
// and keeps what it read last as a snapshot of the visible rows. Input for a row is resolved
// against that snapshot.
#include <algorithm>
#include <cstdio>

#include "standins/kxtools3/model.h"

namespace kx::detail {
namespace {

// A tree that answers forever (a cycle, a count that never ends) is cut off here. Depth has no
// limit: the reader keeps its way down in a list of its own, not on the call stack.
constexpr std::size_t kMostRows = 100000;
constexpr std::int32_t kMostColumns = 64;

// Reads into a vector of rows kept from an earlier read, overwriting them in place, so that a
// read of an unchanged tree allocates nothing.
class RowReader {
public:
    // `everyRow`: the children of closed rows are read too, as if every row were open.
    RowReader(void* data, const TreePaneCallbacks& callbacks, std::vector<TreeRow>& rows,
              std::vector<ListBeingRead>& way, bool everyRow = false)
        : data_(data), callbacks_(callbacks), rows_(rows), way_(way), everyRow_(everyRow) {}

    void ReadAll() {
        way_.clear();
        if (callbacks_.itemChildCount != nullptr)
            way_.push_back({nullptr, callbacks_.itemChildCount(data_, nullptr), 0, 0});
        while (!way_.empty()) {
            ListBeingRead& list = way_.back();
            void* item = list.next < list.count && callbacks_.itemChildAt != nullptr
                             ? callbacks_.itemChildAt(data_, list.parent, list.next++)
                             : nullptr;
            if (item == nullptr) {
                way_.pop_back();
                continue;
            }
            if (count_ >= kMostRows) {
                Stop("more than 100000 rows");
                break;
            }
            const int depth = list.depth;
            TreeRow& row = NextRow();
            ReadRow(row, item, depth);
            if ((row.open != 0 || everyRow_) && row.childCount > 0)
                way_.push_back({item, row.childCount, 0, depth + 1});
        }
        rows_.resize(count_);
    }

private:
    TreeRow& NextRow() {
        if (count_ == rows_.size()) rows_.emplace_back();
        return rows_[count_++];
    }

    // The row's texts are copied at once: the caller's text buffer is rewritten by the next call.
    void ReadRow(TreeRow& row, void* item, int depth) {
        row.item = item;
        row.depth = depth;
        row.text0.assign(Text(item, 0));
        row.text1.assign(Text(item, 1));
        row.open = callbacks_.itemIsOpen != nullptr && callbacks_.itemIsOpen(data_, item) != 0 ? 1 : 0;
        row.childCount = callbacks_.itemChildCount != nullptr ? callbacks_.itemChildCount(data_, item) : 0;
    }

    const char* Text(void* item, std::int32_t column) {
        const char* text = callbacks_.itemText != nullptr ? callbacks_.itemText(data_, item, column) : nullptr;
        return text != nullptr ? text : "";
    }

    void Stop(const char* why) { std::fprintf(stderr, "kxtools3: the tree pane stopped reading its rows: %s\n", why); }

    void* data_;
    const TreePaneCallbacks& callbacks_;
    std::vector<TreeRow>& rows_;
    std::vector<ListBeingRead>& way_;
    bool everyRow_;
    std::size_t count_ = 0;
};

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
    // Read beside the rows shown, which stay as they are until the read is whole.
    RowReader(pane.data, *pane.callbacks, pane.spareRows, pane.way).ReadAll();
    pane.rows.swap(pane.spareRows);
    pane.reading = false;
}

std::vector<TreeRow> ReadEveryRow(const WPaneRecord& pane) {
    if (pane.kind != PaneKind::Tree || pane.callbacks == nullptr) return {};
    std::vector<TreeRow> rows;
    std::vector<ListBeingRead> way;
    RowReader(pane.data, *pane.callbacks, rows, way, true).ReadAll();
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

std::vector<TreeRow> EveryTreeRow(WPaneHandle pane) {
    const auto& panes = detail::Objects().panes;
    const auto found = std::find_if(panes.begin(), panes.end(), [&](const auto& p) { return p.get() == pane; });
    if (found == panes.end()) return {};
    return detail::ReadEveryRow(**found);
}

// Positive widths are taken as they are; what is left of the pane's width is shared among the
// others by their negative widths (an unset width counts as a share of one).
std::vector<int> ColumnWidths(WPaneHandle pane) {
    const auto& panes = detail::Objects().panes;
    const auto found = std::find_if(panes.begin(), panes.end(), [&](const auto& p) { return p.get() == pane; });
    if (found == panes.end()) return {};
    const std::vector<detail::Column>& columns = (*found)->columns;
    int fixed = 0;
    int shares = 0;
    for (const detail::Column& column : columns) {
        if (column.width > 0) fixed += column.width;
        else shares += std::max(1, -column.width);
    }
    const int left = std::max(0, (*found)->rect.width - fixed);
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
