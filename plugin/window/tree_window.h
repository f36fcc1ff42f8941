// The tree window: the one record of an activation. It ties the hierarchy's root list to the mesh
// edit and command context through which every change goes, and to the toolkit's window objects.
#pragma once

#include <cstdint>

#include "plugin/abi/kxtools3.h"
#include "plugin/abi/mesh_edit.h"
#include "plugin/hierarchy/ostrod_node.h"

// The hierarchy comes first: its roots and edit are the window's own, and the pane's data, the
// window, is the hierarchy the read callbacks answer from.
struct TreeWindow : OstrodHierarchy {
    CommandContext* command;   // the activation's, from which later edits begin; not owned
    WObjHandle window;         // owned
    WPaneHandle treePane;      // destroyed with the window
    WPaneHandle scrollerPane;  // destroyed with the window
    ICompHandle scroller;      // destroyed with its pane
};

// The window whose hierarchy is the data the toolkit hands back to a pane callback.
inline TreeWindow* TreeWindowOf(void* data) { return static_cast<TreeWindow*>(static_cast<OstrodHierarchy*>(data)); }
// The data the window's panes are given: its hierarchy, which the read callbacks take.
inline void* TreeWindowData(TreeWindow* tree) { return static_cast<OstrodHierarchy*>(tree); }

// A new record holding edit, its window built but not open, the hierarchy empty, command null.
// Null when a toolkit failure was raised and not retried; nothing of it is left then.
TreeWindow* TreeWindowCreate(MeshEdit* edit);
// 1 when it opened the window now; 0 without a window or when it is open already.
std::int32_t TreeWindowOpen(TreeWindow* tree);
// The window (with its panes), every node, then the record. Ends no edit. Null does nothing.
void TreeWindowDestroy(TreeWindow* tree);

// The window's resize procedure: keeps the scroller column along the right edge.
void HOST_CALL TreeWindowResize(void* window, void* userData, std::int32_t width, std::int32_t height);
// The scroller's event function: its value becomes the pane's top row. Answers 1.
std::int32_t HOST_CALL ScrollerEvent(void* data, ICompHandle component, void* unused, const std::int32_t* value);

// Replaces the window's edit: the current one, when usable, is ended (what was written through it
// reaches the mesh), the next is begun through the command context, prepared when prepare is
// given (the free-point pass), and the hierarchy is built from it. When the host grants none the
// window is left without a usable edit and the hierarchy as it was. The caller updates the pane.
void TreeWindowNextEdit(TreeWindow* tree, void (*prepare)(MeshEdit* next));
// Ends *edit when it is usable, and leaves none.
void MeshEditEnd(MeshEdit** edit);

// The tree pane's drop callback: data is the window, moved and newParent are OstrodNodes
// (newParent null: the top level). The drop is made in the hierarchy; the pane is updated when the
// rows changed.
void HOST_CALL MoveNode(void* data, void* moved, void* newParent, std::int32_t listPosition);
