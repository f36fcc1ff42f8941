// What follows an Esc, read from codes as ncurses answers them: a sequence is read whole, and
// exactly so (what comes after it is left for the next key); the few the window knows are keys,
// every other one is dropped; Esc alone is a key only when nothing follows it.
#include "standins/terminal/key_reading.h"

#include <ncurses.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = term::AfterEscape::Kind;
using Codes = std::vector<int>;

constexpr int kPause = term::kNothingCame;  // nothing within the wait

Codes Of(const std::string& text) { return Codes(text.begin(), text.end()); }
Codes operator+(Codes codes, const Codes& more) {
    codes.insert(codes.end(), more.begin(), more.end());
    return codes;
}

// The codes in turn, then nothing; what each read waited.
class Scripted {
public:
    explicit Scripted(Codes codes) : codes_(std::move(codes)) {}
    term::CodeSource Source() {
        return [this](int waitMillis) {
            waits_.push_back(waitMillis);
            return at_ < codes_.size() ? codes_[at_++] : kPause;
        };
    }
    Codes Left() const { return Codes(codes_.begin() + static_cast<long>(at_), codes_.end()); }
    const std::vector<int>& Waits() const { return waits_; }

private:
    Codes codes_;
    std::size_t at_ = 0;
    std::vector<int> waits_;
};

struct SequenceCase {
    const char* name;
    Codes after;  // what came after the Esc
    Kind kind;
    int key = 0;
    int following = kPause;
};

void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.name; }

class Sequences : public testing::TestWithParam<SequenceCase> {};

// Each sequence is followed by a q, which must be left unread.
TEST_P(Sequences, AreReadWholeAndNoFurther) {
    const SequenceCase& c = GetParam();
    Scripted codes(c.after + Codes{kPause, 'q'});
    const term::AfterEscape read = term::ReadAfterEscape(codes.Source());
    EXPECT_EQ(read.kind, c.kind);
    EXPECT_EQ(read.key, c.key);
    EXPECT_EQ(read.following, c.following);
    EXPECT_EQ(codes.Left().back(), 'q');
    EXPECT_LE(codes.Left().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    AfterEscape, Sequences,
    testing::Values(SequenceCase{"EscapeAlone", {}, Kind::Escape},
                    SequenceCase{"AltWithALetter", Of("d"), Kind::Dropped},
                    SequenceCase{"AltWithACharacterBeyondAscii", {term::kTypedBase + 0xE9}, Kind::Dropped},
                    SequenceCase{"AltWithAKeyNcursesRead", {KEY_UP}, Kind::Dropped},
                    SequenceCase{"AltWithACursorKeySequence", Of("\x1b[A"), Kind::Dropped},
                    SequenceCase{"AltWithEscape", Of("\x1b"), Kind::Dropped},
                    SequenceCase{"PasteStart", Of("[200~"), Kind::PasteStart},
                    SequenceCase{"PasteEnd", Of("[201~"), Kind::PasteEnd},
                    SequenceCase{"SgrMouseReport", Of("[<0;12;5M"), Kind::Dropped},
                    SequenceCase{"FirstEncodingMouseReport", Of("[M") + Codes{32, 33 + 200, 33}, Kind::Dropped},
                    SequenceCase{"PrivateMode", Of("[?1049h"), Kind::Dropped},
                    SequenceCase{"UnknownFunctionKey", Of("[99;99~"), Kind::Dropped},
                    SequenceCase{"ModifiedCursorKey", Of("[1;5A"), Kind::Dropped},
                    SequenceCase{"WithIntermediates", Of("[1 q"), Kind::Dropped},
                    SequenceCase{"OperatingSystemCommandToBell", Of("]0;title\x07"), Kind::Dropped},
                    SequenceCase{"OperatingSystemCommandToTerminator", Of("]11;rgb:0/0/0\x1b\\"), Kind::Dropped},
                    SequenceCase{"DeviceControlString", Of("P1$r0m\x1b\\"), Kind::Dropped},
                    SequenceCase{"CharacterSetDesignation", Of("(B"), Kind::Dropped},
                    SequenceCase{"CursorKeyNcursesDidNotKnow", Of("[A"), Kind::Key, KEY_UP},
                    SequenceCase{"CursorKeyWithTheDefaultParameter", Of("[1D"), Kind::Key, KEY_LEFT},
                    SequenceCase{"ApplicationCursorKey", Of("OB"), Kind::Key, KEY_DOWN},
                    SequenceCase{"HomeOfTheEditingBlock", Of("[7~"), Kind::Key, KEY_HOME},
                    SequenceCase{"PageDown", Of("[6~"), Kind::Key, KEY_NPAGE},
                    SequenceCase{"BackTab", Of("[Z"), Kind::Key, KEY_BTAB},
                    SequenceCase{"AltWithO", Of("O"), Kind::Dropped},
                    // Broken off by a pause, or by the terminal's new size, which is kept.
                    SequenceCase{"CsiBrokenOff", Of("[12"), Kind::Dropped},
                    SequenceCase{"CsiBrokenByAResize", Of("[1") + Codes{KEY_RESIZE}, Kind::Dropped, 0, KEY_RESIZE},
                    SequenceCase{"ControlStringBrokenOff", Of("]0;tit"), Kind::Dropped},
                    SequenceCase{"EscapeThenAResize", {KEY_RESIZE}, Kind::Escape, 0, KEY_RESIZE}),
    [](const auto& param) { return param.param.name; });

// An Esc that ncurses gave alone waited the escape delay already: the first code counts only if
// it is there at once, each one after it within the delay.
TEST(AfterEscape, WaitsOnlyInsideASequence) {
    Scripted codes(Of("[200~"));
    term::ReadAfterEscape(codes.Source());
    EXPECT_EQ(codes.Waits(), (std::vector<int>{0, term::kEscapeDelayMillis, term::kEscapeDelayMillis,
                                               term::kEscapeDelayMillis, term::kEscapeDelayMillis}));
}

struct PasteCase {
    const char* name;
    Codes codes;  // after the paste's start mark
    std::string text;
    int following = kPause;
};

void PrintTo(const PasteCase& c, std::ostream* out) { *out << c.name; }

class Pastes : public testing::TestWithParam<PasteCase> {};

TEST_P(Pastes, AreTheirTextUpToTheEndMark) {
    const PasteCase& c = GetParam();
    Scripted codes(c.codes + Codes{'q'});
    const term::Paste paste = term::ReadPaste(codes.Source());
    EXPECT_EQ(paste.text, c.text);
    EXPECT_EQ(paste.following, c.following);
    EXPECT_EQ(codes.Left(), Codes{'q'});
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Pastes,
    testing::Values(PasteCase{"Plain", Of("Hand.L\x1b[201~"), "Hand.L"},
                    PasteCase{"KeysInsideAreText", Of("q\r\tm\x1b[201~"), "q\r\tm"},
                    PasteCase{"BeyondAscii", Codes{term::kTypedBase + 0x5DE6, 'x'} + Of("\x1b[201~"), "\u5de6x"},
                    PasteCase{"SequencesInsideAreNoText", Of("a\x1b[31mb") + Codes{KEY_UP} + Of("c\x1b[201~"), "abc"},
                    PasteCase{"AResizeInsideIsKept", Of("a") + Codes{KEY_RESIZE} + Of("b\x1b[201~"), "ab", KEY_RESIZE},
                    // An end mark lost: the paste ends at the pause after it.
                    PasteCase{"EndMarkLost", Of("abc") + Codes{kPause}, "abc"}),
    [](const auto& param) { return param.param.name; });

// The paste's codes come within the paste gap, and its text is kept up to its limit; the rest
// is read and dropped, so that it never turns into keys.
TEST(Pastes, KeepTheirTextUpToTheLimitAndReadTheRest) {
    const auto pasted = [](std::size_t length) {
        Scripted codes(Codes(length, 'x') + Of("\x1b[201~q"));
        const term::Paste paste = term::ReadPaste(codes.Source());
        EXPECT_EQ(codes.Left(), Codes{'q'});
        EXPECT_EQ(codes.Waits().front(), term::kPasteGapMillis);
        return paste.text.size();
    };
    EXPECT_EQ(pasted(term::kPasteMostBytes), term::kPasteMostBytes);
    EXPECT_EQ(pasted(term::kPasteMostBytes + 1), term::kPasteMostBytes);
}

}  // namespace
