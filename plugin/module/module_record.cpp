// The record the host finds the module by, and its server list: one command server, then the
// all-zero entry that ends the list.
#include "plugin/module/module_entry.h"

namespace {

constexpr std::int32_t kStartupToken = 4;

constexpr ServerEntry kServers[] = {
    {kCommandServerClass, kCommandServerName, ActivateOstrodTree, 0},
    {nullptr, nullptr, nullptr, 0},
};

}  // namespace

extern "C" const ModuleRecord _mod_descrip = {
    kModuleSyncNumber, kModuleVersion, kModulePlatformCode, ModuleStartup, ModuleShutdown, kServers,
};

std::int32_t HOST_CALL ModuleStartup(void) { return kStartupToken; }

void HOST_CALL ModuleShutdown(void) {}
