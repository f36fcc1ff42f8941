// The stand-in toolkit's interactive front end: a kx::InputSource that draws the windows in the
// terminal with ncurses and turns keys and the mouse into toolkit input. Linux only.
#pragma once

#include <memory>
#include <string>

#include "platform/kxtools3/driver.h"

namespace term {

class TerminalInput : public kx::InputSource {
public:
    // Takes over the terminal on standard input and output; null (with the reason in `why`) when
    // the terminal cannot be used.
    static std::unique_ptr<TerminalInput> Open(std::string& why);
    // Gives the terminal back as it was.
    ~TerminalInput() override;
    TerminalInput(const TerminalInput&) = delete;
    TerminalInput& operator=(const TerminalInput&) = delete;

    std::optional<kx::Input> Next(WObjHandle window) override;

private:
    struct State;
    explicit TerminalInput(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace term
