// The person at the terminal: the window drawn there (standins/terminal), what they are told in
// its status line, and what they answered when closing it with changes nothing would write.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standins/kxtools3/driver.h"

namespace app {

class InteractiveSession {
public:
    // Null when standard input and output are not both a terminal, or (said on standard error)
    // when this build has no front end; throws problems::ProblemError, placed in no file, when the
    // terminal is there but cannot be used. `unsaved` answers whether closing now would lose changes; the prompt then
    // offers `saveAs` (a new file named after `meshFile`, SuggestedSavePath), and takes no file that
    // `refuse` has a reason against (it throws problems::ProblemError saying it). `changed` answers
    // whether the mesh has changes no file holds yet, which the status line marks.
    // `weightMapNote` says what a row's weight map weighs, after it in the status line.
    using Refuse = std::function<void(const std::string& path)>;
    static std::unique_ptr<InteractiveSession> Open(const std::string& meshFile, const std::string& saveAs,
                                                    std::function<bool()> unsaved, Refuse refuse,
                                                    std::function<bool()> changed = {},
                                                    std::function<std::string(const std::string&)> weightMapNote = {});
    ~InteractiveSession();
    InteractiveSession(const InteractiveSession&) = delete;
    InteractiveSession& operator=(const InteractiveSession&) = delete;

    kx::InputSource& Input();
    // In the status line now; `later` also on standard error once the terminal is given back.
    void Notice(const std::string& text, bool refused, bool later);
    // The row of the tree window the input just made concerned, to be selected once it is handled.
    void Select(int row);
    // Gives the terminal back, then says what was kept for later.
    void Close();

    const std::optional<std::string>& SaveTo() const { return saveTo_; }
    bool Discarded() const { return discarded_; }
    bool Interrupted() const { return interrupted_; }
    // SIGTERM or SIGHUP, when one closed the window; 0 otherwise.
    int EndedBy() const { return endedBy_; }

private:
    struct Terminal;
    explicit InteractiveSession(std::unique_ptr<Terminal> terminal);

    std::unique_ptr<Terminal> terminal_;
    std::vector<std::string> later_;
    std::optional<std::string> saveTo_;
    bool discarded_ = false;
    bool interrupted_ = false;
    int endedBy_ = 0;
};

}  // namespace app
