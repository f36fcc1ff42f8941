// The stand-in toolkit's interactive front end: a kx::InputSource that draws the windows in the
// terminal with ncurses and turns keys and the mouse into toolkit input. Linux only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "standins/kxtools3/driver.h"
#include "standins/terminal/close_prompt.h"

namespace term {

// What closing the tree window could lose, as the program running the session knows it.
struct UnsavedWork {
    std::function<bool()> unsaved;  // whether the mesh has changes that nothing will write
    std::function<bool()> changed;  // whether the mesh has changes that no file holds yet
    std::string input;              // the mesh file the session opened
    std::string suggested;          // the file the prompt offers to write them to
    SaveCheck check;                // what the program has against a file named there
};

// How the status line shows a notice: what the user should know, or an action that was refused.
enum class Tone { Note, Refused };

// What the status line says after the selected row's weight map, as the program that knows the
// mesh tells it (how many points the map weighs); empty for nothing.
using WeightMapNote = std::function<std::string(const std::string& weightMap)>;

class TerminalInput : public kx::InputSource {
public:
    // Takes over the terminal on standard input and output. Throws problems::ProblemError, placed in
    // no file, when the terminal cannot be used. Ctrl-C then closes the tree window as q does;
    // SIGTERM and SIGHUP close it too, a dialog or the close prompt first, asking nothing.
    static std::unique_ptr<TerminalInput> Open(UnsavedWork work, WeightMapNote weightMapNote = {});
    // Gives the terminal back as it was.
    ~TerminalInput() override;
    TerminalInput(const TerminalInput&) = delete;
    TerminalInput& operator=(const TerminalInput&) = delete;

    std::optional<kx::Input> Next(WObjHandle window) override;

    // Shown in the status line until the next key.
    void Notice(const std::string& text, Tone tone);
    // Puts the selection on that row of the tree window once the input just made is handled: the
    // program that knows the mesh says which row a change concerned after the tree was built anew.
    void Select(int row);

    // How the session ended: the file the user chose to write the changes to, whether the user
    // chose to discard them, whether Ctrl-C closed the window, and the signal (SIGTERM, SIGHUP)
    // that closed it without a prompt, 0 for none.
    const std::optional<std::string>& SaveTo() const;
    bool Discarded() const;
    bool Interrupted() const;
    int EndedBy() const;

private:
    struct State;
    explicit TerminalInput(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace term
