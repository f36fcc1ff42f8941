// Writing an output: a stream gets every piece as it is written, a name that leads to a pipe is
// the pipe, a pipe nobody reads is refused, a file that cannot be put in place leaves no temporary
// beside it, outputs go in together or not at all, and another user's link in a shared folder is
// not followed.
#include "base/files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/problems/located_problem.h"
#include "tests/support/slurp.h"
#include "tests/support/test_folder.h"

namespace files {

// The system's fsync, answering EIO for the descriptor set here: a write the disk could not take
// shows only there.
int g_failingFsync = -1;

}  // namespace files

extern "C" int fsync(int fd) {
    if (fd == files::g_failingFsync) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace files {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNoTmpfile = "OSTROD_NO_O_TMPFILE";

// The descriptor the next file opened gets, which an output opened now takes.
int NextDescriptor() {
    const int fd = dup(0);
    close(fd);
    return fd;
}

std::string Refusal(const std::function<void()>& action) {
    try {
        action();
    } catch (const problems::ProblemError& error) {
        return error.what();
    }
    return "";
}

class OutputFiles : public test_support::TestFolder {
protected:
    OutputFiles() : TestFolder("files-output") {}

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
        return names;
    }
};

// What is in the pipe now, without waiting for more.
std::string Waiting(int fd) {
    std::string text;
    char buffer[256];
    for (ssize_t count; (count = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(count));
    return text;
}

// A terminal or a pipe is watched as the run goes (--log to a terminal): each piece reaches it when
// it is written, not at the commit.
TEST_F(OutputFiles, AStreamGetsEachPieceAsItIsWritten) {
    const std::string fifo = Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    OutputFile out(fifo);
    EXPECT_TRUE(out.IsStream());
    out.Open();
    out.Write("beginEdit 1");
    out.Write("\n");
    EXPECT_EQ(Waiting(reader), "beginEdit 1\n");
    out.Write("endEdit 0\n");
    EXPECT_EQ(Waiting(reader), "endEdit 0\n");
    out.Commit();
    EXPECT_EQ(Waiting(reader), "");
    close(reader);
}

// /dev/stdout into a pipe leads, through /proc/self/fd/1, to a link that names no file
// ("pipe:[N]"): the name is the pipe, whether given itself or through a link of its own.
TEST_F(OutputFiles, ANameThatLeadsToAPipeIsWrittenInto) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);
    const std::string name = "/proc/self/fd/" + std::to_string(ends[1]);
    fs::create_symlink(name, Path("link"));
    for (const std::string& path : {name, Path("link")}) {
        SCOPED_TRACE(path);
        OutputFile out(path);
        EXPECT_TRUE(out.IsStream());
        out.Open();
        out.Write("written\n");
        out.Commit();
        EXPECT_EQ(Waiting(ends[0]), "written\n");
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"link"});
    close(ends[0]);
    close(ends[1]);
}

// The file's place was taken by a folder after it was checked: the rename fails, the old content
// (the folder) is as it was, and the temporary is gone.
TEST_F(OutputFiles, AFailedRenameLeavesNoTemporary) {
    const std::string target = Write("out.json", "old");
    OutputFile out(target);
    out.Open();
    out.Write("new");
    fs::remove(target);
    fs::create_directory(target);
    Write("out.json/kept", "kept");
    try {
        out.Commit();
        FAIL() << "put in place over a folder";
    } catch (const problems::ProblemError& error) {
        EXPECT_STREQ(error.what(), (target + ": cannot be replaced: is a folder").c_str());
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"out.json"});
    EXPECT_EQ(test_support::Slurp(Path("out.json/kept")), "kept");
}

// What the disk could not take is told at fsync only: the output is an error, the target as it
// was, and nothing left beside it.
TEST_F(OutputFiles, AWriteThatFailsAtFsyncIsAnError) {
    const std::string target = Write("out.json", "old");
    OutputFile out(target);
    g_failingFsync = NextDescriptor();
    out.Open();
    out.Write("new");
    EXPECT_EQ(Refusal([&] { out.Commit(); }), target + ": cannot be written: an input/output error");
    g_failingFsync = -1;
    EXPECT_EQ(test_support::Slurp(target), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.json"});
}

// Outputs go in together: one that cannot be written leaves every other as it was, the one
// written before it too; one that cannot be put in place says which went in before it.
TEST_F(OutputFiles, TogetherOrNotAtAll) {
    const std::string first = Write("first.json", "old");
    const std::string second = Write("second.svg", "old");
    {
        OutputFile a(first), b(second);
        a.Open();
        g_failingFsync = NextDescriptor();
        b.Open();
        a.Write("new");
        b.Write("new");
        EXPECT_EQ(Refusal([&] { CommitTogether({&a, &b}); }), second + ": cannot be written: an input/output error");
        g_failingFsync = -1;
    }
    EXPECT_EQ(test_support::Slurp(first), "old");
    EXPECT_EQ(test_support::Slurp(second), "old");
    OutputFile a(first), b(second);
    a.Open();
    b.Open();
    a.Write("new");
    b.Write("new");
    fs::remove(second);
    fs::create_directory(second);
    EXPECT_EQ(Refusal([&] {
                  CommitTogether({&a, &b});
              }),
              second + ": cannot be replaced: is a folder (already in place: " + first + ")");
    EXPECT_EQ(test_support::Slurp(first), "new");
    EXPECT_EQ(Names().size(), 2u);
}

// Where the file system has no O_TMPFILE, a temporary with a name is made only when the output is
// written, and removed when it is not put in place.
TEST_F(OutputFiles, WithoutTmpfileTheNamedTemporaryLivesOnlyWhileTheOutputIsWritten) {
    setenv(kNoTmpfile, "1", 1);
    const std::string target = Write("out.json", "old");
    {
        OutputFile out(target);
        out.Open();
        out.Write("new");
        EXPECT_EQ(Names(), std::vector<std::string>{"out.json"}) << "made before the output is written";
        out.Complete();
        EXPECT_EQ(Names().size(), 2u);
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"out.json"}) << "left behind";
    WriteWholeFile(target, "new");
    unsetenv(kNoTmpfile);
    EXPECT_EQ(test_support::Slurp(target), "new");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.json"});
}

// A replaced file keeps its mode, whether its content went into a file with no name or into a
// named temporary.
TEST_F(OutputFiles, AReplacedFileKeepsItsMode) {
    const std::string target = Write("out.json", "old");
    for (const bool tmpfile : {true, false}) {
        SCOPED_TRACE(tmpfile ? "O_TMPFILE" : "without O_TMPFILE");
        ASSERT_EQ(chmod(target.c_str(), 0604), 0);
        if (!tmpfile) setenv(kNoTmpfile, "1", 1);
        WriteWholeFile(target, tmpfile ? "new" : "newer");
        unsetenv(kNoTmpfile);
        struct stat facts {};
        ASSERT_EQ(stat(target.c_str(), &facts), 0);
        EXPECT_EQ(facts.st_mode & 07777, 0604u);
        EXPECT_EQ(test_support::Slurp(target), tmpfile ? "new" : "newer");
        EXPECT_EQ(Names(), std::vector<std::string>{"out.json"});
    }
}

// A signal that ends the program while a named temporary exists removes it first; one that is
// ignored leaves it to its owner, who goes on.
TEST_F(OutputFiles, ASignalThatEndsTheProgramRemovesTheNamedTemporary) {
    setenv(kNoTmpfile, "1", 1);
    const std::string target = Write("out.json", "old");
    for (const bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "ignored" : "ending");
        const pid_t child = fork();
        if (child == 0) {
            if (ignored) std::signal(SIGTERM, SIG_IGN);
            OutputFile out(target);
            out.Open();
            out.Write("new");
            out.Complete();
            raise(SIGTERM);
            out.Place();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (ignored) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_EQ(test_support::Slurp(target), "new");
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
            EXPECT_EQ(test_support::Slurp(target), "old");
        }
        EXPECT_EQ(Names(), std::vector<std::string>{"out.json"});
    }
    unsetenv(kNoTmpfile);
}

// Opening a pipe for writing waits for a reader: one with none is refused at once.
TEST_F(OutputFiles, APipeNobodyReadsIsRefused) {
    const std::string fifo = Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    OutputFile out(fifo);
    EXPECT_EQ(Refusal([&] { out.Open(); }), fifo + ": a pipe that nobody reads: refused rather than waited on");
}

// In a folder everyone may write that keeps each one's files their own (/tmp), a link is followed
// for its owner or the folder's, as the system follows it; another user's is refused, whether it
// leads to a file or to a device.
TEST_F(OutputFiles, AnotherUsersLinkInASharedFolderIsNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make a link of another user";
    const std::string shared = Path("shared");
    fs::create_directory(shared);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string victim = Write("victim", "precious");
    constexpr uid_t kOther = 4321;
    for (const auto& [name, target] : {std::pair{"file", victim}, std::pair{"device", std::string("/dev/null")}}) {
        const std::string link = shared + "/" + name;
        fs::create_symlink(target, link);
        ASSERT_EQ(lchown(link.c_str(), kOther, kOther), 0);
        EXPECT_EQ(Refusal([&] { OutputFile out(link); }),
                  link + ": a symbolic link that another user made in the shared folder " + shared +
                      ": not followed, as the system does not follow it");
    }
    // The folder's owner's link is followed.
    ASSERT_EQ(chown(shared.c_str(), kOther, kOther), 0);
    WriteWholeFile(shared + "/file", "new");
    EXPECT_EQ(test_support::Slurp(victim), "new");
}

}  // namespace
}  // namespace files
