// A tiny tree behind a tree pane, answering the item callbacks the way the plug-in does (texts
// through one buffer rewritten at every call) and recording every call in order.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "plugin/abi/kxtools3.h"

namespace kxtools3_test {

struct FakeNode {
    std::string name;
    std::string weight;
    bool open = false;
    std::vector<FakeNode*> children;
};

struct FakeTree {
    std::vector<FakeNode*> roots;
    std::vector<std::string> calls;
    std::vector<std::string> events;  // item events, opens and moves the pane asked for
    char buffer[128] = {};

    static FakeTree& Of(void* data) { return *static_cast<FakeTree*>(data); }
    static std::string Name(void* item) { return item ? static_cast<FakeNode*>(item)->name : "-"; }
    const std::vector<FakeNode*>& Children(void* item) const {
        return item ? static_cast<FakeNode*>(item)->children : roots;
    }

    static const char* HOST_CALL Text(void* data, void* item, std::int32_t column) {
        FakeTree& tree = Of(data);
        tree.calls.push_back("text " + Name(item) + " " + std::to_string(column));
        const FakeNode& node = *static_cast<FakeNode*>(item);
        std::snprintf(tree.buffer, sizeof tree.buffer, "%s", (column == 0 ? node.name : node.weight).c_str());
        return tree.buffer;
    }
    static std::int32_t HOST_CALL IsOpen(void* data, void* item) {
        Of(data).calls.push_back("open " + Name(item));
        return static_cast<FakeNode*>(item)->open ? 7 : 0;  // any nonzero is open
    }
    static std::int32_t HOST_CALL ChildCount(void* data, void* item) {
        Of(data).calls.push_back("count " + Name(item));
        return static_cast<std::int32_t>(Of(data).Children(item).size());
    }
    static void* HOST_CALL ChildAt(void* data, void* item, std::int32_t index) {
        Of(data).calls.push_back("at " + Name(item) + " " + std::to_string(index));
        const auto& children = Of(data).Children(item);
        return index < static_cast<std::int32_t>(children.size()) ? children[static_cast<std::size_t>(index)] : nullptr;
    }
    static void HOST_CALL Move(void* data, void* moved, void* parent, std::int32_t position) {
        Of(data).events.push_back("move " + Name(moved) + " " + Name(parent) + " " + std::to_string(position));
    }
    static void HOST_CALL SetOpen(void* data, void* item, std::int32_t open) {
        Of(data).events.push_back("set-open " + Name(item) + " " + std::to_string(open));
        static_cast<FakeNode*>(item)->open = open != 0;
    }
    static std::int32_t HOST_CALL Event(void* data, void* item, std::int32_t column, const std::int32_t* event) {
        Of(data).events.push_back("event " + Name(item) + " " + std::to_string(column) + " {" +
                                  std::to_string(event[0]) + "," + std::to_string(event[1]) + "," +
                                  std::to_string(event[2]) + "," + std::to_string(event[3]) + "}");
        return 0;
    }
};

inline const TreePaneCallbacks kFakeCallbacks = {
    FakeTree::Text,       /* itemText */
    FakeTree::IsOpen,     /* itemIsOpen */
    FakeTree::ChildCount, /* itemChildCount */
    FakeTree::ChildAt,    /* itemChildAt */
    nullptr,              /* slot4 */
    FakeTree::Move,       /* moveNode */
    nullptr,              /* slot6 */
    FakeTree::SetOpen,    /* itemSetOpen */
    FakeTree::Event,      /* itemEvent */
    {},                   /* slots9to13 */
};

// A (open) with children B (closed, with child C) and D; then E at the top level.
struct SmallTree {
    FakeNode c{"C", "c", false, {}};
    FakeNode b{"B", "b", false, {&c}};
    FakeNode d{"D", "--", false, {}};
    FakeNode a{"A", "a", true, {&b, &d}};
    FakeNode e{"E", "e", false, {}};
    FakeTree tree;
    SmallTree() { tree.roots = {&a, &e}; }
    SmallTree(const SmallTree&) = delete;  // the roots point into this very object
    SmallTree& operator=(const SmallTree&) = delete;
};

// The scroller's event function: the row at its value becomes the pane's top row.
inline std::int32_t HOST_CALL ScrollTopRow(void* pane, ICompHandle, void*, const std::int32_t* value) {
    TreePaneTopItemSet(static_cast<WPaneHandle>(pane), *value);
    return 1;
}

// A window as the plug-in builds it: 376 by 320, a tree pane on the left following the window,
// a scroller pane along the right edge with the scroller the tree pane drives.
struct TreeWindowParts {
    WObjHandle window;
    WPaneHandle pane;
    WPaneHandle scrollerPane;
    ICompHandle scroller;
};

inline TreeWindowParts BuildTreeWindow(FakeTree& tree, const TreePaneCallbacks* callbacks = &kFakeCallbacks) {
    TreeWindowParts parts{};
    parts.window = WObjCreate(&tree);
    WObjSetTitle(parts.window, "Ostrod Tree");
    WObjSetSize(parts.window, 376, 320);
    WObjMinimumSize(parts.window, 188, 160);
    WObjMaximumSize(parts.window, 529, 1600);
    parts.pane = WPaneCreateTree(&tree, callbacks);
    TreePaneNumColSet(parts.pane, 2);
    TreePaneColumnSet(parts.pane, 0, "Ostrods", 0, 0);
    TreePaneColumnSet(parts.pane, 1, "Weight Map", 1, 0);
    TreePaneColWidthSet(parts.pane, 0, -3);
    TreePaneColWidthSet(parts.pane, 1, -2);
    WPaneSetWindow(parts.pane, parts.window);
    WPaneAutoPosition(parts.pane, 0, 0, -19, 0);
    parts.scrollerPane = WPaneCreateComp();
    WPaneSetWindow(parts.scrollerPane, parts.window);
    WPaneSetPosition(parts.scrollerPane, 357, 0, 19, 320);
    parts.scroller = WPaneCompAdd(parts.scrollerPane, kCompScroller);
    ICompSetUserData(parts.scroller, parts.pane);
    ICompSetEventFunc(parts.scroller, ScrollTopRow);
    TreePaneScrollerSet(parts.pane, parts.scroller);
    return parts;
}

}  // namespace kxtools3_test
