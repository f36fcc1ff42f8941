// Item events on the tree pane's rows: a single click refreshes the hierarchy from the mesh; a
// double click edits the cell, the Ostrod's name in column 0 and its weight map in column 1.
#pragma once

#include <cstdint>

#include "plugin/abi/kxtools3.h"

// The tree pane's event callback: data is the TreeWindow, item the row's OstrodNode, event the
// toolkit's record, of which only the click count (third word) is read. Always 0.
std::int32_t HOST_CALL ItemEvent(void* data, void* item, std::int32_t column, const std::int32_t* event);
