// The tree window: the one record of an activation. It ties the hierarchy's root list to the mesh
// edit and command context through which every change goes, and to the toolkit's window objects.
#pragma once

#include <cstdint>

#include "kxtools3.h"
#include "mesh_edit.h"

struct TreeWindow {
    NodeList roots;            // the top-level OstrodNodes; owned, and through them every node
    MeshEdit* edit;            // the edit the window works through now; not owned. Null: the edit
                               // has ended and no new one took its place, so nothing may use it
    CommandContext* command;   // the activation's, from which later edits begin; not owned
    WObjHandle window;         // owned
    WPaneHandle treePane;      // destroyed with the window
    WPaneHandle scrollerPane;  // destroyed with the window
    ICompHandle scroller;      // destroyed with its pane
    NodeList everyNode;        // every node of the hierarchy, through OstrodNode::everyLink
};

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

// The item callbacks the tree pane is created with.
extern const TreePaneCallbacks TreePaneCallbackTable;
