/*
 * Turns a path into a byte offset by scanning the raw text, since a parsed document no longer
 * knows where its values stood. A cursor starts on the outermost value and takes the path step by
 * step, skipping the members or elements before the wanted one. A step that fails puts the cursor
 * back where it began, so the offset read afterwards is an answer either way. The depth check uses
 * no cursor: it is one pass over the characters with a counter.
 */
#include "formats/meshjson/json_locator.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace meshjson {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Between steps the cursor rests on a character that is not white space, or at or past the end of
// the text; the steps decide by that one character.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) { SkipSpace(); }

    std::size_t Offset() const { return at_; }

    bool EnterMember(const std::string& wanted) { return FindMember(wanted, 0).has_value(); }

    // Leaves the cursor on the value of the key's second member and answers where that key is
    // written; nullopt (the cursor where it was) when the object has the key once or not at all.
    std::optional<std::size_t> EnterRepeatedMember(const std::string& wanted) { return FindMember(wanted, 1); }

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
        // The loop stops short of an index past the length; this catches an index equal to it. In
        // [10, 20, 30], index 2 ends on offset 9, while index 3 ends on the bracket and goes back
        // to 0.
        if (Peek() != ']') return true;
        at_ = start;
        return false;
    }

private:
    // Enters the member with that key after skipping `earlier` members with it; answers where its
    // key is written.
    std::optional<std::size_t> FindMember(const std::string& wanted, int earlier) {
        if (Peek() != '{') return std::nullopt;
        const std::size_t start = at_;
        Advance();
        while (Peek() == '"') {
            const std::size_t keyAt = at_;
            const std::string key = ReadKey();
            if (Peek() != ':') break;
            Advance();
            // The count falls only when the key matches, so other keys between two equal ones
            // don't use it up.
            if (key == wanted && earlier-- == 0) return keyAt;
            SkipValue();
            if (Peek() == ',') Advance();
        }
        at_ = start;
        return std::nullopt;
    }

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
        // The character after a backslash is stepped over unread, so an escaped quote doesn't end
        // the string.
        for (++at_; at_ < text_.size() && text_[at_] != '"'; ++at_) {
            if (text_[at_] == '\\') ++at_;
        }
        ++at_;
    }

    std::string ReadKey() {
        const std::size_t start = at_;
        SkipStringRaw();
        // An unclosed string leaves the cursor past the end of the text, so the length is cut to
        // what is there.
        const std::string_view token = text_.substr(start, std::min(at_, text_.size()) - start);
        SkipSpace();
        // Parsed rather than compared raw, so that a key written with escapes still matches its
        // plain spelling.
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

    // Counts depth instead of recursing, so deep nesting costs no stack. Strings are skipped
    // whole, as brackets inside them must not count.
    void SkipContainer() {
        int depth = 0;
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

// Takes the path's steps; false, the cursor on the value it stopped at, where one cannot be taken.
bool Walk(Cursor& cursor, const JsonPath& path) {
    for (const JsonStep& step : path) {
        const bool entered = std::holds_alternative<std::string>(step)
                                 ? cursor.EnterMember(std::get<std::string>(step))
                                 : cursor.EnterElement(std::get<std::size_t>(step));
        if (!entered) return false;
    }
    return true;
}

}  // namespace

std::size_t LocateValue(std::string_view text, const JsonPath& path) {
    Cursor cursor(text);
    // The result can be ignored: for {"a": [1]} and the path a, 5, the cursor is back on the
    // array, offset 6.
    Walk(cursor, path);
    return cursor.Offset();
}

std::size_t LocateRepeatedKey(std::string_view text, const JsonPath& object, const std::string& key) {
    Cursor cursor(text);
    if (!Walk(cursor, object)) return cursor.Offset();
    // In {"a":1,"a":2} the answer for a is 7, the second key's opening quote.
    return cursor.EnterRepeatedMember(key).value_or(cursor.Offset());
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
            // With maxDepth 2, [{"a[":[ gives 7: the bracket in the key is passed over, and the
            // last one makes the depth 3.
            if (++depth > maxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::nullopt;
}

}  // namespace meshjson
