#include "mixing/Json.h"

#include "common/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace mixing {

namespace {

void AppendEscape(std::string& out, char32_t unit) {
    constexpr char kDigits[] = "0123456789abcdef";
    const char escape[] = {'\\',
                           'u',
                           kDigits[unit >> 12 & 0xF],
                           kDigits[unit >> 8 & 0xF],
                           kDigits[unit >> 4 & 0xF],
                           kDigits[unit & 0xF]};
    out.append(escape, sizeof escape);
}

void AppendAscii(std::string& out, unsigned char c) {
    switch (c) {
    case '\b':
        out += "\\b";
        return;
    case '\t':
        out += "\\t";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\r':
        out += "\\r";
        return;
    case '"':
        out += "\\\"";
        return;
    case '\\':
        out += "\\\\";
        return;
    default:
        break;
    }
    if (c < 0x20 || c == 0x7F) {
        AppendEscape(out, c);
    } else {
        out += static_cast<char>(c);
    }
}

void AppendCodePoint(std::string& out, char32_t codePoint) {
    if (codePoint <= 0xFFFF) {
        AppendEscape(out, codePoint);
    } else {
        AppendEscape(out, 0xD7C0 + (codePoint >> 10));
        AppendEscape(out, 0xDC00 + (codePoint & 0x3FF));
    }
}

} // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // Printable ASCII but for '"' and '\' goes out as it is, a run at a time.
        std::size_t plain = i;
        while (plain < text.size() && byte(plain) >= 0x20 && byte(plain) < 0x7F &&
               byte(plain) != '"' && byte(plain) != '\\') {
            ++plain;
        }
        out.append(text.substr(i, plain - i));
        i = plain;
        if (i == text.size()) {
            break;
        }
        const unsigned char lead = byte(i);
        if (lead < 0x80) {
            AppendAscii(out, lead);
            ++i;
            continue;
        }
        // A character that is not well formed is one replacement for the bytes that began
        // it; the byte that broke it is read again.
        const utf8::Character character = utf8::Decode(text.substr(i));
        AppendCodePoint(out, character.length > 0 ? character.code : 0xFFFD);
        i += character.length > 0 ? character.length : character.prefix;
    }
    out += '"';
}

void JsonWriter::String(std::string_view text) {
    BeforeValue();
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
    });
    if (plain) {
        Put("\"");
        Put(text);
        Put("\"");
    } else {
        Flush();
        AppendJsonString(out_, text);
    }
}

void JsonWriter::Decimal(double value, int decimals) {
    if (!std::isfinite(value)) {
        Null();
        return;
    }
    BeforeValue();
    std::string text = FixedText(value, decimals, ".");
    // The decimal's own digits are the shortest that read back as its nearest double; JSON
    // libraries write a whole number with ".0".
    if (text.find('.') == std::string::npos) {
        text += ".0";
    } else {
        while (text.back() == '0' && text[text.size() - 2] != '.') {
            text.pop_back();
        }
    }
    Put(text);
}

void JsonWriter::NewLine(int depth) {
    Put("\n");
    for (int level = 0; level < depth; ++level) {
        Put("  ");
    }
}

void JsonWriter::PutLong(std::string_view text) {
    Flush();
    if (text.size() > sizeof buffer_) {
        out_.append(text);
    } else {
        std::memcpy(buffer_, text.data(), text.size());
        used_ = text.size();
    }
}

std::string FixedText(double value, int decimals, std::string_view separator) {
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string fixed;
    if (length >= 0 && static_cast<std::size_t>(length) < sizeof buffer) {
        fixed.assign(buffer, static_cast<std::size_t>(length));
    } else if (length > 0) {
        fixed.resize(static_cast<std::size_t>(length) + 1);
        std::snprintf(fixed.data(), fixed.size(), "%.*f", decimals, value);
        fixed.pop_back();
    }
    // A negative number that rounds to zero is zero: only its digits say so.
    if (fixed.starts_with('-') && fixed.find_first_not_of("0.", 1) == std::string::npos) {
        fixed.erase(0, 1);
    }
    if (const std::size_t point = fixed.find('.'); point != std::string::npos) {
        fixed.replace(point, 1, separator);
    }
    return fixed;
}

} // namespace mixing
