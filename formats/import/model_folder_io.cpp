#include "formats/import/model_folder_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string_view>
#include <vector>

#include "base/text/visible_text.h"

namespace importer {
namespace {

constexpr const char* kOutside = "outside the model's folder";
constexpr const char* kNotRegular = "not a regular file";
constexpr const char* kForWriting = "opened for writing";

constexpr int kMostLinks = 40;  // as the kernel itself follows

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The name with its percent-escapes ("%20") made the bytes they stand for; false when it has none,
// or one that stands for NUL.
bool Unescaped(const char* name, std::string& out) {
    out.clear();
    bool any = false;
    for (const char* at = name; *at != '\0'; ++at) {
        const int high = at[0] == '%' ? HexDigit(at[1]) : -1;
        const int low = high >= 0 ? HexDigit(at[2]) : -1;
        if (low < 0) {
            out += *at;
            continue;
        }
        if (high == 0 && low == 0) return false;
        out += char(high * 16 + low);
        at += 2;
        any = true;
    }
    return any;
}

// The parts of a path, "" and "." left out.
void PushParts(std::string_view path, std::deque<std::string>& parts, bool front) {
    std::vector<std::string> found;
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        const std::string_view part = path.substr(at, slash - at);
        if (!part.empty() && part != ".") found.emplace_back(part);
        at = slash + 1;
    }
    if (front) parts.insert(parts.begin(), found.begin(), found.end());
    else parts.insert(parts.end(), found.begin(), found.end());
}

// The real path of a name however long it is, found a part at a time from the folder reached so
// far, as the kernel walks it, where realpath and /proc/self/fd stop at PATH_MAX; with the facts of
// the file it leads to. Empty where the name leads nowhere.
std::string LongRealPath(const std::string& name, struct stat& facts) {
    std::deque<std::string> parts;
    if (!name.starts_with('/')) {
        char* here = getcwd(nullptr, 0);  // glibc's, unlike the kernel's, has no limit
        if (here == nullptr) return {};
        PushParts(here, parts, false);
        std::free(here);
    }
    PushParts(name, parts, false);
    std::string real;
    int folder = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    int links = 0;
    bool found = folder >= 0 && fstat(folder, &facts) == 0;
    while (found && !parts.empty()) {
        const std::string part = std::move(parts.front());
        parts.pop_front();
        const bool last = parts.empty();
        if (part == "..") {
            if (!real.empty()) real.erase(real.rfind('/'));
        } else {
            found = fstatat(folder, part.c_str(), &facts, AT_SYMLINK_NOFOLLOW) == 0;
            if (found && S_ISLNK(facts.st_mode)) {
                char target[PATH_MAX];
                const ssize_t length = readlinkat(folder, part.c_str(), target, sizeof target);
                found = length > 0 && length < ssize_t(sizeof target) && ++links <= kMostLinks;
                if (!found) break;
                const std::string_view to(target, std::size_t(length));
                PushParts(to, parts, true);
                if (to.starts_with('/')) {
                    real.clear();
                    close(folder);
                    folder = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
                    found = folder >= 0 && fstat(folder, &facts) == 0;
                }
                continue;
            }
            real += "/" + part;
            if (last || !found) break;
        }
        const int next = openat(folder, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        close(folder);
        folder = next;
        found = folder >= 0 && fstat(folder, &facts) == 0;
    }
    if (folder >= 0) close(folder);
    if (!found) return {};
    return real.empty() ? "/" : real;
}

std::string RealPath(const char* name) {
    char real[PATH_MAX];
    if (realpath(name, real) != nullptr) return real;
    struct stat facts {};
    return errno == ENAMETOOLONG ? LongRealPath(name, facts) : std::string();
}

// The real path of an open file, as the system names it; past PATH_MAX, the name's, when it still
// leads to that very file.
std::string RealPathOf(int fd, const char* name) {
    char real[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), real, sizeof real - 1);
    if (length > 0) return std::string(real, std::size_t(length));
    struct stat opened {
    }, named{};
    if (errno != ENAMETOOLONG || fstat(fd, &opened) != 0) return {};
    std::string path = LongRealPath(name, named);
    return named.st_dev == opened.st_dev && named.st_ino == opened.st_ino ? path : std::string();
}

// A file opened for reading, buffered, its size from the file itself.
class FileStream : public Assimp::IOStream {
public:
    explicit FileStream(std::FILE* file) : file_(file) {}
    ~FileStream() override { std::fclose(file_); }
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    std::size_t Read(void* into, std::size_t size, std::size_t count) override {
        return size == 0 || count == 0 ? 0 : std::fread(into, size, count, file_);
    }
    std::size_t Write(const void*, std::size_t, std::size_t) override { return 0; }
    aiReturn Seek(std::size_t offset, aiOrigin origin) override {
        const int whence = origin == aiOrigin_SET ? SEEK_SET : origin == aiOrigin_CUR ? SEEK_CUR : SEEK_END;
        return fseeko(file_, off_t(offset), whence) == 0 ? aiReturn_SUCCESS : aiReturn_FAILURE;
    }
    std::size_t Tell() const override { return std::size_t(std::max<off_t>(ftello(file_), 0)); }
    std::size_t FileSize() const override {
        struct stat status;
        return fstat(fileno(file_), &status) == 0 ? std::size_t(status.st_size) : 0;
    }
    void Flush() override {}

private:
    std::FILE* file_;
};

}  // namespace

ModelFolderIO::ModelFolderIO(const std::string& model) : model_(RealPath(model.c_str())) {
    const std::size_t slash = model_.rfind('/');
    folder_ = slash == std::string::npos ? std::string() : model_.substr(0, slash + 1);
}

// Each file once, however the readers spell its name: by its real path.
void ModelFolderIO::Refuse(const char* name, const std::string& real, const char* why) const {
    if (std::find(refused_.begin(), refused_.end(), real) != refused_.end()) return;
    refused_.push_back(real);
    refusals_.push_back({name, text::QuotedText(name) + " (" + why + ")"});
}

std::vector<std::string> ModelFolderIO::Refusals() const {
    std::vector<std::string> told;
    for (const Refusal& refusal : refusals_)
        if (std::find(namesOpened_.begin(), namesOpened_.end(), refusal.name) == namesOpened_.end())
            told.push_back(refusal.said);
    return told;
}

int ModelFolderIO::OpenForReading(const char* name) const {
    return open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

ModelFolderIO::Verdict ModelFolderIO::Judge(const char* name, int fd, std::string& real) const {
    struct stat status;
    const bool known = fd >= 0 ? fstat(fd, &status) == 0 : stat(name, &status) == 0;
    if (!known) return Verdict::Missing;
    // A folder is no file a reader can take, and no danger: it is only not there.
    if (S_ISDIR(status.st_mode)) return Verdict::Missing;
    real = fd >= 0 ? RealPathOf(fd, name) : RealPath(name);
    const bool inside = !folder_.empty() && (real == model_ || real.rfind(folder_, 0) == 0);
    if (!inside) {
        Refuse(name, real, kOutside);
        return Verdict::Refused;
    }
    if (!S_ISREG(status.st_mode)) {
        Refuse(name, real, kNotRegular);
        return Verdict::Refused;
    }
    return Verdict::Taken;
}

// assimp's glTF reader takes a buffer's URI for a file name, percent-escapes and all, where a URI
// writes a space "%20": a name that is not there is judged once more unescaped (then as that name,
// so that an escaped ".." leads out of the folder no more than a plain one).
ModelFolderIO::Verdict ModelFolderIO::JudgeAsNamed(const char*& name, std::string& unescaped, std::string& real) const {
    const Verdict verdict = Judge(name, -1, real);
    if (verdict != Verdict::Missing || !Unescaped(name, unescaped)) return verdict;
    name = unescaped.c_str();
    return Judge(name, -1, real);
}

bool ModelFolderIO::Exists(const char* name) const {
    std::string real, unescaped;
    return name != nullptr && JudgeAsNamed(name, unescaped, real) == Verdict::Taken;
}

Assimp::IOStream* ModelFolderIO::Open(const char* name, const char* mode) {
    if (name == nullptr || mode == nullptr) return nullptr;
    if (std::strpbrk(mode, "wa+") != nullptr) {
        Refuse(name, name, kForWriting);
        return nullptr;
    }
    // A name that is no regular file is let go before it is opened: opening some devices acts.
    std::string real, unescaped;
    if (JudgeAsNamed(name, unescaped, real) != Verdict::Taken) return nullptr;
    const int fd = OpenForReading(name);
    // Judged again as opened, in case the name was changed in between.
    if (fd < 0 || Judge(name, fd, real) != Verdict::Taken) {
        if (fd >= 0) close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        close(fd);
        return nullptr;
    }
    if (std::find(opened_.begin(), opened_.end(), real) == opened_.end()) opened_.push_back(real);
    if (std::find(namesOpened_.begin(), namesOpened_.end(), name) == namesOpened_.end()) namesOpened_.push_back(name);
    return new FileStream(file);
}

void ModelFolderIO::Close(Assimp::IOStream* stream) { delete stream; }

}  // namespace importer
