// The host program at a terminal of its own: a pseudo-terminal of a given size, the keys typed
// into it as a person's terminal sends them, the screen it paints read and let go. For the
// benchmarks that time keys from the terminal's side.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bench {

struct TerminalRun {
    std::vector<std::string> arguments;  // after the program's name
    std::string keys;                    // the bytes typed, once the window is first painted
    int columns = 120;
    int lines = 40;
};

// Runs ostrod-host of the program folder in a pseudo-terminal (TERM xterm-256color, a UTF-8
// locale). The keys are typed once the screen shows the window's title, all of them, as fast as
// the program takes them; answers the milliseconds from the first key to the program's exit, or
// nullopt when it did not exit with status 0.
std::optional<double> RunAtTerminal(const TerminalRun& run);

// What a terminal sends for the keys the tree window is driven with.
namespace keys {
// The cursor keys as a terminal in its keypad mode sends them, which the window asks for.
inline constexpr const char* kUp = "\x1bOA";
inline constexpr const char* kDown = "\x1bOB";
inline constexpr const char* kRight = "\x1bOC";
inline constexpr const char* kLeft = "\x1bOD";
inline constexpr const char* kHome = "\x1bOH";
inline constexpr const char* kEnd = "\x1bOF";
inline constexpr const char* kPageUp = "\x1b[5~";
inline constexpr const char* kPageDown = "\x1b[6~";
inline constexpr const char* kEnter = "\r";
inline constexpr const char* kRedo = "\x12";  // Ctrl-R
// The wheel turned down a notch over the tree, as an xterm reports it (SGR encoding, the one
// xterm-256color's description names; columns and lines from 0).
std::string WheelDown(int column, int line);
}  // namespace keys

}  // namespace bench
