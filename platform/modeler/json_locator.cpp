/*
 * Scans JSON text by hand to turn a path into a byte offset, an offset into a line number, and
 * nesting into the offset of the bracket that goes too deep. LocateValue moves one Cursor through
 * the text, a step of the path at a time; a step that fails puts the cursor back on the value it
 * started from, and that offset is the answer. The scan keeps a position and builds no tree;
 * nlohmann is used just to decode keys.
 */
#include "platform/modeler/json_locator.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace modeler {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) { SkipSpace(); }

    std::size_t Offset() const { return at_; }

    // Expects the cursor on the first byte of a value. In {"a": 1, "b": 2}, wanting b skips the 1
    // and stops at offset 14, on the 2. The first member with the key is taken.
    bool EnterMember(const std::string& wanted) {
        if (Peek() != '{') return false;
        const std::size_t start = at_;
        Advance();
        while (Peek() == '"') {
            const std::string key = ReadKey();
            if (Peek() != ':') break;
            Advance();
            if (key == wanted) return true;
            SkipValue();
            if (Peek() == ',') Advance();
        }
        at_ = start;
        return false;
    }

    bool EnterElement(std::size_t index) {
        if (Peek() != '[') return false;
        const std::size_t start = at_;
        Advance();
        for (std::size_t i = 0; i < index; ++i) {
            if (Peek() == ']' || Peek() == '\0') {
                at_ = start;
                return false;
            }
            SkipValue();
            if (Peek() == ',') Advance();
        }
        // The loop can also end on the closing bracket, when the index equals the length. In [10,
        // 20], index 1 stops at offset 5, while index 2 skips both numbers, finds the bracket and
        // goes back to 0.
        if (Peek() != ']') return true;
        at_ = start;
        return false;
    }

private:
    char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void Advance() {
        ++at_;
        SkipSpace();
    }
    void SkipSpace() {
        while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
    }

    // From an opening quote to just past the closing one.
    void SkipStringRaw() {
        for (++at_; at_ < text_.size() && text_[at_] != '"'; ++at_) {
            // The escaped byte is stepped over as well, so that \" does not end the string.
            if (text_[at_] == '\\') ++at_;
        }
        ++at_;
    }

    std::string ReadKey() {
        const std::size_t start = at_;
        SkipStringRaw();
        // An unterminated string leaves at_ past the end, so the length is cut to what the text
        // holds.
        const std::string_view token = text_.substr(start, std::min(at_, text_.size()) - start);
        SkipSpace();
        const auto key = nlohmann::json::parse(token, nullptr, false);
        return key.is_string() ? key.get<std::string>() : std::string();
    }

    void SkipValue() {
        const char first = Peek();
        if (first == '"') {
            SkipStringRaw();
        } else if (first == '[' || first == '{') {
            SkipContainer();
        } else {
            while (at_ < text_.size() && !IsSpace(Peek()) && Peek() != ',' && Peek() != ']' && Peek() != '}') ++at_;
        }
        SkipSpace();
    }

    void SkipContainer() {
        int depth = 0;
        // Strings are skipped whole, as brackets inside them do not nest. The continue goes on to
        // the loop's condition, which holds there: the first byte was a bracket, so depth is at
        // least 1.
        do {
            const char c = Peek();
            if (c == '\0') return;
            if (c == '"') {
                SkipStringRaw();
                continue;
            }
            if (c == '[' || c == '{') ++depth;
            if (c == ']' || c == '}') --depth;
            ++at_;
        } while (depth > 0);
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

std::size_t LocateValue(std::string_view text, const JsonPath& path) {
    Cursor cursor(text);
    for (const JsonStep& step : path) {
        const bool entered = std::holds_alternative<std::string>(step)
                                 ? cursor.EnterMember(std::get<std::string>(step))
                                 : cursor.EnterElement(std::get<std::size_t>(step));
        if (!entered) break;
    }
    return cursor.Offset();
}

int LineAt(std::string_view text, std::size_t offset) {
    const auto end = text.begin() + static_cast<std::ptrdiff_t>(std::min(offset, text.size()));
    return 1 + static_cast<int>(std::count(text.begin(), end, '\n'));
}

std::optional<std::size_t> FirstTooDeep(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With maxDepth 2, "[[[" answers 2, the offset of the third bracket.
            if (++depth > maxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::nullopt;
}

}  // namespace modeler
