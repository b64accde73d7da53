#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Writes one JSON value, an object or an array of others, to the end of `out`. Over several
// lines, a member or element takes a line of its own, a member's name is followed by ": ", and
// an empty object or array stays "{}" or "[]". Nested at most 63 levels deep. The text is put
// together in a buffer of the writer's own and is in `out` once the outermost object or array
// is closed (or the writer is gone); the small steps are inline. Both are for speed: a long
// stream writes a record of some thirty members a colour.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out, bool pretty = false) : out_(out), pretty_(pretty) {}
    ~JsonWriter() { Flush(); }
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }

    // The name of the object's next member, whose value is written next: one of ours, in
    // ASCII letters, digits and underscores, written as it is.
    JsonWriter& Key(std::string_view key) {
        if (!pretty_ && depth_ > 0 && key.size() + 4 <= sizeof buffer_ - used_) {
            // On one line, the comma and the name go into the buffer in one step.
            const std::uint64_t member = std::uint64_t{1} << depth_;
            char* at = buffer_ + used_;
            if ((filled_ & member) != 0) {
                *at++ = ',';
            }
            filled_ |= member;
            *at++ = '"';
            std::memcpy(at, key.data(), key.size());
            at += key.size();
            *at++ = '"';
            *at++ = ':';
            used_ = static_cast<std::size_t>(at - buffer_);
        } else {
            BeforeValue();
            Put("\"");
            Put(key);
            Put(pretty_ ? std::string_view("\": ") : "\":");
        }
        afterKey_ = true;
        return *this;
    }

    // The same for a name the program spells out: the copy is of a length known when it is
    // compiled, a few moves rather than a call (this runs for every member of a long stream).
    template <std::size_t N> JsonWriter& Key(const char (&key)[N]) {
        constexpr std::size_t kLength = N - 1;
        if (pretty_ || depth_ == 0 || kLength + 4 > sizeof buffer_ - used_) {
            return Key(std::string_view(key, kLength));
        }
        const std::uint64_t member = std::uint64_t{1} << depth_;
        char* at = buffer_ + used_;
        if ((filled_ & member) != 0) {
            *at++ = ',';
        }
        filled_ |= member;
        *at++ = '"';
        std::memcpy(at, key, kLength);
        at += kLength;
        *at++ = '"';
        *at++ = ':';
        used_ = static_cast<std::size_t>(at - buffer_);
        afterKey_ = true;
        return *this;
    }

    void String(std::string_view text);
    void Null() {
        BeforeValue();
        Put("null");
    }
    void Bool(bool value) {
        BeforeValue();
        if (value) {
            Put("true");
        } else {
            Put("false");
        }
    }
    void Integer(long long value) {
        BeforeValue();
        char digits[24];
        const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        Put({digits, static_cast<std::size_t>(end - digits)});
    }
    // `value` rounded to `decimals` decimals, written as the shortest number that reads back
    // as the double nearest that decimal (19.60 as 19.6, 2.00 as 2.0, -0.001 as 0.0), for
    // values below 10^15; null for one that is not a finite number.
    void Decimal(double value, int decimals);

private:
    void Open(char bracket) {
        BeforeValue();
        Put({&bracket, 1});
        ++depth_;
        filled_ &= ~(std::uint64_t{1} << depth_);
    }
    void Close(char bracket) {
        if (pretty_ && (filled_ >> depth_ & 1) != 0) {
            NewLine(depth_ - 1);
        }
        Put({&bracket, 1});
        if (--depth_ == 0) {
            Flush(); // the whole value is written
        }
    }
    // The comma before a member or element but the first, and its line over several lines.
    void BeforeValue() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        if (depth_ == 0) {
            return;
        }
        const std::uint64_t member = std::uint64_t{1} << depth_;
        if ((filled_ & member) != 0) {
            Put(",");
        }
        filled_ |= member;
        if (pretty_) {
            NewLine(depth_);
        }
    }
    void NewLine(int depth);
    // Short pieces are copied into the buffer where they are written, so that the copy of a
    // piece of known length is a few moves.
    void Put(std::string_view text) {
        if (text.size() <= sizeof buffer_ - used_) {
            std::memcpy(buffer_ + used_, text.data(), text.size());
            used_ += text.size();
        } else {
            PutLong(text);
        }
    }
    void PutLong(std::string_view text);
    void Flush() {
        out_.append(buffer_, used_);
        used_ = 0;
    }

    std::string& out_;
    bool pretty_;
    char buffer_[256];
    std::size_t used_ = 0;
    bool afterKey_ = false;
    int depth_ = 0;
    std::uint64_t filled_ = 0; // bit d: the object or array at depth d has a member already
};

// `value` with `decimals` decimals, correctly rounded, `separator` in place of the point; a
// negative number that rounds to zero loses its sign ("0.00", not "-0.00").
std::string FixedText(double value, int decimals, std::string_view separator);

} // namespace mixing
