// Asked when the tree window is about to close and the mesh has changes that nothing will write:
// write them to a file the user names (offered: a new file beside the mesh), discard them, or go
// back to the window. A file that exists, the mesh's own file above all, is written over only
// once the user says so; a name that cannot be written is refused at once, with the reason.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "standins/terminal/field_editor.h"
#include "standins/terminal/keys.h"

namespace term {

enum class CloseAnswer { Undecided, GoBack, Discard, Write };

// What the program that writes the file knows against a name (it is one of the run's other
// outputs, say): throws problems::ProblemError saying why the file cannot be taken.
using SaveCheck = std::function<void(const std::string& path)>;

class ClosePrompt {
public:
    ClosePrompt(std::string input, std::string suggested, SaveCheck check = {});

    CloseAnswer Key(KeyPress key);
    // Ctrl-C at the prompt goes back to the window, as Esc does.
    CloseAnswer Interrupt() { return CloseAnswer::GoBack; }

    // The prompt's lines, the field's line (when a file is being named) left empty for the field.
    std::vector<std::string> Lines() const;
    // The line of Lines() that shows the field, -1 when none does.
    int FieldLine() const;
    FieldEditor& Field() { return field_; }
    // The file to write, once the answer is Write.
    const std::string& Path() const { return path_; }

private:
    enum class Stage { Choose, Name, Confirm };
    CloseAnswer Choose(KeyPress key);
    CloseAnswer Name(KeyPress key);
    CloseAnswer Confirm(KeyPress key);
    // Whether the program's check refused the name, the reason then noted.
    bool Refused();

    std::string input_;
    std::string suggested_;
    SaveCheck check_;
    Stage stage_ = Stage::Choose;
    FieldEditor field_;
    std::string path_;
    std::string note_;  // why the name was not taken, or what the confirmation is about
};

}  // namespace term
