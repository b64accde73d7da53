// tintavo-mix's JSON (mixing/Json.h) held to nlohmann-json, which wrote it before and which
// its tests' readers follow: strings escaped byte for byte alike (every string of up to two
// bytes, every three-byte string of an alphabet of the UTF-8 boundaries, and seeded random
// strings), rounded numbers written alike, and documents on one line and over several lines
// alike. Prints the first differences; exit status 1 when there are any.
#include "mixing/Json.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

int differences = 0;

std::string Hex(std::string_view bytes) {
    std::string text;
    char pair[4];
    for (const char c : bytes) {
        std::snprintf(pair, sizeof pair, "%02x ", static_cast<unsigned char>(c));
        text += pair;
    }
    return text;
}

void Expect(const std::string& mine, const std::string& theirs, const std::string& what) {
    if (mine != theirs && ++differences <= 20) {
        std::printf("%s:\n  mixing:   %s\n  nlohmann: %s\n", what.c_str(), mine.c_str(),
                    theirs.c_str());
    }
}

void CompareString(const std::string& text) {
    std::string mine;
    mixing::AppendJsonString(mine, text);
    Expect(mine, Json(text).dump(-1, ' ', /*ensure_ascii=*/true, Json::error_handler_t::replace),
           "the string " + Hex(text));
}

void Strings() {
    std::string text;
    CompareString(text);
    for (int first = 0; first < 256; ++first) {
        CompareString(std::string(1, static_cast<char>(first)));
        for (int second = 0; second < 256; ++second) {
            CompareString({static_cast<char>(first), static_cast<char>(second)});
        }
    }
    // The bytes where UTF-8's rules change: ASCII and its escapes, continuation bytes, leads
    // of each length and the bytes that are never UTF-8.
    const std::vector<unsigned char> alphabet = {
        0x00, 0x08, 0x0A, 0x1F, 0x22, 0x41, 0x5C, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
        0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
    for (const unsigned char a : alphabet) {
        for (const unsigned char b : alphabet) {
            for (const unsigned char c : alphabet) {
                CompareString({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
            }
        }
    }
    // Longer strings, mostly of well-formed characters with bytes out of place among them.
    const std::vector<std::string> pieces = {"a",
                                             "\"",
                                             "\\",
                                             "\t",
                                             "\x1b",
                                             "\xc3\xa9",
                                             "\xe2\x80\xae",
                                             "\xef\xbf\xbd",
                                             "\xf0\x9f\x8e\xa8",
                                             "\xf4\x8f\xbf\xbf",
                                             "\x80",
                                             "\xe2\x82",
                                             "\xf0\x9f",
                                             "\xed\xa0\x80",
                                             "\xc0\xaf",
                                             "\xff"};
    std::mt19937 random(20240611);
    for (int i = 0; i < 200000; ++i) {
        text.clear();
        for (std::size_t n = random() % 8; n > 0; --n) {
            text += pieces[random() % pieces.size()];
        }
        CompareString(text);
    }
}

// The number as nlohmann-json wrote a rounded one: the double nearest the decimal.
std::string RoundedByNlohmann(double value, int decimals) {
    const std::string text = mixing::FixedText(value, decimals, ".");
    return Json(std::stod(text)).dump();
}

void Numbers() {
    for (int decimals : {1, 2}) {
        const double scale = std::pow(10.0, decimals);
        for (long k = -300000; k <= 300000; ++k) {
            const double value = static_cast<double>(k) / scale;
            std::string mine;
            mixing::JsonWriter(mine).Decimal(value, decimals);
            Expect(mine, RoundedByNlohmann(value, decimals),
                   "the number " + std::to_string(value) + " to " + std::to_string(decimals));
        }
    }
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> spread(-1000.0, 1000.0);
    for (int i = 0; i < 200000; ++i) {
        const double value = spread(random);
        std::string mine;
        mixing::JsonWriter(mine).Decimal(value, 2);
        Expect(mine, RoundedByNlohmann(value, 2), "the number " + std::to_string(value));
    }
}

// The same document written by each, in both layouts: nested objects and arrays, empty ones,
// and every kind of value.
void Documents() {
    for (const bool pretty : {false, true}) {
        std::string mine;
        mixing::JsonWriter json(mine, pretty);
        json.BeginObject();
        json.Key("name").String("Caf\xc3\xa9 \"bright\"");
        json.Key("none").Null();
        json.Key("color").BeginObject();
        json.Key("red").Integer(255);
        json.Key("hex").String("#FF8000");
        json.EndObject();
        json.Key("shown").Bool(true);
        json.Key("empty").BeginArray();
        json.EndArray();
        json.Key("nothing").BeginObject();
        json.EndObject();
        json.Key("lab").BeginArray();
        json.Decimal(35.93, 2);
        json.Decimal(-16.99, 2);
        json.Decimal(19.6, 2);
        json.EndArray();
        json.Key("tubes").BeginArray();
        for (int parts : {6, 3}) {
            json.BeginObject();
            json.Key("name").String("cold yellow");
            json.Key("parts").Integer(parts);
            json.EndObject();
        }
        json.EndArray();
        json.EndObject();

        const Json theirs = {
            {"name", "Caf\xc3\xa9 \"bright\""},
            {"none", nullptr},
            {"color", {{"red", 255}, {"hex", "#FF8000"}}},
            {"shown", true},
            {"empty", Json::array()},
            {"nothing", Json::object()},
            {"lab", {35.93, -16.99, 19.6}},
            {"tubes",
             {{{"name", "cold yellow"}, {"parts", 6}}, {{"name", "cold yellow"}, {"parts", 3}}}}};
        Expect(mine, theirs.dump(pretty ? 2 : -1, ' ', /*ensure_ascii=*/true),
               pretty ? "the document over several lines" : "the document on one line");
    }
}

} // namespace

int main() {
    Strings();
    Numbers();
    Documents();
    if (differences > 0) {
        std::printf("%d differences\n", differences);
        return 1;
    }
    return 0;
}
