// Reading a script: the whole text is parsed before anything runs, so a syntax error never leaves
// a command half done.
#include <charconv>
#include <functional>
#include <limits>

#include "base/files/text_lines.h"
#include "base/problems/located_problem.h"
#include "base/text/visible_text.h"
#include "standins/kxtools3/script.h"

namespace kx {
namespace {

struct Token {
    std::string text;
    bool quoted = false;
};

using text::QuotedText;

// A syntax error in the line being parsed, placed in the file by ParseScript.
[[noreturn]] void Refuse(const std::string& message) {
    throw problems::ProblemError(problems::LocatedProblem{{}, 0, message});
}

// Reads a quoted text from just after its opening quote; answers the position after the closing one.
std::size_t ReadText(std::string_view line, std::size_t at, std::string& text) {
    while (at < line.size()) {
        const char c = line[at++];
        if (c == '"') return at;
        if (c != '\\') {
            text += c;
            continue;
        }
        if (at == line.size()) break;
        const char escaped = line[at++];
        if (escaped != '"' && escaped != '\\')
            Refuse(std::string("unknown escape \\") + escaped + " in a text (only \\\" and \\\\)");
        text += escaped;
    }
    Refuse("a text is not closed: its quote has no partner");
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::vector<Token> Tokenize(std::string_view line) {
    std::vector<Token> tokens;
    std::size_t at = 0;
    while (at < line.size()) {
        if (IsBlank(line[at])) {
            ++at;
        } else if (line[at] == '#') {
            break;
        } else if (line[at] == '"') {
            Token token{"", true};
            at = ReadText(line, at + 1, token.text);
            if (at < line.size() && !IsBlank(line[at]) && line[at] != '#') Refuse("a text must be followed by a space");
            tokens.push_back(std::move(token));
        } else {
            Token token;
            while (at < line.size() && !IsBlank(line[at]) && line[at] != '#') {
                if (line[at] == '"') Refuse("a quote inside " + QuotedText(token.text + "\""));
                token.text += line[at++];
            }
            tokens.push_back(std::move(token));
        }
    }
    return tokens;
}

int Number(const Token& token, int least) {
    if (token.quoted) Refuse("expected a number, found the text " + QuotedText(token.text));
    int value = 0;
    const char* end = token.text.data() + token.text.size();
    const auto [stop, error] = std::from_chars(token.text.data(), end, value);
    if (error != std::errc() || stop != end) Refuse("bad number " + QuotedText(token.text));
    if (value < least) Refuse("bad number " + QuotedText(token.text) + ": less than " + std::to_string(least));
    return value;
}

RowRef Row(const Token& token) {
    if (token.quoted) return {std::nullopt, token.text};
    int value = 0;
    const char* end = token.text.data() + token.text.size();
    const auto [stop, error] = std::from_chars(token.text.data(), end, value);
    if (error != std::errc() || stop != end || value < 0)
        Refuse("bad row " + QuotedText(token.text) + ": a row is a number from 0 or a quoted text");
    return {value, ""};
}

void Word(const Token& token, const char* word, const std::string& usage) {
    if (token.quoted || token.text != word) Refuse(usage);
}

using Args = std::vector<Token>;  // the command's arguments, its name left out

struct Grammar {
    const char* name;
    const char* usage;
    std::size_t least;  // arguments
    std::size_t most;
    std::function<void(const Args&, Command&)> read;
};

// The usages that a command's reading refuses with as well as the table.
constexpr const char* kDragUsage = "usage: drag ROW onto ROW | drag ROW top [POSITION]";
constexpr const char* kPressUsage = "usage: press OK | press Cancel";
constexpr const char* kCaptionUsage = "usage: caption \"TEXT\"";
constexpr const char* kTypeUsage = "usage: type \"TEXT\"";
constexpr const char* kInQuotes = ": the text must be in quotes";

void ReadDrag(const Args& args, Command& command) {
    command.row = Row(args[0]);
    if (!args[1].quoted && args[1].text == "onto") {
        if (args.size() != 3) Refuse(kDragUsage);
        command.input = Input::DragOnto(0, 0);
        command.target = Row(args[2]);
        return;
    }
    Word(args[1], "top", kDragUsage);
    command.input = Input::DragTop(0, args.size() == 3 ? Number(args[2], 0) : 0);
}

void ReadPress(const Args& args, Command& command) {
    if (args[0].text != "OK" && args[0].text != "Cancel") Refuse(kPressUsage);
    command.input = Input::PressButton(0);
    command.button = args[0].text;
}

// A line of its own on standard output, so that a printed session says what each drawing shows.
void ReadCaption(const Args& args, Command& command) {
    if (!args[0].quoted) Refuse(std::string(kCaptionUsage) + kInQuotes);
    command.kind = Command::Kind::Caption;
    command.caption = args[0].text;
}

void ReadType(const Args& args, Command& command) {
    if (!args[0].quoted) Refuse(std::string(kTypeUsage) + kInQuotes);
    command.input = Input::Type(args[0].text);
}

const std::vector<Grammar>& Commands() {
    static const std::vector<Grammar> commands = {
        {"rows", "usage: rows", 0, 0, [](const Args&, Command& c) { c.kind = Command::Kind::Rows; }},
        {"print", "usage: print", 0, 0, [](const Args&, Command& c) { c.kind = Command::Kind::Print; }},
        {"caption", kCaptionUsage, 1, 1, ReadCaption},
        {"click", "usage: click ROW [COLUMN]", 1, 2,
         [](const Args& a, Command& c) {
             c.row = Row(a[0]);
             c.input = Input::Click(0, a.size() == 2 ? Number(a[1], 0) : 0);
         }},
        {"double-click", "usage: double-click ROW COLUMN", 2, 2,
         [](const Args& a, Command& c) {
             c.row = Row(a[0]);
             c.input = Input::DoubleClick(0, Number(a[1], 0));
         }},
        {"expand", "usage: expand ROW", 1, 1,
         [](const Args& a, Command& c) {
             c.row = Row(a[0]);
             c.input = Input::Expand(0);
         }},
        {"collapse", "usage: collapse ROW", 1, 1,
         [](const Args& a, Command& c) {
             c.row = Row(a[0]);
             c.input = Input::Collapse(0);
         }},
        {"drag", kDragUsage, 2, 3, ReadDrag},
        {"scroll", "usage: scroll VALUE", 1, 1,
         [](const Args& a, Command& c) { c.input = Input::Scroll(Number(a[0], std::numeric_limits<int>::min())); }},
        {"resize", "usage: resize WIDTH HEIGHT", 2, 2,
         [](const Args& a, Command& c) {
             const int width = Number(a[0], 0);
             c.input = Input::Resize(width, Number(a[1], 0));
         }},
        {"type", kTypeUsage, 1, 1, ReadType},
        {"press", kPressUsage, 1, 1, ReadPress},
        {"enter", "usage: enter", 0, 0, [](const Args&, Command& c) { c.input = Input::Enter(); }},
        {"dismiss", "usage: dismiss", 0, 0, [](const Args&, Command& c) { c.input = Input::Dismiss(); }},
        {"close", "usage: close", 0, 0, [](const Args&, Command& c) { c.input = Input::Close(); }},
        {"undo", "usage: undo", 0, 0, [](const Args&, Command& c) { c.input = Input::Undo(); }},
        {"redo", "usage: redo", 0, 0, [](const Args&, Command& c) { c.input = Input::Redo(); }},
    };
    return commands;
}

std::optional<Command> ParseLine(std::string_view line, int number) {
    if (line.find('\0') != std::string_view::npos) Refuse("a NUL byte: this is not a text file");
    const std::vector<Token> tokens = Tokenize(line);
    if (tokens.empty()) return std::nullopt;
    const Token& name = tokens.front();
    for (const Grammar& grammar : Commands()) {
        if (name.quoted || name.text != grammar.name) continue;
        const Args args(tokens.begin() + 1, tokens.end());
        if (args.size() < grammar.least) Refuse(std::string("missing argument; ") + grammar.usage);
        if (args.size() > grammar.most) Refuse(std::string("too many arguments; ") + grammar.usage);
        Command command;
        command.line = number;
        grammar.read(args, command);
        return command;
    }
    Refuse("unknown command " + QuotedText(name.text));
}

}  // namespace

std::optional<Command> Script::Next(Cursor& cursor) const {
    const std::string_view text(text_);
    while (cursor.at < text.size()) {
        const files::LineEnd line = files::EndOfLine(text, cursor.at);
        std::optional<Command> command = ParseLine(text.substr(cursor.at, line.end - cursor.at), ++cursor.line);
        cursor.at = line.next;
        if (command) return command;
    }
    return std::nullopt;
}

ScriptParse ParseScript(std::string text, const std::string& file) {
    const std::size_t start = text.size() - files::WithoutByteOrderMark(text).size();
    const std::string_view body = std::string_view(text).substr(start);
    std::size_t count = 0;
    int number = 0;
    for (std::size_t at = 0; at < body.size();) {
        const files::LineEnd line = files::EndOfLine(body, at);
        ++number;
        try {
            if (ParseLine(body.substr(at, line.end - at), number)) ++count;
        } catch (const problems::ProblemError& error) {
            return {nullptr, problems::LocatedProblem{file, number, error.Problem().message}};
        }
        at = line.next;
    }
    return {std::make_shared<Script>(file, std::move(text), start, count), std::nullopt};
}

}  // namespace kx
