// Reading an input whole under its limit: a stream of exactly the limit is taken, one byte more is
// refused as soon as it is passed. The limit is the test's (the program's is 1 GiB), so that no
// test reads a gigabyte.
#include "base/files/input_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <thread>

#include "base/problems/located_problem.h"

namespace files {
namespace {

// Reads, through its name as any path is read, a pipe that is fed `size` bytes and then closed.
std::string ReadPipeOf(std::size_t size, std::size_t limit) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);  // fewer turns between the two; the default will do
    std::thread writer([&] {
        const std::string chunk(std::size_t{1} << 20, 'x');
        for (std::size_t left = size; left > 0;) {
            const ssize_t wrote = write(ends[1], chunk.data(), std::min(left, chunk.size()));
            if (wrote <= 0) break;  // the reader stopped: it refused
            left -= static_cast<std::size_t>(wrote);
        }
        close(ends[1]);
    });
    std::string text;
    try {
        text = ReadInputFile("/proc/self/fd/" + std::to_string(ends[0]), "big", limit);
    } catch (...) {
        close(ends[0]);  // the writer blocked in a full pipe hears that no one reads any more
        writer.join();
        throw;
    }
    writer.join();
    close(ends[0]);
    return text;
}

struct Limit {
    std::size_t bytes;
    const char* said;
};

TEST(InputFile, TakesExactlyItsLimitAndRefusesOneByteMore) {
    // The writer is told by a failed write, not by a signal, that the reader stopped.
    std::signal(SIGPIPE, SIG_IGN);
    for (const Limit& limit :
         {Limit{std::size_t{3} << 20, "3 MiB"}, Limit{(std::size_t{1} << 20) + 1, "1048577 bytes"}}) {
        SCOPED_TRACE(limit.said);
        EXPECT_EQ(ReadPipeOf(limit.bytes, limit.bytes).size(), limit.bytes);
        try {
            ReadPipeOf(limit.bytes + 1, limit.bytes);
            FAIL() << "one byte past the limit was taken";
        } catch (const problems::ProblemError& error) {
            EXPECT_EQ(std::string(error.what()), std::string("big: larger than ") + limit.said + ": not read further");
        }
    }
}

}  // namespace
}  // namespace files
