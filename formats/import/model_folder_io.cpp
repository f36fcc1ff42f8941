#include "formats/import/model_folder_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/text/visible_text.h"

namespace importer {
namespace {

constexpr const char* kOutside = "outside the model's folder";
constexpr const char* kNotRegular = "not a regular file";
constexpr const char* kForWriting = "opened for writing";

std::string RealPath(const char* name) {
    char real[PATH_MAX];
    return realpath(name, real) != nullptr ? std::string(real) : std::string();
}

// The real path of an open file, as the system names it.
std::string RealPathOf(int fd) {
    char real[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), real, sizeof real - 1);
    return length > 0 ? std::string(real, std::size_t(length)) : std::string();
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
    refusals_.push_back(text::QuotedText(name) + " (" + why + ")");
}

ModelFolderIO::Verdict ModelFolderIO::Judge(const char* name, int fd, std::string& real) const {
    struct stat status;
    const bool known = fd >= 0 ? fstat(fd, &status) == 0 : stat(name, &status) == 0;
    if (!known) return Verdict::Missing;
    // A folder is no file a reader can take, and no danger: it is only not there.
    if (S_ISDIR(status.st_mode)) return Verdict::Missing;
    real = fd >= 0 ? RealPathOf(fd) : RealPath(name);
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

bool ModelFolderIO::Exists(const char* name) const {
    std::string real;
    return name != nullptr && Judge(name, -1, real) == Verdict::Taken;
}

Assimp::IOStream* ModelFolderIO::Open(const char* name, const char* mode) {
    if (name == nullptr || mode == nullptr) return nullptr;
    if (std::strpbrk(mode, "wa+") != nullptr) {
        Refuse(name, name, kForWriting);
        return nullptr;
    }
    // A name that is no regular file is let go before it is opened: opening some devices acts.
    std::string real;
    if (Judge(name, -1, real) != Verdict::Taken) return nullptr;
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
    return new FileStream(file);
}

void ModelFolderIO::Close(Assimp::IOStream* stream) { delete stream; }

}  // namespace importer
