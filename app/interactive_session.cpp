/*
 * Wraps the terminal front end where OSTROD_TERMINAL is defined, and otherwise offers the same
 * class with nothing behind it. Open makes a session only when descriptors 0 and 1 are both
 * terminals; notices and selections then go to the live input until Close ends it. What the person
 * answered can be read from the session only after Close has copied it.
 */
#include "app/interactive_session.h"

#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#include <io.h>
#define OSTROD_ISATTY _isatty
#else
#include <unistd.h>
#define OSTROD_ISATTY isatty
#endif

#include "app/say.h"
#include "base/text/visible_text.h"
#if defined(OSTROD_TERMINAL)
#include "standins/terminal/terminal_input.h"
#endif

namespace app {

#if defined(OSTROD_TERMINAL)

// Defined here to keep the term types out of the header.
struct InteractiveSession::Terminal {
    std::unique_ptr<term::TerminalInput> input;
};

std::unique_ptr<InteractiveSession> InteractiveSession::Open(
    const std::string& meshFile, const std::string& saveAs, std::function<bool()> unsaved, Refuse refuse,
    std::function<bool()> changed, std::function<std::string(const std::string&)> weightMapNote) {
    if (!OSTROD_ISATTY(0) || !OSTROD_ISATTY(1)) return nullptr;
    auto terminal = std::make_unique<Terminal>();
    terminal->input = term::TerminalInput::Open(
        {std::move(unsaved), std::move(changed), meshFile, saveAs, std::move(refuse)}, std::move(weightMapNote));
    return std::unique_ptr<InteractiveSession>(new InteractiveSession(std::move(terminal)));
}

// Valid only until Close, which destroys the input this refers to.
kx::InputSource& InteractiveSession::Input() { return *terminal_->input; }

void InteractiveSession::Notice(const std::string& text, bool refused, bool later) {
    if (terminal_->input) terminal_->input->Notice(text, refused ? term::Tone::Refused : term::Tone::Note);
    if (later) later_.push_back(text);
}

void InteractiveSession::Select(int row) {
    if (terminal_->input) terminal_->input->Select(row);
}

void InteractiveSession::Close() {
    // The destructor calls Close again; returning here keeps the copied answers and says no notice
    // twice.
    if (!terminal_->input) return;
    // These answers live in the input, so they are copied before the reset below.
    saveTo_ = terminal_->input->SaveTo();
    discarded_ = terminal_->input->Discarded();
    interrupted_ = terminal_->input->Interrupted();
    endedBy_ = terminal_->input->EndedBy();
    terminal_->input.reset();
    for (const std::string& text : later_) Say(text);
    later_.clear();
}

#else

struct InteractiveSession::Terminal {};

std::unique_ptr<InteractiveSession> InteractiveSession::Open(const std::string&, const std::string&,
                                                             std::function<bool()>, Refuse, std::function<bool()>,
                                                             std::function<std::string(const std::string&)>) {
    if (OSTROD_ISATTY(0) && OSTROD_ISATTY(1))
        Say(std::string(kProgram) + ": no interactive front end in this build: the window is closed at once");
    return nullptr;
}

// Open answers null in this build and the constructor is private, so no session exists to call
// this on.
kx::InputSource& InteractiveSession::Input() { std::abort(); }
void InteractiveSession::Notice(const std::string&, bool, bool) {}
void InteractiveSession::Select(int) {}
void InteractiveSession::Close() {}

#endif

InteractiveSession::InteractiveSession(std::unique_ptr<Terminal> terminal) : terminal_(std::move(terminal)) {}

// Closing here gives the terminal back even when an exception skips the caller's own Close.
InteractiveSession::~InteractiveSession() { Close(); }

}  // namespace app
