// The module's face to the host: start-up, shut-down and the one command's activation, reached
// through the exported record _mod_descrip.
#pragma once

#include <cstdint>

#include "plugin/abi/module_record.h"

extern "C" {
#if defined(_WIN32)
__declspec(dllexport) extern const ModuleRecord _mod_descrip;
#else
__attribute__((visibility("default"))) extern const ModuleRecord _mod_descrip;
#endif
}

// Sets nothing up; answers the host's nonzero token, 4.
std::int32_t HOST_CALL ModuleStartup(void);
// Does nothing.
void HOST_CALL ModuleShutdown(void);
// The whole life of one use of the command. 1 for an interface version other than 3, else 0.
std::int32_t HOST_CALL ActivateOstrodTree(std::int32_t version, HostWord unused, CommandContext* context);
