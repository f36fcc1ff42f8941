// A parsed script: one command per line that had one.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "standins/kxtools3/driver.h"

namespace kx {

// A row as the script names it: by its index in display order, or by its column-0 text.
struct RowRef {
    std::optional<int> index;
    std::string text;
};

struct Command {
    enum class Kind { Rows, Print, Caption, Input };
    Kind kind = Kind::Input;
    int line = 0;
    Input input;          // its rows and button filled in from the refs and the label when it runs
    RowRef row;           // click, double-click, expand, collapse, drag
    RowRef target;        // drag ... onto
    std::string button;   // press: the button's label
    std::string caption;  // caption: the line it writes
};

// The script keeps its text and parses each command again as it comes to run: the text was checked
// whole before anything ran, and every command held parsed would take some 40 times the text (a
// line "close" is 6 bytes, its Command over 200), where the text itself is the most a script takes.
class Script {
public:
    // Where the next command is looked for: a place in the text and the number of the line before it.
    struct Cursor {
        std::size_t at = 0;
        int line = 0;
    };

    Script(std::string name, std::string text, std::size_t start, std::size_t count)
        : file(std::move(name)), text_(std::move(text)), start_(start), count_(count) {}

    std::string file;
    // How many commands it holds.
    std::size_t Count() const { return count_; }
    Cursor Start() const { return {start_, 0}; }
    // The command at or after the cursor, which moves past it; nullopt after the last.
    std::optional<Command> Next(Cursor& cursor) const;

private:
    std::string text_;
    std::size_t start_;  // past a byte-order mark
    std::size_t count_;
};

}  // namespace kx
