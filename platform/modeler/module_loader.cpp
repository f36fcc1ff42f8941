/*
 * Loads a plug-in library, checks the record it exports, finds the command server in the record's
 * list and starts the module up. The Module constructor runs these steps in order and carries the
 * first reason for failure in one string; while that is empty, the next step may go on. A
 * constructed Module therefore has a usable record and activation function, and Activate and the
 * destructor call them without checking. Both point into the library, which stays open as long as
 * the Module lives.
 */
#include "platform/modeler/module_loader.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "platform/files/located_problem.h"

namespace modeler {
namespace {

#if defined(_WIN32)
void* OpenLibrary(const std::string& path, std::string& why) {
    HMODULE library = LoadLibraryA(path.c_str());
    if (!library) {
        // The code has to be fetched at once, as a later system call may replace it.
        const DWORD code = GetLastError();
        char text[256] = {};
        // IGNORE_INSERTS is needed because some system messages have placeholders and no arguments
        // are passed for them. If no message is found, the zeroed buffer reads as empty text.
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                       nullptr);
        why = "Windows error " + std::to_string(code) + " " + text;
        while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' ')) why.pop_back();
    }
    return reinterpret_cast<void*>(library);
}
const void* FindSymbol(void* library, const char* name) {
    return reinterpret_cast<const void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
void CloseLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }
#else
void* OpenLibrary(const std::string& path, std::string& why) {
    // RTLD_NOW makes a missing function fail here, with a message, and not in the middle of a
    // later call. RTLD_LOCAL keeps the module's symbols from serving libraries loaded after it.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) why = dlerror();
    return library;
}
const void* FindSymbol(void* library, const char* name) { return dlsym(library, name); }
void CloseLibrary(void* library) { dlclose(library); }
#endif

// A relative path names a file in the current folder, as every other path the host program is
// given does; the loader's own search (the program's folder, the library path) is never asked.
std::string InCurrentFolder(const std::string& path) {
    std::error_code error;
    // The error_code form does not throw; on failure the path is used as it was given.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(value));
    return text;
}

bool IsEnd(const ServerEntry& entry) {
    // An entry with some fields set and others null does not end the list.
    return !entry.serverClass && !entry.serverName && !entry.activate && !entry.fourth;
}

bool Names(const char* text, const char* wanted) { return text && std::strcmp(text, wanted) == 0; }

// Why the record cannot be used, or empty.
std::string CheckRecord(const ModuleRecord& record) {
    if (record.syncNumber != kModuleSyncNumber)
        return "sync number " + Hex(record.syncNumber) + ", expected " + Hex(kModuleSyncNumber);
    if (record.moduleVersion != kModuleVersion)
        return "module version " + std::to_string(record.moduleVersion) + ", expected " +
               std::to_string(kModuleVersion);
    if (record.platformCode != kModulePlatformCode)
        return "platform code " + Hex(record.platformCode) + ", expected " + Hex(kModulePlatformCode);
    // The constructor and the destructor call these two without a check of their own, and
    // FindCommandServer indexes the server list, so a null in any of them has to be refused here.
    if (!record.startup || !record.shutdown) return "no start-up or shut-down function";
    if (!record.servers) return "no server list";
    return {};
}

ServerActivateFn FindCommandServer(const ServerEntry* servers, std::string& why) {
    // The bound keeps a list without an end entry from being read on and on.
    for (int i = 0; i < kMaxServerEntries; ++i) {
        const ServerEntry& entry = servers[i];
        if (IsEnd(entry)) {
            why =
                std::string("no server of class \"") + kCommandServerClass + "\" named \"" + kCommandServerName + "\"";
            return nullptr;
        }
        if (Names(entry.serverClass, kCommandServerClass) && Names(entry.serverName, kCommandServerName)) {
            // The first entry that matches decides: without an activation, the search fails and
            // does not try later entries.
            if (!entry.activate) why = "the command server has no activation";
            return entry.activate;
        }
    }
    why = "the server list has no end within " + std::to_string(kMaxServerEntries) + " entries";
    return nullptr;
}

}  // namespace

Module::Module(const std::string& path) {
    std::string why;
    library_ = OpenLibrary(InCurrentFolder(path), why);
    if (!library_) throw files::ProblemError(path, "cannot load the module: " + why);
    record_ = static_cast<const ModuleRecord*>(FindSymbol(library_, MODULE_RECORD_SYMBOL));
    if (!record_) why = "no " MODULE_RECORD_SYMBOL " record";
    if (why.empty()) why = CheckRecord(*record_);
    if (why.empty()) activate_ = FindCommandServer(record_->servers, why);
    // Start-up runs after all the checks, so a module refused by them has not been started.
    if (why.empty()) token_ = record_->startup();
    if (why.empty() && token_ == 0) why = "start-up answered 0";
    if (!why.empty()) {
        // The destructor does not run for an object whose constructor throws, so the library is
        // closed by hand. Shut-down is not called, as start-up was not reached or answered 0.
        CloseLibrary(library_);
        throw files::ProblemError(path, "not a usable module: " + why);
    }
}

Module::~Module() {
    // Shut-down is code inside the library, so it has to run before the library is closed.
    record_->shutdown();
    CloseLibrary(library_);
}

std::int32_t Module::Activate(CommandContext* context) const {
    return activate_(kActivationInterfaceVersion, 0, context);
}

}  // namespace modeler
