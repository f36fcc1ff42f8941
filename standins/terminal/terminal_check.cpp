// Asked in a child process: a terminal the library cannot use leaves memory of the library's own
// behind for good, and the program is to end cleanly with its message.
#include "standins/terminal/terminal_check.h"

#include <ncurses.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/problems/located_problem.h"

// The terminal library's own, declared in term.h, whose names (a struct "term" among them) are
// macros and types that clash with ours.
extern "C" int setupterm(const char* name, int fd, int* found);

namespace term {
namespace {

// How the child ends.
constexpr int kUsable = 0;
constexpr int kUnknown = 1;
constexpr int kNoDatabase = 2;

[[noreturn]] void Refuse(const std::string& why) {
    throw problems::ProblemError("the terminal cannot be used: " + why);
}

}  // namespace

void CheckTerminal() {
    const pid_t child = fork();
    if (child == 0) {
        int found = 0;
        const int answer = setupterm(nullptr, STDOUT_FILENO, &found);
        _exit(answer == OK ? kUsable : found == 0 ? kUnknown : kNoDatabase);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) Refuse("it could not be tried");
    const char* variable = std::getenv("TERM");
    const std::string named = variable != nullptr ? std::string("TERM=") + variable : "TERM is not set";
    switch (WEXITSTATUS(status)) {
        case kUsable: return;
        case kUnknown: Refuse(named + ", which the terminal database does not know (set TERM, or give --script)");
        default: Refuse("no terminal database was found (" + named + ")");
    }
}

}  // namespace term
