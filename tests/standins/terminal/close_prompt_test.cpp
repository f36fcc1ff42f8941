// The prompt shown on closing with changes nothing will write, and the drawing as a terminal
// without UTF-8 shows it: plain functions, with real files in a folder of the test's own.
#include <unistd.h>
#include <gtest/gtest.h>

#include "tests/support/test_folder.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/problems/located_problem.h"
#include "standins/terminal/close_prompt.h"
#include "standins/terminal/screen_text.h"

namespace {

namespace fs = std::filesystem;
using term::CloseAnswer;
using term::Key;
using term::KeyPress;

class ClosePromptTest : public test_support::TestFolder {
protected:
    ClosePromptTest() : TestFolder("close-prompt") {}
    void SetUp() override {
        TestFolder::SetUp();
        fs::create_directories(folder_ / "sub");
        Write("mesh.json", "{}");
        Write("taken.json", "{}");
    }

    // Types the keys: a character each, but for the names in braces ({Enter}, {Esc}, {BS}).
    static CloseAnswer Type(term::ClosePrompt& prompt, const std::string& keys) {
        CloseAnswer answer = CloseAnswer::Undecided;
        for (std::size_t at = 0; at < keys.size(); ++at) {
            KeyPress key{Key::Char, static_cast<unsigned char>(keys[at])};
            if (keys[at] == '{') {
                const std::size_t end = keys.find('}', at);
                const std::string name = keys.substr(at + 1, end - at - 1);
                key = {name == "Enter" ? Key::Enter : name == "Esc" ? Key::Escape : Key::Backspace, 0};
                at = end;
            }
            answer = prompt.Key(key);
        }
        return answer;
    }

    // Backspaces enough to empty the field with the offered name in it.
    std::string Erase() const {
        std::string keys;
        for (std::size_t i = 0; i < Path("mesh-edited.json").size(); ++i) keys += "{BS}";
        return keys;
    }

    static bool Shows(const term::ClosePrompt& prompt, const std::string& text) {
        for (const std::string& line : prompt.Lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(ClosePromptTest, AnswersAsTheUserChose) {
    const struct {
        const char* name;
        std::string keys;
        CloseAnswer answer;
        std::string path;   // when the answer is Write
        std::string shown;  // a part of what the prompt shows at the end
    } cases[] = {
        {"escape goes back", "{Esc}", CloseAnswer::GoBack, "", ""},
        {"d discards", "d", CloseAnswer::Discard, "", ""},
        {"the file offered", "w{Enter}", CloseAnswer::Write, Path("mesh-edited.json"), ""},
        {"enter chooses to write too", "{Enter}{Enter}", CloseAnswer::Write, Path("mesh-edited.json"), ""},
        {"a name of the user's", "w" + Erase() + Path("mine.json") + "{Enter}", CloseAnswer::Write, Path("mine.json"),
         ""},
        {"no name", "w" + Erase() + "{Enter}", CloseAnswer::Undecided, "", "type the name of a file"},
        {"escape from the name goes back to the choice", "w{Esc}{Esc}", CloseAnswer::GoBack, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        term::ClosePrompt prompt(Path("mesh.json"), Path("mesh-edited.json"));
        EXPECT_EQ(Type(prompt, c.keys), c.answer);
        if (c.answer == CloseAnswer::Write) {
            EXPECT_EQ(prompt.Path(), c.path);
        }
        if (!c.shown.empty()) {
            EXPECT_TRUE(Shows(prompt, c.shown)) << prompt.Lines().back();
        }
    }
}

TEST_F(ClosePromptTest, NeverWritesOverAFileWithoutAsking) {
    for (const char* existing : {"taken.json", "mesh.json"}) {
        SCOPED_TRACE(existing);
        term::ClosePrompt prompt(Path("mesh.json"), Path(existing));
        EXPECT_EQ(Type(prompt, "w{Enter}"), CloseAnswer::Undecided);
        EXPECT_TRUE(Shows(prompt, "write over it?"));
        EXPECT_EQ(prompt.FieldLine(), -1);
        EXPECT_EQ(Type(prompt, "n"), CloseAnswer::Undecided);  // back to the name, to change it
        EXPECT_GE(prompt.FieldLine(), 0);
        EXPECT_EQ(Type(prompt, "{Enter}y"), CloseAnswer::Write);
        EXPECT_EQ(prompt.Path(), Path(existing));
    }
    term::ClosePrompt input(Path("mesh.json"), Path("mesh.json"));
    Type(input, "w{Enter}");
    EXPECT_TRUE(Shows(input, "is the mesh this session opened"));
}

TEST_F(ClosePromptTest, RefusesANameThatCannotBeWrittenAtOnce) {
    const struct {
        std::string path;
        std::string shown;
    } cases[] = {
        {Path("sub"), "is a folder"},
        {Path("no/such/folder.json"), "there is no folder"},
    };
    for (const auto& c : cases) {
        term::ClosePrompt prompt(Path("mesh.json"), c.path);
        EXPECT_EQ(Type(prompt, "w{Enter}"), CloseAnswer::Undecided) << c.path;
        EXPECT_TRUE(Shows(prompt, c.shown)) << c.path;
        EXPECT_GE(prompt.FieldLine(), 0) << "the name can be changed at once";
    }
}

// The program that writes the file may know more against a name (one of its other outputs).
TEST_F(ClosePromptTest, TakesNoNameTheProgramRefuses) {
    std::vector<std::string> asked;
    const term::SaveCheck check = [&](const std::string& path) {
        asked.push_back(path);
        if (path == Path("taken.json") || path == Path("log.txt"))
            throw problems::ProblemError(path + " is this run's --log");
    };
    for (const char* refused : {"taken.json", "log.txt"}) {
        SCOPED_TRACE(refused);
        term::ClosePrompt prompt(Path("mesh.json"), Path(refused), check);
        EXPECT_EQ(Type(prompt, "w{Enter}"), CloseAnswer::Undecided);
        EXPECT_TRUE(Shows(prompt, "is this run's --log"));
        EXPECT_FALSE(Shows(prompt, "write over it?")) << "no question about a file that will not be taken";
        EXPECT_GE(prompt.FieldLine(), 0) << "the name can be changed at once";
    }
    term::ClosePrompt prompt(Path("mesh.json"), Path("mesh-edited.json"), check);
    EXPECT_EQ(Type(prompt, "w{Enter}"), CloseAnswer::Write);
    EXPECT_EQ(asked.back(), Path("mesh-edited.json"));
    asked.clear();
    term::ClosePrompt empty(Path("mesh.json"), Path("mesh-edited.json"), check);
    Type(empty, "w" + Erase() + "{Enter}");
    EXPECT_TRUE(asked.empty()) << "an empty name is refused before the program is asked";
}

TEST_F(ClosePromptTest, CtrlCGoesBack) {
    term::ClosePrompt prompt(Path("mesh.json"), Path("mesh-edited.json"));
    Type(prompt, "w");
    EXPECT_EQ(prompt.Interrupt(), CloseAnswer::GoBack);
}

TEST(ScreenText, BytesThatAreNoCharacterShowAsQuestionMarks) {
    // Half a character left by Backspace in a field, a stray continuation byte, Latin-1.
    EXPECT_EQ(term::ScreenText("ab\xC3", true), L"ab?");
    EXPECT_EQ(term::ScreenText("\x80x\xE9t\xE9", true), L"?x?t?");
    EXPECT_EQ(term::ScreenText("\xE2\x80", false), L"??");
}

// An open row (v) and a leaf (-) look apart; a wide character is a '?' in each of its cells, a
// combining mark none.
TEST(ScreenText, ATerminalWithoutUtf8GetsTheDrawingInAscii) {
    const std::string drawn = "|\u25be A \u251c\u2500\u25b8 B \u2502 \u2514\u2500\u2500 Lo\u2026 \xC3\x89t\xC3\xA9|";
    EXPECT_EQ(term::ScreenText(drawn, false), L"|v A |-> B | `-- Lo~ ?t?|");
    EXPECT_EQ(term::ScreenText("\xE5\xB7\xA6"
                               "e\xCC\x81",
                               false),
              L"??e");
    EXPECT_EQ(term::ScreenText(drawn, true),
              L"|\u25be A \u251c\u2500\u25b8 B \u2502 \u2514\u2500\u2500 Lo\u2026 \u00c9t\u00e9|");
}

}  // namespace
