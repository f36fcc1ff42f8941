/*
 * Opens a library with the system's loader, finds the module's record by its symbol, checks it and
 * keeps the command server's activation for later calls. The checks go from the record's numbers
 * to its pointers and then its server list. Start-up comes last, so a module refused by a check
 * has not been started and needs no shut-down. The record lies inside the library, which therefore
 * stays open for as long as the Module lives. Refusals are thrown as ProblemError with the path as
 * the caller gave it.
 */
#include "standins/modeler/module_loader.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <sys/stat.h>
#endif

#include "base/problems/located_problem.h"

namespace modeler {
namespace {

// A relative path names a file in the current folder, as every other path the host program is
// given does; the loader's own search (the program's folder, the library path) is never asked.
std::string InCurrentFolder(const std::string& path) {
    std::error_code error;
    // A failure here, such as a current folder that is gone, is reported in error and not thrown;
    // the loader then gets the path as given and says what is wrong.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

[[noreturn]] void CannotLoad(const std::string& path, const std::string& why) {
    throw problems::ProblemError(path, "cannot load the module: " + why);
}

// Throws problems::ProblemError naming the file that cannot be loaded.
#if defined(_WIN32)
void* OpenLibrary(const std::string& path) {
    HMODULE library = LoadLibraryA(InCurrentFolder(path).c_str());
    if (!library) {
        // Read at once, before another system call can replace the code.
        const DWORD code = GetLastError();
        char text[256] = {};
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                       nullptr);
        // When Windows has no message for the code, text is still all zeros: "Windows error 126 "
        // is then trimmed to "Windows error 126". A message that was found loses its closing line
        // break the same way.
        std::string why = "Windows error " + std::to_string(code) + " " + text;
        while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' ')) why.pop_back();
        CannotLoad(path, why);
    }
    return reinterpret_cast<void*>(library);
}
const void* FindSymbol(void* library, const char* name) {
    return reinterpret_cast<const void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
void CloseLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }
#else
void* OpenLibrary(const std::string& path) {
    CheckModuleFile(path);
    // RTLD_NOW resolves the functions the module needs here, so a missing one fails the load and
    // not a later call. RTLD_LOCAL keeps the module's symbols from serving libraries loaded after
    // it.
    void* library = dlopen(InCurrentFolder(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) CannotLoad(path, dlerror());
    return library;
}
const void* FindSymbol(void* library, const char* name) { return dlsym(library, name); }
void CloseLibrary(void* library) { dlclose(library); }
#endif

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(value));
    return text;
}

// Only an entry with all four members null ends the list; one with some of them null is still
// looked at.
bool IsEnd(const ServerEntry& entry) {
    return !entry.serverClass && !entry.serverName && !entry.activate && !entry.fourth;
}

// A null text matches nothing, so a half-filled entry is passed over without reaching strcmp.
bool Names(const char* text, const char* wanted) { return text && std::strcmp(text, wanted) == 0; }

[[noreturn]] void Unusable(const std::string& path, const std::string& why) {
    throw problems::ProblemError(path, "not a usable module: " + why);
}

// Throws problems::ProblemError naming the module when its record cannot be used.
void CheckRecord(const ModuleRecord& record, const std::string& path) {
    // The numbers are compared before any pointer of the record is used: with another layout the
    // pointers would be meaningless.
    if (record.syncNumber != kModuleSyncNumber)
        Unusable(path, "sync number " + Hex(record.syncNumber) + ", expected " + Hex(kModuleSyncNumber));
    if (record.moduleVersion != kModuleVersion)
        Unusable(path, "module version " + std::to_string(record.moduleVersion) + ", expected " +
                           std::to_string(kModuleVersion));
    if (record.platformCode != kModulePlatformCode)
        Unusable(path, "platform code " + Hex(record.platformCode) + ", expected " + Hex(kModulePlatformCode));
    if (!record.startup || !record.shutdown) Unusable(path, "no start-up or shut-down function");
    if (!record.servers) Unusable(path, "no server list");
}

// Throws problems::ProblemError naming the module when it has no command server to activate.
ServerActivateFn FindCommandServer(const ServerEntry* servers, const std::string& path) {
    // The first entry whose class and name both match decides; a later duplicate is never reached.
    for (int i = 0; i < kMaxServerEntries; ++i) {
        const ServerEntry& entry = servers[i];
        if (IsEnd(entry))
            Unusable(path, std::string("no server of class \"") + kCommandServerClass + "\" named \"" +
                               kCommandServerName + "\"");
        if (Names(entry.serverClass, kCommandServerClass) && Names(entry.serverName, kCommandServerName)) {
            if (!entry.activate) Unusable(path, "the command server has no activation");
            return entry.activate;
        }
    }
    // Reached when entries 0 to 255 held neither the server nor the end. Without the bound a list
    // that lost its end would be read past its memory.
    Unusable(path, "the server list has no end within " + std::to_string(kMaxServerEntries) + " entries");
}

}  // namespace

void CheckModuleFile([[maybe_unused]] const std::string& path) {
#if !defined(_WIN32)
    // Looked at, not opened: opening a pipe would wait for its writer. (Whoever could swap the file
    // between the look and the load could replace the program itself.)
    struct stat facts {};
    // stat follows symbolic links, so a link to a regular file passes. When stat itself fails,
    // nothing is thrown here.
    if (stat(path.c_str(), &facts) == 0 && !S_ISREG(facts.st_mode)) CannotLoad(path, "not a regular file");
#endif
}

Module::Module(const std::string& path) : library_(OpenLibrary(path)) {
    // The destructor does not run for an object whose constructor throws, so the library has to be
    // closed here. Shut-down is not called, not even when start-up ran and answered 0.
    try {
        record_ = static_cast<const ModuleRecord*>(FindSymbol(library_, MODULE_RECORD_SYMBOL));
        if (!record_) Unusable(path, "no " MODULE_RECORD_SYMBOL " record");
        CheckRecord(*record_, path);
        activate_ = FindCommandServer(record_->servers, path);
        token_ = record_->startup();
        if (token_ == 0) Unusable(path, "start-up answered 0");
    } catch (...) {
        CloseLibrary(library_);
        throw;
    }
}

Module::~Module() {
    // Shut-down has to come first: once the library is closed, record_ points at memory that may
    // be gone.
    record_->shutdown();
    CloseLibrary(library_);
}

std::int32_t Module::Activate(CommandContext* context) const {
    return activate_(kActivationInterfaceVersion, 0, context);
}

}  // namespace modeler
