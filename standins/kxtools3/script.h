// A parsed script: one command per line that had one.
#pragma once

#include <optional>
#include <string>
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

class Script {
public:
    std::string file;
    std::vector<Command> commands;
};

}  // namespace kx
