/*
 * Turns the item callbacks' answers into a flat array of items, then answers row questions from
 * sums instead of walking rows. Read fills the items depth first, lays out one sum tree per list
 * of siblings and sums them from the deepest up. SetOpen and SetOpenRange then change open flags
 * and carry the new spans upwards, while ItemOfRow descends the same sums and RowOfItem climbs
 * them. List 0 is the top level and list i + 1 holds the children of item i. The lists under
 * closed rows are kept summed too, so opening a row needs no new read.
 */
#include "standins/kxtools3/pane_tree.h"

#include <algorithm>

#include "standins/kxtools3/text_cells.h"

namespace kx::detail {
namespace {

// Rows add up, while the depth and the widths take the larger side. A default span therefore adds
// no rows, which lets it fill the unused leaves of a sum tree.
ShownSpan Joined(const ShownSpan& a, const ShownSpan& b) {
    return {a.rows + b.rows, std::max(a.deepest, b.deepest), std::max(a.needs0, b.needs0),
            std::max(a.needs1, b.needs1)};
}

// The smallest power of two that holds the members, so 5 members get room for 8. An empty list
// gets 0, which BuildList and Total test for before touching any sums.
std::int32_t RoomFor(std::int32_t members) {
    std::int32_t room = 1;
    while (room < members) room *= 2;
    return members > 0 ? room : 0;
}

// A place in one of the tree's lists, as the lists index it.
std::size_t Slot(std::int32_t place) { return static_cast<std::size_t>(place); }

// One list on the read's way down: whose children, how many it was told, how many read so far.
struct Way {
    std::int32_t parent;
    std::int32_t count;
    std::int32_t next;
};

}  // namespace

// Walks the tree with an explicit stack instead of recursion, so a deep tree does not use up the
// call stack. The items come first, and the lists and sums are built only once the number of
// children read is known for each.
bool PaneTree::Read(void* data, const TreePaneCallbacks& callbacks, std::size_t most) {
    std::size_t count = 0;
    std::int32_t roots = 0;
    bool stopped = false;
    const auto text = [&](void* item, std::int32_t column) {
        const char* answer = callbacks.itemText != nullptr ? callbacks.itemText(data, item, column) : nullptr;
        return answer != nullptr ? answer : "";
    };
    // The lists are left once their last member is read, which tells each parent its end.
    const auto leave = [&](const Way& list) {
        // The top level has no parent item to tell. For others, count is one past the last item
        // read: when item 2 has the leaf children 3 and 4, its list is left at count 5 and its end
        // becomes 5.
        if (list.parent == kNone) return;
        Item& parent = items_[static_cast<std::size_t>(list.parent)];
        parent.end = static_cast<std::int32_t>(count);
    };
    std::vector<Way> way;
    if (callbacks.itemChildCount != nullptr) way.push_back({kNone, callbacks.itemChildCount(data, nullptr), 0});
    while (!way.empty()) {
        Way& list = way.back();
        void* member =
            list.next < list.count && callbacks.itemChildAt != nullptr
                ? callbacks.itemChildAt(data, list.parent == kNone ? nullptr : At(list.parent).item, list.next)
                : nullptr;
        // A null member ends the list even when the callback promised more, so children can be
        // smaller than childCount.
        if (member == nullptr) {
            leave(list);
            way.pop_back();
            continue;
        }
        // Tested only once a further member is in hand, so a tree of exactly `most` items does not
        // count as stopped.
        if (count >= most) {
            stopped = true;
            break;
        }
        const auto index = static_cast<std::int32_t>(count++);
        // Items of the previous read are overwritten in place to reuse their strings' room, so
        // each field must be set again below. The array grows before the reference is taken, since
        // growing may move the items.
        if (count > items_.size()) items_.emplace_back();
        Item& item = items_[static_cast<std::size_t>(index)];
        const auto depth = static_cast<std::int32_t>(way.size()) - 1;
        item.item = member;
        item.parent = list.parent;
        item.depth = depth;
        item.place = list.next++;
        item.children = 0;
        item.end = index + 1;
        // The texts are copied at once: the caller's text buffer is rewritten by the next call.
        item.text0.assign(text(member, 0));
        item.text1.assign(text(member, 1));
        item.cells0 = PrintableCells(item.text0);
        item.cells1 = PrintableCells(item.text1);
        item.open = callbacks.itemIsOpen != nullptr && callbacks.itemIsOpen(data, member) != 0;
        item.childCount =
            std::max<std::int32_t>(0, callbacks.itemChildCount != nullptr ? callbacks.itemChildCount(data, member) : 0);
        if (list.parent == kNone) ++roots;
        else ++items_[static_cast<std::size_t>(list.parent)].children;
        // Must stay the last step of the loop: the push may move the stack and leave `list`
        // dangling.
        if (item.childCount > 0) way.push_back({index, item.childCount, 0});
    }
    // A read cut short leaves its lists where it stopped.
    for (auto list = way.rbegin(); list != way.rend(); ++list) leave(*list);
    items_.resize(count);

    const auto size = static_cast<std::int32_t>(count);
    lists_.assign(count + 1, List{});
    members_.resize(count);
    std::int32_t base = 0;
    std::int32_t membersAt = 0;
    for (std::int32_t list = 0; list <= size; ++list) {
        const std::int32_t members = list == 0 ? roots : At(list - 1).children;
        // Each list takes 2 * room slots of sums_, with the root at 1 and slot 0 unused. Three
        // top-level members get room 4, so list 1 starts at base 8.
        lists_[static_cast<std::size_t>(list)] = {base, RoomFor(members), membersAt, members};
        base += 2 * lists_[static_cast<std::size_t>(list)].room;
        membersAt += members;
    }
    sums_.assign(static_cast<std::size_t>(base), ShownSpan{});
    for (std::int32_t index = 0; index < size; ++index)
        members_[Slot(lists_[Slot(ListHolding(index))].membersAt) + Slot(At(index).place)] = index;
    // Children before their parents, so that each list is summed from its members' own sums.
    for (std::int32_t index = size; index-- > 0;) BuildList(ListOf(index));
    BuildList(0);
    return stopped;
}

void PaneTree::Clear() {
    items_.clear();
    // List 0 stays, with no room, so that Total(0) answers an empty span.
    lists_.assign(1, List{});
    members_.clear();
    sums_.clear();
}

bool PaneTree::IsLast(std::int32_t index) const {
    const Item& item = At(index);
    return item.place + 1 == lists_[static_cast<std::size_t>(ListHolding(index))].members;
}

ShownSpan& PaneTree::Leaf(std::int32_t list, std::int32_t place) {
    const List& at = lists_[static_cast<std::size_t>(list)];
    // The leaves fill the second half of the list's slots: with base 8 and room 4, place 2 lies at
    // slot 14.
    return sums_[Slot(at.base) + Slot(at.room) + Slot(place)];
}

ShownSpan PaneTree::Total(std::int32_t list) const {
    // A tree never read has no lists at all, not even list 0, and shows no rows.
    if (list < 0 || list >= static_cast<std::int32_t>(lists_.size())) return {};
    const List& at = lists_[static_cast<std::size_t>(list)];
    return at.room > 0 ? sums_[Slot(at.base) + 1] : ShownSpan{};
}

ShownSpan PaneTree::SpanOf(std::int32_t index) const {
    const Item& item = At(index);
    // The indent counts towards the width: at depth 1 a name of 5 cells needs 4 + 5 = 9.
    const ShownSpan own{1, item.depth, WidePrefixCells(item.depth) + item.cells0, item.cells1};
    return item.open && item.children > 0 ? Joined(own, Total(ListOf(index))) : own;
}

void PaneTree::BuildList(std::int32_t list) {
    const List& at = lists_[static_cast<std::size_t>(list)];
    if (at.room == 0) return;
    ShownSpan* const sums = sums_.data() + Slot(at.base);
    const std::size_t room = Slot(at.room);
    for (std::size_t place = 0; place < room; ++place)
        sums[room + place] = place < Slot(at.members) ? SpanOf(members_[Slot(at.membersAt) + place]) : ShownSpan{};
    // From the last inner node down to the root, so both halves are ready when joined. With room 1
    // the only leaf is itself the root and the loop does nothing.
    for (std::size_t node = room; node-- > 1;) sums[node] = Joined(sums[2 * node], sums[2 * node + 1]);
}

void PaneTree::Raise(std::int32_t list, std::int32_t place) {
    const List& at = lists_[static_cast<std::size_t>(list)];
    ShownSpan* const sums = sums_.data() + Slot(at.base);
    // Halving a node's number gives its parent: with room 4, place 2 is leaf 6, so nodes 3 and 1
    // are summed again.
    for (std::size_t node = (Slot(at.room) + Slot(place)) / 2; node >= 1; node /= 2)
        sums[node] = Joined(sums[2 * node], sums[2 * node + 1]);
}

void PaneTree::Propagate(std::int32_t index) {
    for (;;) {
        const std::int32_t list = ListHolding(index);
        Leaf(list, At(index).place) = SpanOf(index);
        Raise(list, At(index).place);
        const std::int32_t parent = At(index).parent;
        // A closed parent's rows are its own whatever its children hold.
        if (parent == kNone || !At(parent).open) return;
        index = parent;
    }
}

ShownSpan PaneTree::Shown() const { return Total(0); }

std::int32_t PaneTree::ItemOfRow(std::int32_t row) const {
    if (row < 0 || row >= ShownCount()) return kNone;
    std::int32_t list = 0;
    for (;;) {
        const List& at = lists_[static_cast<std::size_t>(list)];
        const ShownSpan* const sums = sums_.data() + Slot(at.base);
        // The row always lies within the current node's rows, so an unused leaf, which holds none,
        // is never reached. If the left half holds 3 rows, row 4 becomes row 1 of the right half.
        std::size_t node = 1;
        while (node < Slot(at.room)) {
            const std::int32_t left = sums[2 * node].rows;
            if (row < left) node = 2 * node;
            else {
                row -= left;
                node = 2 * node + 1;
            }
        }
        const std::int32_t member = members_[Slot(at.membersAt) + node - Slot(at.room)];
        if (row == 0) return member;
        row -= 1;  // the member's own row; the rest lie among its children
        list = ListOf(member);
    }
}

std::int32_t PaneTree::RowOfItem(std::int32_t index) const {
    if (index < 0 || index >= Size()) return kNone;
    std::int32_t row = 0;
    for (std::int32_t at = index; at != kNone; at = At(at).parent) {
        const std::int32_t parent = At(at).parent;
        if (parent != kNone && !At(parent).open) return kNone;
        const List& list = lists_[Slot(ListHolding(at))];
        const ShownSpan* const sums = sums_.data() + Slot(list.base);
        // An odd node is a right half, so the rows of its left neighbour come before it. For the
        // first child of the second top-level item, with one row shown above that item, this adds
        // 0, then 1 for the parent's own row, then 1 for the row above: row 2.
        for (std::size_t node = Slot(list.room) + Slot(At(at).place); node > 1; node /= 2)
            if (node % 2 == 1) row += sums[node - 1].rows;
        if (parent != kNone) row += 1;
    }
    return row;
}

std::int32_t PaneTree::NextShown(std::int32_t index) const {
    const Item& item = At(index);
    // After an item shown, the next in the order is its first child when it is open, else the
    // next item past its descendants, which hangs from a row shown.
    const std::int32_t next = item.open && item.children > 0 ? index + 1 : item.end;
    return next < Size() ? next : kNone;
}

std::int32_t PaneTree::TopLevelPlace(std::int32_t index) const {
    while (At(index).parent != kNone) index = At(index).parent;
    return At(index).place;
}

std::int32_t PaneTree::IndexOfItem(const void* item) const {
    for (std::int32_t index = 0; index < Size(); ++index)
        if (At(index).item == item) return index;
    return kNone;
}

void PaneTree::SetOpen(std::int32_t index, bool open) {
    items_[static_cast<std::size_t>(index)].open = open;
    Propagate(index);
}

void PaneTree::SetOpenRange(std::int32_t first, std::int32_t end, const std::vector<bool>& open) {
    // The flags are counted from the start of the branch, so open[0] belongs to `first`.
    for (std::int32_t index = first; index < end; ++index)
        items_[static_cast<std::size_t>(index)].open = open[static_cast<std::size_t>(index - first)];
    // All flags are set before any sum is rebuilt, and deeper lists come first because descendants
    // have higher indexes. Only the lists inside the branch are rebuilt here; Propagate then
    // carries the new span of `first` to those above.
    for (std::int32_t index = end; index-- > first;) BuildList(ListOf(index));
    Propagate(first);
}

}  // namespace kx::detail
