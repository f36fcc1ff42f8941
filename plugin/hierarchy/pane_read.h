// The tree pane's read requests on the hierarchy: row texts (read from the tags, then cached),
// expanded state, children, and expand or collapse.
#pragma once

#include <cstdint>

#include "plugin/abi/host_call.h"

// data is the OstrodHierarchy the pane shows, items are OstrodNodes (null: the top level).
const char* HOST_CALL ItemText(void* data, void* item, std::int32_t column);
std::int32_t HOST_CALL ItemIsOpen(void* data, void* item);
std::int32_t HOST_CALL ItemChildCount(void* data, void* item);
void* HOST_CALL ItemChildAt(void* data, void* item, std::int32_t index);
void HOST_CALL ItemSetOpen(void* data, void* item, std::int32_t open);
