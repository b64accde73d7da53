#include "palettefiles/ColorConversions.h"

#include "colour/Srgb.h"

#include <algorithm>
#include <cmath>

namespace palettefiles {

TColor HsbToRgb(double hue, double saturation, double brightness) {
    const auto unit = [](double value) {
        return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    };
    const double s = unit(saturation);
    const double v = unit(brightness);
    double h = std::isnan(hue) ? 0.0 : hue - std::floor(hue); // a full turn is no turn
    h *= 6.0;
    const int sector = std::min(static_cast<int>(h), 5);
    const double f = h - sector;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    double r = v, g = t, b = p;
    switch (sector) {
    case 0:
        break;
    case 1:
        r = q, g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = t;
        break;
    case 3:
        r = p, g = q, b = v;
        break;
    case 4:
        r = t, g = p, b = v;
        break;
    default:
        r = v, g = p, b = q;
        break;
    }
    return TColor::FromRgb(colour::LevelFromUnit(r), colour::LevelFromUnit(g),
                           colour::LevelFromUnit(b));
}

std::string Utf16BigEndianToUtf8(const unsigned char* bytes, std::size_t units, std::size_t limit) {
    std::string text;
    const auto unitAt = [&](std::size_t i) -> char32_t {
        return bytes[2 * i] << 8 | bytes[2 * i + 1];
    };
    for (std::size_t i = 0; i < units; ++i) {
        char32_t c = unitAt(i);
        if (c == 0) {
            break;
        }
        if (c == '\n' || c == '\r') {
            c = ' '; // a name is one line
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unitAt(i + 1) >= 0xDC00 &&
            unitAt(i + 1) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        char encoded[4];
        std::size_t length = 0;
        if (c < 0x80) {
            encoded[length++] = static_cast<char>(c);
        } else if (c < 0x800) {
            encoded[length++] = static_cast<char>(0xC0 | c >> 6);
            encoded[length++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            encoded[length++] = static_cast<char>(0xE0 | c >> 12);
            encoded[length++] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
            encoded[length++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            encoded[length++] = static_cast<char>(0xF0 | c >> 18);
            encoded[length++] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
            encoded[length++] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
            encoded[length++] = static_cast<char>(0x80 | (c & 0x3F));
        }
        if (text.size() + length > limit) {
            break;
        }
        text.append(encoded, length);
    }
    return text;
}

} // namespace palettefiles
