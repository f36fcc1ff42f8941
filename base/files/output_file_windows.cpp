// Output files on Windows. The content is written into a new file of a random name beside the
// target, made only if no file of that name exists, and moved over the target in one step. A
// device (NUL, or /dev/null as wine names it) answers to no file attributes but opens as a
// character device: it is written into.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>

#include "base/files/output_file_windows.h"
#include "base/problems/located_problem.h"

namespace files {
namespace {

constexpr int kNameTries = 100;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

std::string FolderOf(const std::string& path) {
    const std::size_t slash = LastSeparator(path);
    if (slash == std::string::npos) return ".";
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = LastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Words(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND: return "no such file";
        case ERROR_PATH_NOT_FOUND: return "its folder does not exist";
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION: return "permission denied";
        case ERROR_FILENAME_EXCED_RANGE: return "the name is too long";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return "no space left on the device";
        case ERROR_WRITE_PROTECT: return "on a read-only file system";
        default: return "system error " + std::to_string(error);
    }
}

HANDLE OpenExisting(const std::string& path, DWORD access) {
    return CreateFileA(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::optional<FileIdentity> IdentityOf(HANDLE file, std::string name = {}) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
    // Names differ in case only are one name here.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return FileIdentity{info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
                        std::move(name)};
}

// Whether two handles open one file. A standard handle under wine tells no volume (its serial
// number is 0): the file's times, to the 100 ns, stand in for it there.
bool SameFile(HANDLE a, HANDLE b) {
    FILE_ID_INFO idA{}, idB{};
    if (!GetFileInformationByHandleEx(a, FileIdInfo, &idA, sizeof idA) ||
        !GetFileInformationByHandleEx(b, FileIdInfo, &idB, sizeof idB) ||
        std::memcmp(&idA.FileId, &idB.FileId, sizeof idA.FileId) != 0)
        return false;
    if (idA.VolumeSerialNumber != 0 && idB.VolumeSerialNumber != 0)
        return idA.VolumeSerialNumber == idB.VolumeSerialNumber;
    FILE_BASIC_INFO timesA{}, timesB{};
    return GetFileInformationByHandleEx(a, FileBasicInfo, &timesA, sizeof timesA) &&
           GetFileInformationByHandleEx(b, FileBasicInfo, &timesB, sizeof timesB) &&
           timesA.CreationTime.QuadPart == timesB.CreationTime.QuadPart &&
           timesA.LastWriteTime.QuadPart == timesB.LastWriteTime.QuadPart &&
           timesA.ChangeTime.QuadPart == timesB.ChangeTime.QuadPart;
}

// The program's standard output or error when that stream writes to the very file `target` opens.
std::FILE* StandardStreamOf(HANDLE target) {
    for (const DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        const HANDLE stream = GetStdHandle(which);
        if (stream == INVALID_HANDLE_VALUE || stream == nullptr || GetFileType(stream) != FILE_TYPE_DISK) continue;
        if (SameFile(stream, target)) return which == STD_OUTPUT_HANDLE ? stdout : stderr;
    }
    return nullptr;
}

std::string RandomName(const std::string& path) {
    static std::mt19937_64 random{std::random_device{}()};
    return FolderOf(path) + "\\." + NameOf(path) + "." + std::to_string(random()) + ".tmp";
}

}  // namespace

std::optional<FileIdentity> RegularFileIdentity(const std::string& path) {
    if (path == "-") return std::nullopt;
    const HANDLE file = OpenExisting(path, 0);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<FileIdentity> identity;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (GetFileType(file) == FILE_TYPE_DISK && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        identity = IdentityOf(file);
    CloseHandle(file);
    return identity;
}

std::optional<FileIdentity> StandardInputIdentity() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == INVALID_HANDLE_VALUE || input == nullptr || GetFileType(input) != FILE_TYPE_DISK) return std::nullopt;
    return IdentityOf(input);
}

OutputFile::State::State(std::string asGiven) : given(std::move(asGiven)) { Resolve(); }

OutputFile::State::~State() {
    Close();
    if (!named.empty()) DeleteFileA(named.c_str());
}

void OutputFile::State::Fail(const std::string& message) const { throw problems::ProblemError(given, message); }

void OutputFile::State::Resolve() {
    const DWORD attributes = GetFileAttributesA(given.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) Fail("is a folder");
    const HANDLE existing = OpenExisting(given, GENERIC_WRITE);
    if (existing == INVALID_HANDLE_VALUE) return ResolveMissing(GetLastError(), attributes);
    if (GetFileType(existing) != FILE_TYPE_DISK) {
        kind = Kind::Stream;
    } else {
        kind = Kind::Replaced;
        identity = IdentityOf(existing);
        // The file the program's own standard output or error writes to is written into through
        // that stream, never replaced: replaced, it would lose what the program prints there.
        if ((standard = StandardStreamOf(existing))) {
            kind = Kind::Stream;
            identity.reset();
        }
    }
    CloseHandle(existing);
}

void OutputFile::State::ResolveMissing(DWORD why, DWORD attributes) {
    if (why == ERROR_PATH_NOT_FOUND) Fail("its folder " + FolderOf(given) + " does not exist");
    if (why != ERROR_FILE_NOT_FOUND || attributes != INVALID_FILE_ATTRIBUTES) Fail(Words(why));
    const HANDLE folder = OpenExisting(FolderOf(given), 0);
    if (folder == INVALID_HANDLE_VALUE) Fail("its folder " + FolderOf(given) + " does not exist");
    identity = IdentityOf(folder, NameOf(given));
    CloseHandle(folder);
}

void OutputFile::State::Put(std::string_view text) {
    if (standard) {
        // Flushed at once, after what the program had buffered there: in the order written.
        errno = 0;
        if (error == 0 &&
            (std::fwrite(text.data(), 1, text.size(), standard) != text.size() || std::fflush(standard) != 0))
            error = errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
        return;
    }
    for (std::size_t at = 0; error == 0 && at < text.size();) {
        DWORD written = 0;
        const auto size = static_cast<DWORD>(text.size() - at);
        if (!WriteFile(file, text.data() + at, size, &written, nullptr) || written == 0)
            error = GetLastError() ? GetLastError() : ERROR_DISK_FULL;
        at += written;
    }
}

void OutputFile::State::Close() {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
}

void OutputFile::Open() {
    State& state = *state_;
    if (state.standard) return;
    if (state.kind == Kind::Stream) {
        state.file = OpenExisting(state.given, GENERIC_WRITE);
        if (state.file == INVALID_HANDLE_VALUE) state.Fail("cannot be written: " + Words(GetLastError()));
        return;
    }
    for (int tries = 0; state.file == INVALID_HANDLE_VALUE && tries < kNameTries; ++tries) {
        state.named = RandomName(state.given);
        state.file =
            CreateFileA(state.named.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (state.file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (state.file == INVALID_HANDLE_VALUE) {
        const DWORD why = GetLastError();
        state.named.clear();
        state.Fail("cannot be written: " + Words(why));
    }
}

void OutputFile::Put(std::string_view text) { state_->Put(text); }

void OutputFile::State::Complete() {
    if (error == 0 && kind != Kind::Stream && !FlushFileBuffers(file)) error = GetLastError();
    Close();
    if (error != 0) Fail("cannot be written: " + Words(error));
}

void OutputFile::State::Place() {
    if (kind == Kind::Stream) return;
    if (!MoveFileExA(named.c_str(), given.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        const DWORD why = GetLastError();
        Fail("cannot be replaced: " + Words(why));
    }
    named.clear();
}

}  // namespace files
