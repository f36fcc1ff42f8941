// Loading a module file the way the host does: find its record, check it, start it up, run its
// "OstrodTree" command server, shut it down and unload it.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/abi/module_record.h"

namespace modeler {

// A server list longer than this has lost its all-zero end.
constexpr int kMaxServerEntries = 256;

// Throws problems::ProblemError naming the file when it is there but is no regular file (a pipe, a
// device, a folder): the system's loader would wait for ever on a pipe that nobody writes, so only
// a regular file is handed to it. A file that is not there, or cannot be looked at, is left to the
// loader to say so. Under Windows the loader maps what it opens, and nothing it opens waits: there
// it checks nothing.
void CheckModuleFile(const std::string& path);

class Module {
public:
    // Loads, checks the record and calls start-up. Throws problems::ProblemError naming the file when
    // it cannot be used: not there, no regular file, not a module, no record, a record that does
    // not check out, or a start-up that answered 0.
    explicit Module(const std::string& path);
    // Calls shut-down and unloads.
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    const ModuleRecord& Record() const { return *record_; }
    std::int32_t StartupToken() const { return token_; }
    // The command server's activation with interface version 3; answers its result.
    std::int32_t Activate(CommandContext* context) const;

private:
    void* library_ = nullptr;
    const ModuleRecord* record_ = nullptr;
    ServerActivateFn activate_ = nullptr;
    std::int32_t token_ = 0;
};

}  // namespace modeler
