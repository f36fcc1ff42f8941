// The real terminal front end, end to end: ostrod-host runs in a tmux session of its own, keys
// go in with send-keys and the screen comes back with capture-pane. Every step waits for what
// the screen must show: the screen is looked at again each time the program draws (tmux copies
// what the pane is sent into a file of the test's folder, which the test is told of) and, in case
// a drawing came just before it, once a second; the mesh written at the end is checked whole.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/text/display_width.h"
#include "tests/support/gltf_validator.h"
#include "tests/support/process.h"
#include "tests/support/shell_word.h"
#include "tests/support/slurp.h"
#include "tests/support/test_folder.h"

namespace {

using test_support::Slurp;
using Words = std::vector<std::string>;

namespace fs = std::filesystem;

using Clock = std::chrono::steady_clock;
// Only a hang takes this long: each step is over when the program has drawn what it must.
constexpr auto kLongestWait = std::chrono::seconds(60);
// A drawing that came between a look and the wait is seen by this look.
constexpr auto kLookAgain = std::chrono::seconds(1);
constexpr int kColumns = 100;
constexpr int kLines = 30;

// Root with Mid below it; Loose on its own.
constexpr const char* kMesh = R"({
  "points": [[0, 0, 0], [0, 1, 0], [0, 2, 0], [1, 0, 0], [1, 1, 0]],
  "polygons": [
    {"type": "BONE", "points": [0, 1], "tags": {"BONE": "Root"}},
    {"type": "BONE", "points": [1, 2], "tags": {"BONE": "Mid"}},
    {"type": "BONE", "points": [3, 4], "tags": {"BONE": "Loose"}}
  ]
}
)";

// Loose renamed to Arm and dropped onto Mid: it starts at Mid's tip, its tip moved with it, and
// its old start, used by nothing now, is gone.
constexpr const char* kResult = R"({
  "points": [
    [0.0, 0.0, 0.0],
    [0.0, 1.0, 0.0],
    [0.0, 2.0, 0.0],
    [0.0, 3.0, 0.0]
  ],
  "polygons": [
    {"type": "BONE", "points": [0, 1], "tags": {"BONE": "Root"}},
    {"type": "BONE", "points": [1, 2], "tags": {"BONE": "Mid"}},
    {"type": "BONE", "points": [2, 3], "tags": {"BONE": "Arm", "PART": "Arm"}}
  ]
}
)";

// Sixty top-level Ostrods, Bone00 to Bone59: more than the window shows at once.
std::string LongMesh(int count) {
    std::string points, polygons;
    for (int index = 0; index < count; ++index) {
        char name[16];
        std::snprintf(name, sizeof name, "Bone%02d", index);
        points += std::string(index == 0 ? "" : ", ") + "[" + std::to_string(index) + ", 0, 0], [" +
                  std::to_string(index) + ", 1, 0]";
        polygons += std::string(index == 0 ? "" : ",\n") + "    {\"type\": \"BONE\", \"points\": [" +
                    std::to_string(2 * index) + ", " + std::to_string(2 * index + 1) + "], \"tags\": {\"BONE\": \"" +
                    name + "\"}}";
    }
    return "{\"points\": [" + points + "],\n  \"polygons\": [\n" + polygons + "\n  ]\n}\n";
}

// A mouse event as an xterm reports it in its first encoding (what ncurses asks tmux for under
// TERM=screen): button code, then column and line counted from 1, each plus 32.
std::string MouseReport(int button, int column, int line) {
    return std::string("\x1b[M") + static_cast<char>(32 + button) + static_cast<char>(33 + column) +
           static_cast<char>(33 + line);
}
constexpr int kWheelDownButton = 65;
constexpr int kLeftPressButton = 0;
constexpr int kReleaseButton = 3;

bool TmuxPresent() { return test_support::RunProgram({.argv = {"tmux", "-V"}}).status == 0; }

// tmux runs the session's command through the shell.
using test_support::ShellWord;

// What is written into a folder, as the system tells of it: a wait ends when anything in it
// changes, or after the time given.
class FolderChanges {
public:
    explicit FolderChanges(const fs::path& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO);
    }
    ~FolderChanges() {
        if (fd_ >= 0) close(fd_);
    }
    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;

    // Forgets the changes told of so far: a look after this sees them.
    void Forget() {
        alignas(inotify_event) char events[4096];
        while (fd_ >= 0 && read(fd_, events, sizeof events) > 0) {}
    }
    void Wait(std::chrono::milliseconds most) {
        pollfd changed{fd_, POLLIN, 0};
        if (fd_ >= 0) poll(&changed, 1, static_cast<int>(most.count()));
        else std::this_thread::sleep_for(most);
    }

private:
    int fd_;
};

class TerminalFrontEnd : public test_support::TestFolder {
protected:
    TerminalFrontEnd() : TestFolder("terminal-e2e") {}
    void SetUp() override {
        if (!TmuxPresent()) GTEST_SKIP() << "tmux is not installed";
        TestFolder::SetUp();
        // The server's socket is named by the folder's random ending, as short as a socket's
        // path must be.
        const std::string folder = folder_.filename().string();
        socket_ = "ostrod-e2e-" + folder.substr(folder.rfind('-') + 1);
        Write("mesh.json", kMesh);
        changes_.emplace(folder_);
    }
    void TearDown() override {
        if (!socket_.empty()) Tmux({"kill-server"});
        TestFolder::TearDown();
    }

    // tmux with the arguments, on this test's own server.
    test_support::Outcome Tmux(const Words& arguments) const {
        Words words{"tmux", "-u", "-L", socket_, "-f", "/dev/null"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        return test_support::RunProgram({.argv = words});
    }

    // The drawing's guide lines need a UTF-8 terminal, as most are.
    // The program's process number is left in the file "pid".
    void Start(const std::string& options = "--out out.json", const std::string& locale = "C.UTF-8",
               const std::string& environment = "") {
        const std::string host = "cd " + ShellWord(folder_.string()) + " && LC_ALL=" + locale + " " + environment +
                                 " sh -c 'echo $$ >pid; exec \"$0\" \"$@\"' " + ShellWord(OSTROD_HOST) + " " +
                                 ShellWord(mesh_) + " " + options + " 2>" + ShellWord(Path("stderr"));
        const std::string inner = host + "; echo $? >" + ShellWord(Path("status"));
        const test_support::Outcome started =
            Tmux({"new-session", "-d", "-x", std::to_string(kColumns), "-y", std::to_string(kLines), inner});
        ASSERT_EQ(started.status, 0) << started.err;
        const test_support::Outcome piped = Tmux({"pipe-pane", "-o", "cat >>" + ShellWord(Path("drawn"))});
        ASSERT_EQ(piped.status, 0) << piped.err;
    }
    void Resize(int columns, int lines) {
        const test_support::Outcome resized =
            Tmux({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(lines)});
        ASSERT_EQ(resized.status, 0) << resized.err;
    }

    std::string Screen(bool attributes = false) {
        return Tmux(attributes ? Words{"capture-pane", "-p", "-e"} : Words{"capture-pane", "-p"}).out;
    }

    void Keys(const Words& keys) {
        Words arguments{"send-keys"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        const test_support::Outcome sent = Tmux(arguments);
        ASSERT_EQ(sent.status, 0) << sent.err;
    }

    // Pastes the text as the terminal pastes it: marked as a paste where the program asked for it.
    void Paste(const std::string& text) {
        const test_support::Outcome buffered = Tmux({"set-buffer", text});
        ASSERT_EQ(buffered.status, 0) << buffered.err;
        const test_support::Outcome pasted = Tmux({"paste-buffer", "-p"});
        ASSERT_EQ(pasted.status, 0) << pasted.err;
    }

    // Looks until the look passes the check, again after each change in the folder; false when
    // it never did.
    bool LookUntil(const std::function<bool()>& look) {
        const Clock::time_point deadline = Clock::now() + kLongestWait;
        for (;;) {
            changes_->Forget();
            if (look()) return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return false;
            changes_->Wait(std::min<std::chrono::milliseconds>(left, kLookAgain));
        }
    }

    // Waits until the screen passes the check; fails naming what it waited for.
    void WaitFor(const std::string& what, const std::function<bool(const std::string&)>& check,
                 bool attributes = false) {
        std::string screen;
        if (LookUntil([&] { return check(screen = Screen(attributes)); })) return;
        FAIL() << "the screen never showed " << what << "; it shows:\n"
               << screen << "\nstderr:\n"
               << Slurp(Path("stderr"));
    }
    void WaitShown(const std::string& text) {
        WaitFor("\"" + text + "\"", [&](const std::string& s) { return s.find(text) != std::string::npos; });
    }
    void WaitGone(const std::string& text) {
        WaitFor("no \"" + text + "\"", [&](const std::string& s) { return s.find(text) == std::string::npos; });
    }
    // The line showing `text` is drawn in reverse video somewhere: the selected cell.
    void WaitSelected(const std::string& text) {
        WaitFor(
            "\"" + text + "\" selected",
            [&](const std::string& s) {
                std::istringstream lines(s);
                for (std::string line; std::getline(lines, line);)
                    if (line.find(text) != std::string::npos) return line.find("\x1b[7m") != std::string::npos;
                return false;
            },
            true);
    }

    // The program's exit status, as the shell wrote it when the program ended.
    std::string WaitExit() {
        std::string status;
        LookUntil([&] {
            status = fs::exists(Path("status")) ? Slurp(Path("status")) : "";
            return status.find('\n') != std::string::npos;
        });
        return status;
    }

    // Sends the program the signal, once it has said who it is.
    void Signal(int signal) {
        std::string pid;
        ASSERT_TRUE(LookUntil([&] {
            pid = fs::exists(Path("pid")) ? Slurp(Path("pid")) : "";
            return pid.find('\n') != std::string::npos;
        })) << "the program never said who it is";
        ASSERT_EQ(kill(std::stoi(pid), signal), 0) << pid;
    }

    // The folder's names that begin with a dot: temporaries.
    std::vector<std::string> Hidden() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            if (entry.path().filename().string().starts_with('.')) names.push_back(entry.path().filename().string());
        return names;
    }

    // The keys go to a row and Enter opens its rename dialog; the name typed replaces the one the
    // field starts with, selected, and Enter commits it.
    void Rename(const Words& toRow, const std::string& name) {
        Words keys = toRow;
        keys.push_back("Enter");
        ASSERT_NO_FATAL_FAILURE(Keys(keys));
        ASSERT_NO_FATAL_FAILURE(WaitShown("Rename Ostrod"));
        ASSERT_NO_FATAL_FAILURE(Keys({"-l", name}));
        ASSERT_NO_FATAL_FAILURE(Keys({"Enter"}));
    }

    // Loose renamed Arm, as the tree shows it.
    void RenameLoose() {
        ASSERT_NO_FATAL_FAILURE(WaitShown("Loose"));
        ASSERT_NO_FATAL_FAILURE(Rename({"End"}, "Arm"));
        ASSERT_NO_FATAL_FAILURE(WaitShown("|  Arm "));
    }

    // The keys close the window on unsaved changes; w answers the prompt, and the dialog it opens
    // offers the file named.
    void ChooseToWriteOnClosing(const Words& closing, const std::string& offered) {
        ASSERT_NO_FATAL_FAILURE(Keys(closing));
        ASSERT_NO_FATAL_FAILURE(WaitShown("w: write them to a file"));
        ASSERT_NO_FATAL_FAILURE(Keys({"w"}));
        ASSERT_NO_FATAL_FAILURE(WaitShown("[" + offered + " "));
    }

    std::string socket_;
    std::optional<FolderChanges> changes_;
    std::string mesh_ = "mesh.json";  // what the program opens, in the test's folder
};

// The window shows 26 rows of 60: PageDown moves the view and the selection a page, the wheel and
// the scroller move the view only, and the scroller's last line shows the last row.
TEST_F(TerminalFrontEnd, PagesTheWheelAndTheScrollerScrollARigLongerThanTheWindow) {
    std::ofstream(Path("mesh.json"), std::ios::binary) << LongMesh(60);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(WaitSelected("Bone00"));
    ASSERT_NO_FATAL_FAILURE(Keys({"PageDown"}));
    ASSERT_NO_FATAL_FAILURE(WaitSelected("Bone26"));
    ASSERT_NO_FATAL_FAILURE(WaitGone("Bone25"));
    // Three rows a notch: the selected row goes out of view and stays selected.
    ASSERT_NO_FATAL_FAILURE(Keys({"-l", MouseReport(kWheelDownButton, 10, 10)}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("Bone54"));
    ASSERT_NO_FATAL_FAILURE(WaitGone("Bone28"));
    // The scroller's column is the one just inside the right border; its last line is above the
    // bottom border, line 28 of a window as high as the terminal but its status line.
    const std::string screen = Screen();
    const std::size_t firstLineEnd = screen.find('\n');
    const int scrollerColumn = static_cast<int>(screen.rfind('+', firstLineEnd)) - 1;
    ASSERT_NO_FATAL_FAILURE(Keys({"-l", MouseReport(kLeftPressButton, scrollerColumn, kLines - 3)}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("Bone59"));
    ASSERT_NO_FATAL_FAILURE(WaitGone("Bone33"));
    ASSERT_NO_FATAL_FAILURE(WaitFor("the thumb on the scroller's last line", [&](const std::string& s) {
        std::istringstream lines(s);
        std::string line;
        for (int at = 0; at <= kLines - 3 && std::getline(lines, line);) ++at;
        return line.find("|#|") != std::string::npos;
    }));
    // PageUp takes the selection a page up from where it was, and the view to it.
    ASSERT_NO_FATAL_FAILURE(Keys({"PageUp"}));
    ASSERT_NO_FATAL_FAILURE(WaitSelected("Bone00"));
    ASSERT_NO_FATAL_FAILURE(Keys({"-l", MouseReport(kWheelDownButton, 10, 10)}));
    ASSERT_NO_FATAL_FAILURE(WaitGone("|  Bone00"));  // its row; the status line still names it
    // A key that moves the selection brings it back into view.
    ASSERT_NO_FATAL_FAILURE(Keys({"Down"}));
    ASSERT_NO_FATAL_FAILURE(WaitSelected("Bone01"));
    ASSERT_NO_FATAL_FAILURE(Keys({"q"}));
    EXPECT_EQ(WaitExit(), "0\n") << Slurp(Path("stderr"));
}

// Both drop where they show: t before the selected top-level row, the mouse below the last row
// after every top-level row.
TEST_F(TerminalFrontEnd, ReordersTheTopLevelWhereTheKeysAndTheMouseDrop) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(WaitSelected("Root"));
    ASSERT_NO_FATAL_FAILURE(Keys({"End", "m", "Home", "t"}));
    ASSERT_NO_FATAL_FAILURE(WaitFor("Loose first", [](const std::string& s) {
        return s.find("Loose") != std::string::npos && s.find("Loose") < s.find("Root");
    }));
    ASSERT_NO_FATAL_FAILURE(WaitSelected("Loose"));
    ASSERT_NO_FATAL_FAILURE(WaitShown("\"Loose\" is before \"Root\" now"));
    // Loose is on line 2, under the headings; the rows end on line 4. The press selects the row
    // it is on: the release goes in once it has.
    ASSERT_NO_FATAL_FAILURE(Keys({"Down"}));
    ASSERT_NO_FATAL_FAILURE(WaitSelected("Root"));
    ASSERT_NO_FATAL_FAILURE(Keys({"-l", MouseReport(kLeftPressButton, 5, 2)}));
    ASSERT_NO_FATAL_FAILURE(WaitSelected("Loose"));
    ASSERT_NO_FATAL_FAILURE(Keys({"-l", MouseReport(kReleaseButton, 5, 8)}));
    ASSERT_NO_FATAL_FAILURE(WaitFor("Loose last", [](const std::string& s) {
        return s.find("Mid") != std::string::npos && s.find("Loose") > s.find("Mid");
    }));
    ASSERT_NO_FATAL_FAILURE(WaitShown("\"Loose\" is last at the top level now"));
    ASSERT_NO_FATAL_FAILURE(Keys({"q"}));
    EXPECT_EQ(WaitExit(), "0\n") << Slurp(Path("stderr"));
}

// The cell where the text begins on the screen's line that shows it, -1 for none.
int ScreenColumnOf(const std::string& screen, const std::string& text) {
    std::istringstream lines(screen);
    for (std::string line; std::getline(lines, line);)
        if (const std::size_t at = line.find(text); at != std::string::npos) return text::TextWidth(line.substr(0, at));
    return -1;
}

// 左腕 ("left arm") renamed 左手 ("left hand") with Backspace: a character goes whole, and its
// row stays aligned with the others, two cells a character.
TEST_F(TerminalFrontEnd, AJapaneseNameIsEditedByCharacterAndShownAligned) {
    std::ofstream(Path("mesh.json"), std::ios::binary) << R"({
  "points": [[0, 0, 0], [0, 1, 0], [0, 2, 0]],
  "polygons": [
    {"type": "BONE", "points": [0, 1], "tags": {"BONE": "Root", "BNWT": "root"}},
    {"type": "BONE", "points": [1, 2], "tags": {"BONE": "\u5de6\u8155", "BNWT": "arm"}}
  ]
}
)";
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(WaitSelected("Root"));
    ASSERT_NO_FATAL_FAILURE(Keys({"Down", "Enter"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("[\u5de6\u8155"));
    // The dialog leaves the row it edits in sight.
    EXPECT_NE(ScreenColumnOf(Screen(), "\u2514\u2500\u2500 \u5de6\u8155"), -1) << Screen();
    // End keeps the text that the dialog starts with selected.
    ASSERT_NO_FATAL_FAILURE(Keys({"End", "BSpace"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("[\u5de6 "));
    ASSERT_NO_FATAL_FAILURE(Keys({"-l", "\u624b"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("[\u5de6\u624b "));
    ASSERT_NO_FATAL_FAILURE(Keys({"Enter"}));
    ASSERT_NO_FATAL_FAILURE(WaitGone("Rename Ostrod"));
    ASSERT_NO_FATAL_FAILURE(WaitShown("\u5de6\u624b"));
    const std::string screen = Screen();
    EXPECT_EQ(ScreenColumnOf(screen, "arm"), ScreenColumnOf(screen, "root")) << screen;
    ASSERT_NO_FATAL_FAILURE(Keys({"q"}));
    EXPECT_EQ(WaitExit(), "0\n") << Slurp(Path("stderr"));
    EXPECT_NE(Slurp(Path("out.json")).find("\"BONE\": \"\u5de6\u624b\""), std::string::npos);
}

// Outside a UTF-8 locale the window is ASCII: "ě2J" would be CSI 2 J to an 8-bit terminal, so
// every byte of a name beyond ASCII shows as its escape, in the rows and the status line alike.
TEST_F(TerminalFrontEnd, OutsideAUtf8LocaleTheWindowShowsNamesInAscii) {
    Write("mesh.json", R"({"points": [[0, 0, 0], [0, 1, 0], [0, 2, 0]], "polygons": [
        {"type": "BONE", "points": [0, 1], "tags": {"BONE": "\u011b2J"}},
        {"type": "BONE", "points": [1, 2], "tags": {"BONE": "Mid"}}]})");
    ASSERT_NO_FATAL_FAILURE(Start("--out out.json", "C"));
    ASSERT_NO_FATAL_FAILURE(WaitShown("|v \\xC4\\x9B2J "));
    ASSERT_NO_FATAL_FAILURE(WaitShown("`-- Mid"));
    ASSERT_NO_FATAL_FAILURE(WaitShown("\\xC4\\x9B2J  weight map: --"));
    const std::string screen = Screen();
    EXPECT_TRUE(std::all_of(screen.begin(), screen.end(), [](char c) { return c == '\n' || (c >= ' ' && c <= '~'); }))
        << screen;
    ASSERT_NO_FATAL_FAILURE(Keys({"q"}));
    EXPECT_EQ(WaitExit(), "0\n") << Slurp(Path("stderr"));
}

TEST_F(TerminalFrontEnd, RenamesAndMovesThroughTheKeys) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(WaitShown("Ostrod Tree"));
    ASSERT_NO_FATAL_FAILURE(WaitShown("Loose"));
    ASSERT_NO_FATAL_FAILURE(WaitSelected("Root"));
    // The selection moves, and Left and Right fold and unfold the row it is on.
    ASSERT_NO_FATAL_FAILURE(Keys({"Down"}));
    ASSERT_NO_FATAL_FAILURE(WaitSelected("Mid"));
    ASSERT_NO_FATAL_FAILURE(Keys({"Up", "Left"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("|\u25b8 Root"));  // ▸: closed
    ASSERT_NO_FATAL_FAILURE(WaitGone("Mid"));
    ASSERT_NO_FATAL_FAILURE(Keys({"Right"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("|\u25be Root"));  // ▾: open
    ASSERT_NO_FATAL_FAILURE(WaitShown("Mid"));
    // Rename through the dialog.
    ASSERT_NO_FATAL_FAILURE(Keys({"Down", "Down", "Enter"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("Rename Ostrod"));
    ASSERT_NO_FATAL_FAILURE(WaitShown("[Loose"));
    ASSERT_NO_FATAL_FAILURE(Keys({"BSpace", "BSpace", "BSpace", "BSpace", "BSpace"}));
    ASSERT_NO_FATAL_FAILURE(Keys({"-l", "Arm"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("[Arm "));
    ASSERT_NO_FATAL_FAILURE(Keys({"Enter"}));
    ASSERT_NO_FATAL_FAILURE(WaitGone("Rename Ostrod"));
    ASSERT_NO_FATAL_FAILURE(WaitShown("|  Arm "));
    // The status line names the selected row and marks the change no file holds yet.
    ASSERT_NO_FATAL_FAILURE(WaitShown("Arm  weight map: --"));
    ASSERT_NO_FATAL_FAILURE(WaitShown("\u25cf unsaved"));
    // Pick the row up and drop it onto Mid.
    ASSERT_NO_FATAL_FAILURE(Keys({"m"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("picked up"));
    ASSERT_NO_FATAL_FAILURE(Keys({"Up", "p"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("|\u2514\u2500\u25be Mid"));    // └─▾ Mid: Root's last child
    ASSERT_NO_FATAL_FAILURE(WaitShown("|  \u2514\u2500\u2500 Arm"));  // └── Arm below it
    ASSERT_NO_FATAL_FAILURE(WaitShown("\"Arm\" now hangs from \"Mid\""));
    // The selection went with the moved Ostrod.
    ASSERT_NO_FATAL_FAILURE(WaitSelected("Arm"));
    // The message has gone with the next key; i shows it again, and the row's texts whole.
    ASSERT_NO_FATAL_FAILURE(Keys({"Tab"}));
    ASSERT_NO_FATAL_FAILURE(WaitGone("now hangs from"));
    ASSERT_NO_FATAL_FAILURE(Keys({"i"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("Last message:"));
    ASSERT_NO_FATAL_FAILURE(WaitShown("\"Arm\" now hangs from \"Mid\""));
    ASSERT_NO_FATAL_FAILURE(Keys({"Tab"}));
    ASSERT_NO_FATAL_FAILURE(WaitGone("Last message:"));
    ASSERT_NO_FATAL_FAILURE(Keys({"q"}));
    EXPECT_EQ(WaitExit(), "0\n") << Slurp(Path("stderr"));
    EXPECT_EQ(Slurp(Path("out.json")), kResult);
}

// Alt with a letter, pastes, mouse reports the window did not ask for and sequences it does not
// know, after an edit: none closes the window or answers for the user, and the edit is still
// there to be written.
TEST_F(TerminalFrontEnd, NoKeyOrSequenceClosesTheWindowOrCostsAnEdit) {
    ASSERT_NO_FATAL_FAILURE(Start(""));
    ASSERT_NO_FATAL_FAILURE(WaitSelected("Root"));
    ASSERT_NO_FATAL_FAILURE(Keys({"End", "Enter"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("[Loose"));
    ASSERT_NO_FATAL_FAILURE(Keys({"-l", "Arm"}));
    ASSERT_NO_FATAL_FAILURE(Keys({"Enter"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("\u25cf unsaved"));
    ASSERT_NO_FATAL_FAILURE(Keys({"M-d", "M-q", "M-x"}));
    // A paste is no keys in the tree (its q would close the window), and the window says so.
    ASSERT_NO_FATAL_FAILURE(Paste("q\n"));
    ASSERT_NO_FATAL_FAILURE(WaitShown("a paste is taken in a text field only"));
    ASSERT_NO_FATAL_FAILURE(Keys({"-l", "\x1b[200~dq\x1b[201~"}));
    ASSERT_NO_FATAL_FAILURE(Keys({"-l", "\x1b[<0;5;3M\x1b[<0;5;3m\x1b[?1049h\x1b]0;title\x07\x1b[99;99~\x1bOz"}));
    // Keys are read in turn: once ? shows the keys, everything before it has been read.
    ASSERT_NO_FATAL_FAILURE(Keys({"?"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("Any key goes back to the window."));
    ASSERT_NO_FATAL_FAILURE(Keys({"x"}));
    ASSERT_NO_FATAL_FAILURE(WaitGone("Any key goes back"));
    ASSERT_NO_FATAL_FAILURE(WaitShown("|  Arm "));
    ASSERT_NO_FATAL_FAILURE(WaitShown("\u25cf unsaved"));
    // The prompt takes only keys typed once it shows: the d typed with q is no answer.
    ASSERT_NO_FATAL_FAILURE(ChooseToWriteOnClosing({"-l", "qd"}, "mesh-edited.json"));
    ASSERT_NO_FATAL_FAILURE(Keys({"Enter"}));
    EXPECT_EQ(WaitExit(), "0\n") << Slurp(Path("stderr"));
    EXPECT_NE(Slurp(Path("mesh-edited.json")).find("\"BONE\": \"Arm\""), std::string::npos);
}

// In a dialog a paste is text for the field, over its selected text and on one line; Esc alone
// closes the window.
TEST_F(TerminalFrontEnd, APasteInADialogIsTypedIntoItsField) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(WaitSelected("Root"));
    ASSERT_NO_FATAL_FAILURE(Keys({"End", "Enter"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("[Loose"));
    ASSERT_NO_FATAL_FAILURE(Paste("Hand.L\n"));
    ASSERT_NO_FATAL_FAILURE(WaitShown("[Hand.L "));
    ASSERT_NO_FATAL_FAILURE(Keys({"Enter"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("|  Hand.L "));
    ASSERT_NO_FATAL_FAILURE(Keys({"Escape"}));
    EXPECT_EQ(WaitExit(), "0\n") << Slurp(Path("stderr"));
    EXPECT_NE(Slurp(Path("out.json")).find("\"BONE\": \"Hand.L\""), std::string::npos);
}

TEST_F(TerminalFrontEnd, ARefusedDropSaysWhyInTheStatusLineAndKeepsTheSelection) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(WaitSelected("Root"));
    ASSERT_NO_FATAL_FAILURE(Keys({"m", "Down", "p"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("the drop was refused: \"Mid\" lies below \"Root\""));
    ASSERT_NO_FATAL_FAILURE(WaitSelected("Root"));
    // In red where the terminal has colour.
    ASSERT_NO_FATAL_FAILURE(WaitFor(
        "the refusal in red",
        [](const std::string& s) {
            return s.find("31m") != std::string::npos && s.find("refused") != std::string::npos;
        },
        true));
    // The next key brings the keys' summary back.
    ASSERT_NO_FATAL_FAILURE(Keys({"Down"}));
    ASSERT_NO_FATAL_FAILURE(WaitGone("refused"));
    ASSERT_NO_FATAL_FAILURE(Keys({"q"}));
    EXPECT_EQ(WaitExit(), "0\n") << Slurp(Path("stderr"));
    EXPECT_EQ(Slurp(Path("out.json")).find("Arm"), std::string::npos);
}

// u and Ctrl-Z take the last change back, Ctrl-R makes it again, each saying what it did with the
// selection on the row it concerned; Ctrl-Z does not suspend the program. All taken back, the mesh
// is written as the same session without a change writes it.
TEST_F(TerminalFrontEnd, UndoAndRedoTakeEachChangeBackAndForth) {
    const test_support::Outcome unchanged = test_support::RunProgram(
        {.argv = {OSTROD_HOST, Path("mesh.json"), "--script", "/dev/null", "--out", Path("unchanged.json")}});
    ASSERT_EQ(unchanged.status, 0) << unchanged.err;
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(WaitSelected("Root"));
    // Loose dropped onto Mid, then Root renamed.
    ASSERT_NO_FATAL_FAILURE(Keys({"End", "m", "Up", "p"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("\"Loose\" now hangs from \"Mid\""));
    ASSERT_NO_FATAL_FAILURE(Rename({"Home"}, "Hips"));
    ASSERT_NO_FATAL_FAILURE(WaitShown("|\u25be Hips"));
    ASSERT_NO_FATAL_FAILURE(Keys({"End"}));
    ASSERT_NO_FATAL_FAILURE(Keys({"C-z"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("undid: \"Root\" renamed \"Hips\""));
    ASSERT_NO_FATAL_FAILURE(WaitSelected("Root"));
    ASSERT_NO_FATAL_FAILURE(Keys({"u"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("undid: \"Loose\" moved under \"Mid\""));
    ASSERT_NO_FATAL_FAILURE(WaitSelected("Loose"));
    // The notice goes with the next key; the mark of unsaved changes went with the last of them.
    const auto marked = [&](bool unsaved) {
        ASSERT_NO_FATAL_FAILURE(Keys({"Tab"}));
        WaitFor(unsaved ? "the unsaved mark" : "no unsaved mark", [&](const std::string& screen) {
            return screen.find("? keys") != std::string::npos &&
                   (screen.find("\u25cf unsaved") != std::string::npos) == unsaved;
        });
    };
    ASSERT_NO_FATAL_FAILURE(marked(false));
    ASSERT_NO_FATAL_FAILURE(Keys({"u"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("nothing to undo"));
    ASSERT_NO_FATAL_FAILURE(Keys({"C-r"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("redid: \"Loose\" moved under \"Mid\""));
    ASSERT_NO_FATAL_FAILURE(marked(true));
    ASSERT_NO_FATAL_FAILURE(Keys({"C-z"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("undid: \"Loose\" moved under \"Mid\""));
    ASSERT_NO_FATAL_FAILURE(Keys({"q"}));
    EXPECT_EQ(WaitExit(), "0\n") << Slurp(Path("stderr"));
    EXPECT_EQ(Slurp(Path("out.json")), Slurp(Path("unchanged.json")));
}

// Three top-level rows of one name, as a motion capture's three Hips: the one renamed keeps the
// selection, and messages tell the rows apart by their places.
TEST_F(TerminalFrontEnd, RowsNamedAlikeKeepTheSelectionAndAreToldApart) {
    std::ofstream(Path("mesh.json"), std::ios::binary) << R"({
  "points": [[0, 0, 0], [0, 1, 0], [0, 2, 0], [1, 1, 0], [-1, 1, 0]],
  "polygons": [
    {"type": "BONE", "points": [0, 1], "tags": {"BONE": "Hips", "BNWT": "hips"}},
    {"type": "BONE", "points": [1, 2], "tags": {"BONE": "Ab"}},
    {"type": "BONE", "points": [0, 3], "tags": {"BONE": "Hips"}},
    {"type": "BONE", "points": [0, 4], "tags": {"BONE": "Hips"}}
  ],
  "weightMaps": [{"name": "hips", "weights": [[0, 1], [1, 0.5], [3, 0.5]]}]
}
)";
    ASSERT_NO_FATAL_FAILURE(Start());
    // The status line says how many points the selected row's weight map weighs.
    ASSERT_NO_FATAL_FAILURE(WaitShown("Hips  weight map: hips (3 points)"));
    ASSERT_NO_FATAL_FAILURE(Keys({"m", "Down", "Down", "t"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("\"Hips\" (row 0) is before \"Hips\" (row 2) now"));
    ASSERT_NO_FATAL_FAILURE(Rename({"Home"}, "\u8170"));  // 腰
    ASSERT_NO_FATAL_FAILURE(WaitGone("Rename Ostrod"));
    ASSERT_NO_FATAL_FAILURE(WaitSelected("\u8170"));
    ASSERT_NO_FATAL_FAILURE(WaitShown("\u8170  weight map: hips (3 points)"));
    // The next Enter edits the row renamed, not another Hips.
    ASSERT_NO_FATAL_FAILURE(Keys({"Enter"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("[\u8170"));
    ASSERT_NO_FATAL_FAILURE(Keys({"Escape"}));
    ASSERT_NO_FATAL_FAILURE(WaitGone("Rename Ostrod"));
    ASSERT_NO_FATAL_FAILURE(Keys({"u"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("undid: \"Hips\" (row 0) renamed \"\u8170\""));
    ASSERT_NO_FATAL_FAILURE(Keys({"Tab", "Down", "Down"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("Hips  weight map: --"));
    ASSERT_NO_FATAL_FAILURE(Keys({"q"}));
    EXPECT_EQ(WaitExit(), "0\n") << Slurp(Path("stderr"));
}

TEST_F(TerminalFrontEnd, ClosingWithChangesAndNoOutAsksWhereToWriteThem) {
    ASSERT_NO_FATAL_FAILURE(Start(""));
    ASSERT_NO_FATAL_FAILURE(WaitShown("Loose"));
    ASSERT_NO_FATAL_FAILURE(Keys({"End", "Enter"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("Rename Ostrod"));
    ASSERT_NO_FATAL_FAILURE(Keys({"BSpace", "BSpace", "BSpace", "BSpace", "BSpace"}));
    ASSERT_NO_FATAL_FAILURE(Keys({"-l", "Arm"}));
    ASSERT_NO_FATAL_FAILURE(Keys({"Enter"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("|  Arm "));
    // Escape goes back to the window; q asks again.
    ASSERT_NO_FATAL_FAILURE(Keys({"q"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("Unsaved changes"));
    ASSERT_NO_FATAL_FAILURE(Keys({"Escape"}));
    ASSERT_NO_FATAL_FAILURE(WaitGone("Unsaved changes"));
    // The file offered is a new one beside the mesh.
    ASSERT_NO_FATAL_FAILURE(ChooseToWriteOnClosing({"q"}, "mesh-edited.json"));
    ASSERT_NO_FATAL_FAILURE(Keys({"Enter"}));
    EXPECT_EQ(WaitExit(), "0\n") << Slurp(Path("stderr"));
    EXPECT_NE(Slurp(Path("mesh-edited.json")).find("\"BONE\": \"Arm\""), std::string::npos);
    EXPECT_NE(Slurp(Path("stderr")).find("the changed mesh is in mesh-edited.json"), std::string::npos);
    EXPECT_EQ(Slurp(Path("mesh.json")), kMesh) << "the mesh opened is never written over unasked";
}

// A model with a skin is offered back as binary glTF, for the tools it came from.
TEST_F(TerminalFrontEnd, ClosingAnEditedSkinnedModelOffersItAsGlb) {
    fs::copy_file(std::string(OSTROD_TEST_RIGS) + "/armature-turned.glb", Path("rig.glb"));
    mesh_ = "rig.glb";
    ASSERT_NO_FATAL_FAILURE(Start(""));
    ASSERT_NO_FATAL_FAILURE(WaitShown("Foot.R"));
    ASSERT_NO_FATAL_FAILURE(Rename({"End"}, "Toe.R"));
    ASSERT_NO_FATAL_FAILURE(WaitShown("Toe.R"));
    ASSERT_NO_FATAL_FAILURE(ChooseToWriteOnClosing({"q"}, "rig-edited.glb"));
    ASSERT_NO_FATAL_FAILURE(Keys({"Enter"}));
    EXPECT_EQ(WaitExit(), "0\n") << Slurp(Path("stderr"));
    EXPECT_TRUE(test_support::PassesGltfValidator(Path("rig-edited.glb")));
    EXPECT_NE(Slurp(Path("rig-edited.glb")).find("\"Toe.R\""), std::string::npos);
}

// The file named there is written as --out is: never one of the run's other outputs, a link kept
// and the file it names replaced with its mode.
TEST_F(TerminalFrontEnd, TheFileNamedOnClosingIsWrittenAsOutIs) {
    std::ofstream(Path("target.json")) << "old";
    fs::permissions(Path("target.json"), fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("target.json", Path("link.json"));
    ASSERT_NO_FATAL_FAILURE(Start("--log log.txt"));
    ASSERT_NO_FATAL_FAILURE(WaitSelected("Root"));
    ASSERT_NO_FATAL_FAILURE(Keys({"End", "m", "Up", "Up", "p"}));  // Loose onto Root: the mesh changes
    ASSERT_NO_FATAL_FAILURE(WaitSelected("Loose"));
    ASSERT_NO_FATAL_FAILURE(ChooseToWriteOnClosing({"q"}, "mesh-edited.json"));
    const Words erase(std::string("mesh-edited.json").size(), "BSpace");
    ASSERT_NO_FATAL_FAILURE(Keys(erase));
    ASSERT_NO_FATAL_FAILURE(Keys({"-l", "log.txt"}));
    ASSERT_NO_FATAL_FAILURE(Keys({"Enter"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("log.txt is this run's --log: name another file"));
    ASSERT_NO_FATAL_FAILURE(Keys(Words(std::string("log.txt").size(), "BSpace")));
    ASSERT_NO_FATAL_FAILURE(Keys({"-l", "link.json"}));
    ASSERT_NO_FATAL_FAILURE(Keys({"Enter"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("link.json exists: write over it?"));
    ASSERT_NO_FATAL_FAILURE(Keys({"y"}));
    EXPECT_EQ(WaitExit(), "0\n") << Slurp(Path("stderr"));
    EXPECT_TRUE(fs::is_symlink(Path("link.json")));
    EXPECT_NE(Slurp(Path("target.json")).find("Loose"), std::string::npos);
    EXPECT_EQ(fs::status(Path("target.json")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(Slurp(Path("log.txt")).find("beginEdit"), std::string::npos) << "the log is the log";
    EXPECT_EQ(Slurp(Path("mesh.json")), kMesh);
}

TEST_F(TerminalFrontEnd, QuestionMarkShowsTheKeysSlashFindsARowAndStarAndMinusFoldBranches) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(WaitSelected("Root"));
    ASSERT_NO_FATAL_FAILURE(Keys({"?"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("Any key goes back to the window."));
    ASSERT_NO_FATAL_FAILURE(Keys({"x"}));
    ASSERT_NO_FATAL_FAILURE(WaitGone("Any key goes back"));
    ASSERT_NO_FATAL_FAILURE(Keys({"/"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("find:"));
    ASSERT_NO_FATAL_FAILURE(Keys({"-l", "LOO"}));
    ASSERT_NO_FATAL_FAILURE(Keys({"Enter"}));
    ASSERT_NO_FATAL_FAILURE(WaitSelected("Loose"));
    ASSERT_NO_FATAL_FAILURE(Keys({"/"}));
    ASSERT_NO_FATAL_FAILURE(Keys({"-l", "neck"}));
    ASSERT_NO_FATAL_FAILURE(Keys({"Enter"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("no row has \"neck\" in its name"));
    // A row in a closed branch is found, and the branch opened on the way to it.
    ASSERT_NO_FATAL_FAILURE(Keys({"Home", "-"}));
    ASSERT_NO_FATAL_FAILURE(WaitGone("Mid"));
    ASSERT_NO_FATAL_FAILURE(Keys({"/"}));
    ASSERT_NO_FATAL_FAILURE(Keys({"-l", "mi"}));
    ASSERT_NO_FATAL_FAILURE(Keys({"Enter"}));
    ASSERT_NO_FATAL_FAILURE(WaitSelected("Mid"));
    ASSERT_NO_FATAL_FAILURE(Keys({"Home", "-"}));
    ASSERT_NO_FATAL_FAILURE(WaitGone("Mid"));
    ASSERT_NO_FATAL_FAILURE(Keys({"*"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("Mid"));
    ASSERT_NO_FATAL_FAILURE(Keys({"q"}));
    EXPECT_EQ(WaitExit(), "0\n") << Slurp(Path("stderr"));
}

TEST_F(TerminalFrontEnd, ATerminalTooSmallForTheWindowIsToldSo) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(WaitShown("Loose"));
    ASSERT_NO_FATAL_FAILURE(Resize(20, 8));
    ASSERT_NO_FATAL_FAILURE(WaitShown("Terminal too small:"));
    ASSERT_NO_FATAL_FAILURE(WaitShown("23 cols, 11 lines;"));
    ASSERT_NO_FATAL_FAILURE(Resize(kColumns, kLines));
    ASSERT_NO_FATAL_FAILURE(WaitShown("Loose"));
    // A dialog needs more room than the tree window at its smallest.
    ASSERT_NO_FATAL_FAILURE(Resize(30, 20));
    ASSERT_NO_FATAL_FAILURE(WaitShown("|  Loose"));
    ASSERT_NO_FATAL_FAILURE(Keys({"End", "Enter"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("Terminal too small:"));
    ASSERT_NO_FATAL_FAILURE(Keys({"Escape"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("|  Loose"));
    ASSERT_NO_FATAL_FAILURE(Keys({"q"}));
    EXPECT_EQ(WaitExit(), "0\n") << Slurp(Path("stderr"));
}

TEST_F(TerminalFrontEnd, CtrlCClosesAsQDoesThenExits130) {
    ASSERT_NO_FATAL_FAILURE(Start(""));
    ASSERT_NO_FATAL_FAILURE(WaitSelected("Root"));
    ASSERT_NO_FATAL_FAILURE(Keys({"m", "End", "t"}));  // Root stays at the top level: only the order changes
    ASSERT_NO_FATAL_FAILURE(Keys({"End", "m", "Up", "Up", "p"}));  // Loose onto Root: the mesh changes
    // Drawn below Root before Ctrl-C goes: the terminal drops the keys not yet read when it comes.
    ASSERT_NO_FATAL_FAILURE(WaitShown("\u2514\u2500\u2500 Loose"));  // └── Loose: Root's last child
    ASSERT_NO_FATAL_FAILURE(WaitSelected("Loose"));
    ASSERT_NO_FATAL_FAILURE(Keys({"C-c"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("Unsaved changes"));
    ASSERT_NO_FATAL_FAILURE(Keys({"d"}));
    EXPECT_EQ(WaitExit(), "130\n") << Slurp(Path("stderr"));
    EXPECT_EQ(Slurp(Path("stderr")).find("not written"), std::string::npos) << "discarded on purpose";
}

// SIGTERM ends the window as a close does: with --out every output is written, together, and no
// temporary was made before, even where the file system has no O_TMPFILE.
TEST_F(TerminalFrontEnd, SigtermClosesAsACloseDoesAndTheOutputsAreWrittenTogether) {
    ASSERT_NO_FATAL_FAILURE(Start("--out out.json --svg pic.svg --log log.txt", "C.UTF-8", "OSTROD_NO_O_TMPFILE=1"));
    ASSERT_NO_FATAL_FAILURE(RenameLoose());
    EXPECT_EQ(Hidden(), std::vector<std::string>{}) << "temporaries made while the window is open";
    ASSERT_NO_FATAL_FAILURE(Signal(SIGTERM));
    EXPECT_EQ(WaitExit(), std::to_string(128 + SIGTERM) + "\n") << Slurp(Path("stderr"));
    EXPECT_NE(Slurp(Path("out.json")).find("\"BONE\": \"Arm\""), std::string::npos);
    EXPECT_NE(Slurp(Path("pic.svg")).find("Arm"), std::string::npos);
    EXPECT_NE(Slurp(Path("log.txt")).find("endEdit"), std::string::npos);
    EXPECT_EQ(Hidden(), std::vector<std::string>{});
    EXPECT_NE(Slurp(Path("stderr")).find("ostrod-host: SIGTERM closed the window: the outputs are written"),
              std::string::npos)
        << Slurp(Path("stderr"));
}

// SIGHUP (the terminal gone) closes a dialog and the window without asking: without --out the
// changes are lost, and standard error says so.
TEST_F(TerminalFrontEnd, SighupInADialogClosesWithoutAskingAndSaysTheChangesAreLost) {
    ASSERT_NO_FATAL_FAILURE(Start(""));
    ASSERT_NO_FATAL_FAILURE(RenameLoose());
    ASSERT_NO_FATAL_FAILURE(Keys({"Enter"}));
    ASSERT_NO_FATAL_FAILURE(WaitShown("Rename Ostrod"));
    ASSERT_NO_FATAL_FAILURE(Signal(SIGHUP));
    EXPECT_EQ(WaitExit(), std::to_string(128 + SIGHUP) + "\n") << Slurp(Path("stderr"));
    EXPECT_NE(Slurp(Path("stderr")).find("ostrod-host: SIGHUP closed the window: the changes are lost (no --out)"),
              std::string::npos)
        << Slurp(Path("stderr"));
    EXPECT_FALSE(fs::exists(Path("mesh-edited.json")));
    EXPECT_EQ(Slurp(Path("mesh.json")), kMesh);
}

}  // namespace
