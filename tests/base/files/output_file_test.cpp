// Writing an output: a stream gets every piece as it is written, a name that leads to a pipe is
// the pipe, and a file that cannot be put in place leaves no temporary beside it.
#include "base/files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/problems/located_problem.h"
#include "tests/support/slurp.h"
#include "tests/support/test_folder.h"

namespace files {
namespace {

namespace fs = std::filesystem;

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

}  // namespace
}  // namespace files
