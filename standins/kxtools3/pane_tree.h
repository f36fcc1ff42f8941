// What a tree pane knows of its tree between reads: every item it read, those under closed rows
// too, in the order the rows show when every row is open (each item followed by its descendants),
// with the texts and answers the item callbacks gave.
//
// Which rows show follows from the open items. Each list of siblings keeps a sum tree over what the
// rows shown below each of its members hold (how many rows, how deep the deepest, how wide their
// texts), so that opening or closing one row costs the depth of the row times the logarithm of its
// lists' lengths, and so does finding the row at a place, or the place of a row: nothing walks the
// rows that show, only those drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/abi/kxtools3.h"

namespace kx::detail {

// What the rows shown of a subtree hold.
struct ShownSpan {
    std::int32_t rows = 0;
    std::int32_t deepest = 0;  // the depth of its deepest row
    std::int32_t needs0 = 0;   // the cells its widest column-0 text needs, the row's indent included
    std::int32_t needs1 = 0;   // the cells its widest column-1 text needs
};

// The cells a row's indent takes before its name with every level two cells wide: the guides, the
// connector, the marker and the space after it.
inline int WidePrefixCells(int depth) { return 2 * (depth < 0 ? 0 : depth) + 2; }

class PaneTree {
public:
    static constexpr std::int32_t kNone = -1;

    struct Item {
        void* item = nullptr;
        std::int32_t parent = kNone;
        std::int32_t depth = 0;
        std::int32_t childCount = 0;  // what itemChildCount answered
        std::int32_t children = 0;    // how many were read: the items after this one, each after the
                                      // one before's descendants
        std::int32_t end = 0;         // one past its last descendant
        std::int32_t place = 0;       // among its parent's children read
        bool open = false;            // what itemIsOpen answered
        std::string text0;
        std::string text1;
        std::int32_t cells0 = 0;  // the cells its texts take, drawn
        std::int32_t cells1 = 0;
    };

    // Reads every item through the callbacks, each list in increasing index order and each item's
    // column 0 before its column 1; a read stops at `most` items. Overwrites what was kept, reusing
    // its room. Answers whether it stopped before the end.
    bool Read(void* data, const TreePaneCallbacks& callbacks, std::size_t most);
    void Clear();

    std::int32_t Size() const { return static_cast<std::int32_t>(items_.size()); }
    const Item& At(std::int32_t index) const { return items_[static_cast<std::size_t>(index)]; }
    bool IsLast(std::int32_t index) const;  // of its list

    // The rows that show, and what they hold.
    ShownSpan Shown() const;
    std::int32_t ShownCount() const { return Shown().rows; }
    // The item of the shown row at that place, kNone past the last.
    std::int32_t ItemOfRow(std::int32_t row) const;
    // The place of the item's row, kNone when a closed row hides it.
    std::int32_t RowOfItem(std::int32_t index) const;
    // The item of the next shown row, kNone after the last; `index` shows.
    std::int32_t NextShown(std::int32_t index) const;
    // The place among the top-level rows of the top-level item the item is or lies under.
    std::int32_t TopLevelPlace(std::int32_t index) const;
    // The first item whose pane item this is, kNone for none.
    std::int32_t IndexOfItem(const void* item) const;

    // The item opened or closed, as itemIsOpen now answers; the counts follow.
    void SetOpen(std::int32_t index, bool open);
    // Every item from `first` to before `end` (a whole branch) given the open state of `open`,
    // one for each; the counts follow.
    void SetOpenRange(std::int32_t first, std::int32_t end, const std::vector<bool>& open);

private:
    // A list of siblings: the children of an item, or the top level (list 0). Its sum tree has room
    // for a power of two of members, the members' spans at its leaves.
    struct List {
        std::int32_t base = 0;       // where its sum tree starts in sums_
        std::int32_t room = 0;       // leaves
        std::int32_t membersAt = 0;  // where its members are listed in members_, by place
        std::int32_t members = 0;
    };
    std::int32_t ListOf(std::int32_t index) const { return index + 1; }  // the list of its children
    std::int32_t ListHolding(std::int32_t index) const { return At(index).parent + 1; }
    ShownSpan& Leaf(std::int32_t list, std::int32_t place);
    ShownSpan Total(std::int32_t list) const;
    ShownSpan SpanOf(std::int32_t index) const;         // the rows shown of the item's subtree, itself first
    void BuildList(std::int32_t list);                  // its sums from its members' spans
    void Raise(std::int32_t list, std::int32_t place);  // a leaf changed: the sums above it follow
    void Propagate(std::int32_t index);                 // its span changed: the lists above follow

    std::vector<Item> items_;
    std::vector<List> lists_;
    std::vector<std::int32_t> members_;
    std::vector<ShownSpan> sums_;
};

}  // namespace kx::detail
