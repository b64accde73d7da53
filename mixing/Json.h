#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// JSON text as tintavo-mix and the web edition write it, put together in a string: on one line,
// or over several lines indented by two spaces a level. Standard library only, so that the core
// and the web edition's module need no JSON library.
namespace mixing {

// `text` as a JSON string in quotes, in ASCII alone, appended to `out`: '"', '\' and the
// control characters escaped (\b, \t, \n, \f, \r, the others as \u00XX), every character from
// DEL up as \uXXXX in lower-case digits (beyond U+FFFF as a surrogate pair), and each part of
// the text that is not UTF-8 as one \ufffd: a byte that starts no character, or the bytes of a
// character cut short up to the byte that cannot continue it (which is then read afresh).
void AppendJsonString(std::string& out, std::string_view text);

// Writes one JSON value, an object or an array of others, into `out`. Over several lines, a
// member or element takes a line of its own, a member's name is followed by ": ", and an empty
// object or array stays "{}" or "[]". Nested at most 63 levels deep.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out, bool pretty = false) : out_(out), pretty_(pretty) {}

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }

    // The name of the object's next member, whose value is written next.
    JsonWriter& Key(std::string_view key);

    void String(std::string_view text);
    void Null();
    void Bool(bool value);
    void Integer(long long value);
    // `value` rounded to `decimals` decimals, written as the shortest number that reads back
    // as the double nearest that decimal (19.60 as 19.6, 2.00 as 2.0, -0.001 as 0.0), for
    // values below 10^15; null for one that is not a finite number.
    void Decimal(double value, int decimals);

private:
    void Open(char bracket);
    void Close(char bracket);
    void BeforeValue();

    std::string& out_;
    bool pretty_;
    bool afterKey_ = false;
    int depth_ = 0;
    std::uint64_t filled_ = 0; // bit d: the object or array at depth d has a member already
};

// `value` with `decimals` decimals, correctly rounded, `separator` in place of the point; a
// negative number that rounds to zero loses its sign ("0.00", not "-0.00").
std::string FixedText(double value, int decimals, std::string_view separator);

} // namespace mixing
