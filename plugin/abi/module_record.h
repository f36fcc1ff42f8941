// The record through which the host finds a module: exported as _mod_descrip, read by the host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/abi/host_call.h"
#include "plugin/abi/mesh_edit.h"

constexpr std::uint32_t kModuleSyncNumber = 0x04121994u;
constexpr std::int32_t kModuleVersion = 3;
constexpr std::uint32_t kModulePlatformCode = 0x300u;
constexpr std::int32_t kActivationInterfaceVersion = 3;

// The host calls start-up once after loading; its result is a nonzero token.
typedef std::int32_t(HOST_CALL* ModuleStartupFn)(void);
// The host calls shut-down once before unloading; any argument it passes is ignored.
typedef void(HOST_CALL* ModuleShutdownFn)(void);
// One run of a server: the interface version first, the command context third; the second
// argument (and any further one) is the host's and is never read.
typedef std::int32_t(HOST_CALL* ServerActivateFn)(std::int32_t version, HostWord unused, CommandContext* context);

// The class and the name the host finds the module's one command server by.
constexpr char kCommandServerClass[] = "CommandSequence";
constexpr char kCommandServerName[] = "OstrodTree";

// One entry of the server list; an entry whose words are all zero ends the list.
struct ServerEntry {
    const char* serverClass;    // word 0
    const char* serverName;     // word 1
    ServerActivateFn activate;  // word 2
    HostWord fourth;            // word 3: 0
};

struct ModuleRecord {
    std::uint32_t syncNumber;    // byte 0
    std::int32_t moduleVersion;  // byte 4
    std::uint32_t platformCode;  // byte 8
    ModuleStartupFn startup;     // byte 12
    ModuleShutdownFn shutdown;   // byte 16
    const ServerEntry* servers;  // byte 20
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(ServerEntry) == 16 && offsetof(ServerEntry, activate) == 8);
static_assert(sizeof(ModuleRecord) == 24 && offsetof(ModuleRecord, startup) == 12 &&
              offsetof(ModuleRecord, shutdown) == 16 && offsetof(ModuleRecord, servers) == 20);
#endif

// The name under which the module exports its record.
#define MODULE_RECORD_SYMBOL "_mod_descrip"
