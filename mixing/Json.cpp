#include "mixing/Json.h"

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
        // The bytes that follow the lead, and the range of the first of them: UTF-8 without
        // overlong forms, surrogates or anything above U+10FFFF.
        std::size_t following = 0;
        char32_t codePoint = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            following = 1;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            following = 2;
            codePoint = lead & 0x0F;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            following = 3;
            codePoint = lead & 0x07;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            AppendEscape(out, 0xFFFD); // a byte that starts no character
            ++i;
            continue;
        }
        std::size_t next = i + 1;
        bool whole = true;
        for (std::size_t k = 0; k < following; ++k, ++next) {
            if (next >= text.size() || byte(next) < low || byte(next) > high) {
                whole = false;
                break;
            }
            codePoint = codePoint << 6 | (byte(next) & 0x3F);
            low = 0x80;
            high = 0xBF;
        }
        // A character cut short is one replacement; the byte that cut it is read again.
        AppendCodePoint(out, whole ? codePoint : 0xFFFD);
        i = next;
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
