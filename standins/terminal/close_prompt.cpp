/*
 * Runs a small state machine, one key at a time, that ends in going back, discarding or writing to
 * path_. Choose leads to Name, where Enter expands the typed path, classifies it against the file
 * system and lets the caller's check refuse it. A free name is answered with Write at once, while
 * an existing file goes through Confirm first. note_ carries the reason or the question from the
 * step that set it to Lines(), which draws it.
 */
#include "standins/terminal/close_prompt.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/problems/located_problem.h"

namespace term {
namespace {

namespace fs = std::filesystem;

enum class Target { Empty, Free, Exists, IsInput, Folder, NoFolder, Unwritable };

// "~/" is the user's home folder, as a shell would have it.
std::string Expanded(const std::string& path) {
    // With HOME=/home/me, "~/a.obj" becomes "/home/me/a.obj". "~other/a.obj" stays as typed, and
    // so does everything when HOME is not set.
    const char* home = std::getenv("HOME");
    if (home != nullptr && (path == "~" || path.starts_with("~/"))) return home + path.substr(1);
    return path;
}

Target Check(const std::string& path, const std::string& input) {
    if (path.empty()) return Target::Empty;
    std::error_code error;
    // The order matters: a folder also exists, so it has to be recognised before the test for
    // existing files would offer to write over it.
    if (fs::is_directory(path, error)) return Target::Folder;
    fs::path folder = fs::path(path).parent_path();
    // A bare name such as "out.obj" has an empty parent, which means the current folder.
    if (folder.empty()) folder = ".";
    if (!fs::is_directory(folder, error)) return Target::NoFolder;
    if (access(folder.c_str(), W_OK) != 0) return Target::Unwritable;
    if (!fs::exists(path, error)) return Target::Free;
    // equivalent compares the files themselves and not their spelling, so a link or another path
    // to the input is recognised too. If the comparison fails the answer is Exists, which still
    // asks.
    return fs::equivalent(path, input, error) ? Target::IsInput : Target::Exists;
}

bool Is(KeyPress key, char c) {
    // c must be a lower-case letter: for 'd' the second comparison is with 100 - 97 + 65 = 68,
    // 'D'.
    return key.key == Key::Char && (key.ch == char32_t(c) || key.ch == char32_t(c - 'a' + 'A'));
}

}  // namespace

ClosePrompt::ClosePrompt(std::string input, std::string suggested, SaveCheck check)
    : input_(std::move(input)), suggested_(std::move(suggested)), check_(std::move(check)) {}

bool ClosePrompt::Refused() {
    // Calling an empty std::function would throw, so having no check means no refusal.
    if (!check_) return false;
    try {
        check_(path_);
        return false;
    } catch (const problems::ProblemError& refused) {
        note_ = refused.what();
        return true;
    }
}

CloseAnswer ClosePrompt::Key(KeyPress key) {
    switch (stage_) {
        case Stage::Choose: return Choose(key);
        case Stage::Name: return Name(key);
        case Stage::Confirm: return Confirm(key);
    }
    return CloseAnswer::Undecided;
}

CloseAnswer ClosePrompt::Choose(KeyPress key) {
    if (key.key == Key::Escape) return CloseAnswer::GoBack;
    if (Is(key, 'd')) return CloseAnswer::Discard;
    if (Is(key, 'w') || key.key == Key::Enter) {
        stage_ = Stage::Name;
        // A name entered earlier is offered again, in its expanded form, before the suggestion. It
        // starts selected, so typing replaces it.
        field_ = FieldEditor(path_.empty() ? suggested_ : path_, true);
        note_.clear();
    }
    return CloseAnswer::Undecided;
}

CloseAnswer ClosePrompt::Name(KeyPress key) {
    if (key.key == Key::Escape) {
        stage_ = Stage::Choose;
        return CloseAnswer::Undecided;
    }
    if (key.key != Key::Enter) {
        field_.Apply(key);
        return CloseAnswer::Undecided;
    }
    // Stored before the checks because Refused() reads path_, as does the caller through Path()
    // after Write.
    path_ = Expanded(field_.Text());
    const Target target = Check(path_, input_);
    // Asked before the question of writing over: a name that will be refused is not worth one.
    if ((target == Target::Free || target == Target::Exists || target == Target::IsInput) && Refused())
        return CloseAnswer::Undecided;
    switch (target) {
        case Target::Free: return CloseAnswer::Write;
        case Target::Empty: note_ = "type the name of a file"; break;
        case Target::Folder: note_ = path_ + " is a folder"; break;
        case Target::NoFolder: note_ = "there is no folder " + fs::path(path_).parent_path().string(); break;
        case Target::Unwritable: note_ = "no file can be written in that folder"; break;
        case Target::Exists:
            note_ = path_ + " exists: write over it?";
            stage_ = Stage::Confirm;
            break;
        case Target::IsInput:
            note_ = path_ + " is the mesh this session opened: write over it?";
            stage_ = Stage::Confirm;
            break;
    }
    return CloseAnswer::Undecided;
}

CloseAnswer ClosePrompt::Confirm(KeyPress key) {
    // The caller's check has already accepted path_ before this stage is entered. Enter is not
    // taken as yes, so pressing it twice in the field does not write over a file.
    if (Is(key, 'y')) return CloseAnswer::Write;
    if (Is(key, 'n') || key.key == Key::Escape) {
        stage_ = Stage::Name;
        // Otherwise the question would stay in place of the field's key help.
        note_.clear();
    }
    return CloseAnswer::Undecided;
}

std::vector<std::string> ClosePrompt::Lines() const {
    switch (stage_) {
        case Stage::Choose:
            return {"The mesh has changes that will not be written anywhere.",
                    "w: write them to a file   d: discard them   Esc: go back"};
        case Stage::Name:
            return {"Write the changed mesh to:", "", note_.empty() ? "Enter: write it there   Esc: go back" : note_};
        case Stage::Confirm: return {note_, "y: write over it   n: name another file"};
    }
    return {};
}

// Has to agree with Lines(), whose empty string at index 1 is the field's place.
int ClosePrompt::FieldLine() const { return stage_ == Stage::Name ? 1 : -1; }

}  // namespace term
