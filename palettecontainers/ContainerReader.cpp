#include "palettecontainers/ContainerReader.h"

#include "palettefiles/ColorConversions.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace palettecontainers {

namespace {

using palettefiles::Entry;
using palettefiles::LineError;
using palettefiles::NotAPalette;
using palettefiles::PaletteColor;
using palettefiles::Quoted;
using palettefiles::SwatchName;

std::vector<Entry> Refused(std::string reason) {
    return {NotAPalette{std::move(reason)}};
}

// A name as kept: at most a line's length.
std::string Name(std::string_view text) {
    return std::string(text.substr(0, palettefiles::kMaxLineLength));
}

// An attribute as a number; nothing when it is missing or not a number.
std::optional<double> Number(const pugi::xml_node& node, const char* attribute) {
    const pugi::xml_attribute found = node.attribute(attribute);
    if (!found) {
        return std::nullopt;
    }
    const char* text = found.value();
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || value != value) {
        return std::nullopt;
    }
    return value;
}

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

// The name of an element or attribute without its namespace prefix.
std::string_view LocalName(const char* name) {
    const std::string_view whole(name);
    const std::size_t colon = whole.find(':');
    return colon == std::string_view::npos ? whole : whole.substr(colon + 1);
}

// Line numbers of offsets into a text, from where its line ends were before the text was
// parsed in place (which may turn a line end inside an attribute into a space).
class LineCounter {
public:
    explicit LineCounter(std::string_view text) {
        for (std::size_t at = text.find('\n'); at != std::string_view::npos;
             at = text.find('\n', at + 1)) {
            lineEnds_.push_back(at);
        }
    }

    std::size_t LineOf(std::ptrdiff_t offset) const {
        const auto before =
            std::lower_bound(lineEnds_.begin(), lineEnds_.end(),
                             static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0)));
        return static_cast<std::size_t>(before - lineEnds_.begin()) + 1;
    }

private:
    std::vector<std::size_t> lineEnds_;
};

// Every element below `root` whose local name is `name`, in document order, without
// recursion (a file may nest elements deeply).
template <typename Visit>
void EachElement(pugi::xml_node root, std::string_view name, Visit visit) {
    pugi::xml_node node = root.first_child();
    while (node && node != root) {
        if (node.type() == pugi::node_element && LocalName(node.name()) == name) {
            visit(node);
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != root && !node.next_sibling()) {
            node = node.parent();
        }
        if (node != root) {
            node = node.next_sibling();
        }
    }
}

// Parses `bytes` in place: the document's strings point into them.
std::optional<pugi::xml_document> ParsedXml(std::string& bytes, std::string& why) {
    std::optional<pugi::xml_document> document(std::in_place);
    const pugi::xml_parse_result result = document->load_buffer_inplace(bytes.data(), bytes.size());
    if (!result) {
        why = std::string("it is XML that cannot be read: ") + result.description();
        return std::nullopt;
    }
    return document;
}

// A LibreOffice palette: <office:color-table> of <draw:color draw:name=".." draw:color="#RRGGBB"/>.
std::vector<Entry> LibreOfficePalette(std::string bytes) {
    const LineCounter lines(bytes);
    std::string why;
    std::optional<pugi::xml_document> document = ParsedXml(bytes, why);
    if (!document) {
        return Refused(why);
    }
    const pugi::xml_node root = document->document_element();
    if (LocalName(root.name()) != "color-table") {
        return Refused("it is XML, but not a LibreOffice palette: its root is " +
                       Quoted(root.name()));
    }
    std::vector<Entry> entries;
    EachElement(root, "color", [&](const pugi::xml_node& color) {
        const std::size_t line = lines.LineOf(color.offset_debug());
        std::string name;
        std::string value;
        for (const pugi::xml_attribute attribute : color.attributes()) {
            if (LocalName(attribute.name()) == "name") {
                name = Name(attribute.value());
            } else if (LocalName(attribute.name()) == "color") {
                value = attribute.value();
            }
        }
        const std::optional<TColor> rgb =
            value.starts_with('#') ? palettefiles::ReadHexDigits(value.substr(1)) : std::nullopt;
        if (!rgb) {
            entries.push_back(LineError{line, "colour " + Quoted(value) + " of " +
                                                  SwatchName(entries.size() + 1, name) +
                                                  " is not of the form #RRGGBB: skipped"});
            return;
        }
        entries.push_back(PaletteColor{line, *rgb, std::move(name)});
    });
    return entries;
}

// Krita's colorset.xml: ColorSetEntry elements (in groups or not), each with one colour
// element named after its model.
std::vector<Entry> KritaColorSet(std::string bytes) {
    const LineCounter lines(bytes);
    std::string why;
    std::optional<pugi::xml_document> document = ParsedXml(bytes, why);
    if (!document) {
        return Refused("its colorset.xml " + why.substr(3));
    }
    std::vector<Entry> entries;
    EachElement(document->document_element(), "ColorSetEntry", [&](const pugi::xml_node& swatch) {
        const std::size_t line = lines.LineOf(swatch.offset_debug());
        std::string name = Name(swatch.attribute("name").value());

        const pugi::xml_node color = swatch.find_child([](const pugi::xml_node& child) {
            return LocalName(child.name()) != "Position" && child.type() == pugi::node_element;
        });
        const std::string model = color.name();
        const auto skipped = [&](std::string reason) {
            entries.push_back(
                LineError{line, SwatchName(entries.size() + 1, name) + " " + reason + ": skipped"});
        };
        if (model == "RGB") {
            const std::string space = Lowered(color.attribute("space").value());
            const auto r = Number(color, "r"), g = Number(color, "g"), b = Number(color, "b");
            if (!space.empty() && space.find("srgb") == std::string::npos) {
                skipped("is in the colour space " + Quoted(color.attribute("space").value()));
            } else if (!r || !g || !b) {
                skipped("lacks a number of r, g and b");
            } else {
                entries.push_back(PaletteColor{line,
                                               TColor::FromRgb(palettefiles::UnitToByte(*r),
                                                               palettefiles::UnitToByte(*g),
                                                               palettefiles::UnitToByte(*b)),
                                               std::move(name)});
            }
        } else if (model == "Lab") {
            const auto l = Number(color, "L"), a = Number(color, "a"), b = Number(color, "b");
            if (!l || !a || !b) {
                skipped("lacks a number of L, a and b");
            } else {
                entries.push_back(
                    PaletteColor{line, palettefiles::LabToRgb(*l, *a, *b), std::move(name)});
            }
        } else if (model == "Gray") {
            const auto g = Number(color, "g");
            if (!g) {
                skipped("lacks its grey value g");
            } else {
                const int grey = palettefiles::UnitToByte(*g);
                entries.push_back(
                    PaletteColor{line, TColor::FromRgb(grey, grey, grey), std::move(name)});
            }
        } else if (model == "CMYK") {
            skipped("is CMYK (converting it needs the printer's colour profile)");
        } else {
            skipped(model.empty() ? "has no colour" : "is in the model " + Quoted(model));
        }
    });
    return entries;
}

// Procreate's Swatches.json: a palette (or a list of them) whose swatches are HSB fractions,
// or null for an empty place. Read as events (nlohmann-json's SAX interface), without
// building the document: a palette of many swatches costs no more than its entries.
class ProcreateHandler : public nlohmann::json_sax<nlohmann::json> {
public:
    std::vector<Entry> entries;
    bool anyPalette = false;

    bool null() override {
        if (InSwatchList()) {
            ++number_; // an empty place
        }
        return true;
    }
    bool boolean(bool) override { return Other(); }
    bool number_integer(number_integer_t value) override {
        return Number(static_cast<double>(value));
    }
    bool number_unsigned(number_unsigned_t value) override {
        return Number(static_cast<double>(value));
    }
    bool number_float(number_float_t value, const string_t&) override { return Number(value); }
    bool string(string_t&) override { return Other(); }
    bool binary(binary_t&) override { return Other(); }
    bool start_object(std::size_t) override {
        ++depth_;
        if (swatchesDepth_ != 0 && depth_ == swatchesDepth_ + 1) {
            ++number_;
            swatch_ = Swatch{};
        }
        return true;
    }
    bool key(string_t& name) override {
        key_ = name;
        return true;
    }
    bool end_object() override {
        if (swatchesDepth_ != 0 && depth_ == swatchesDepth_ + 1) {
            Finish();
        }
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override {
        ++depth_;
        // The swatches of a palette: the top object, or an object of the top list.
        if (swatchesDepth_ == 0 && key_ == "swatches" && depth_ <= 3) {
            swatchesDepth_ = depth_;
            anyPalette = true;
        }
        return true;
    }
    bool end_array() override {
        if (depth_ == swatchesDepth_) {
            swatchesDepth_ = 0;
        }
        --depth_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    struct Swatch {
        std::optional<double> hue, saturation, brightness, colorSpace;
    };

    bool InSwatchList() const { return swatchesDepth_ != 0 && depth_ == swatchesDepth_; }

    // A value in the list that is neither a swatch nor an empty place.
    bool Other() {
        if (InSwatchList()) {
            ++number_;
            entries.push_back(LineError{number_, "swatch " + std::to_string(number_) +
                                                     " lacks its hue, saturation or brightness: "
                                                     "skipped"});
        }
        return true;
    }

    bool Number(double value) {
        if (swatchesDepth_ != 0 && depth_ == swatchesDepth_ + 1) {
            if (key_ == "hue") {
                swatch_.hue = value;
            } else if (key_ == "saturation") {
                swatch_.saturation = value;
            } else if (key_ == "brightness") {
                swatch_.brightness = value;
            } else if (key_ == "colorSpace") {
                swatch_.colorSpace = value;
            }
            return true;
        }
        return Other();
    }

    void Finish() {
        if (!swatch_.hue || !swatch_.saturation || !swatch_.brightness) {
            entries.push_back(LineError{number_, "swatch " + std::to_string(number_) +
                                                     " lacks its hue, saturation or brightness: "
                                                     "skipped"});
        } else if (swatch_.colorSpace && *swatch_.colorSpace != 0) {
            entries.push_back(LineError{number_, "swatch " + std::to_string(number_) +
                                                     " is in a colour space other than sRGB: "
                                                     "skipped"});
        } else {
            entries.push_back(PaletteColor{
                number_,
                palettefiles::HsbToRgb(*swatch_.hue, *swatch_.saturation, *swatch_.brightness),
                {}});
        }
    }

    std::size_t depth_ = 0;
    std::size_t swatchesDepth_ = 0; // the depth of the list being read, 0 outside one
    std::size_t number_ = 0;
    std::string key_;
    Swatch swatch_;
};

std::vector<Entry> ProcreateSwatches(std::string_view bytes) {
    ProcreateHandler handler;
    if (!nlohmann::json::sax_parse(bytes, &handler)) {
        return Refused("its Swatches.json is not JSON");
    }
    if (!handler.anyPalette) {
        return Refused("its Swatches.json holds no palette");
    }
    return std::move(handler.entries);
}

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The member `name` of the archive, whole, or nothing when it is missing, too large or
// cannot be read; `why` says which.
std::optional<std::string> Member(zip_t* archive, const char* name, std::string& why) {
    const zip_int64_t index = zip_name_locate(archive, name, ZIP_FL_NOCASE);
    if (index < 0) {
        return std::nullopt;
    }
    const std::unique_ptr<zip_file_t, ZipFileCloser> file(
        zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
    if (!file) {
        why = std::string("its ") + name + " cannot be read: " + zip_strerror(archive);
        return std::string();
    }
    // Read in pieces, whatever size the archive claims, up to the bound.
    std::string bytes;
    zip_stat_t status;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &status) == 0 &&
        (status.valid & ZIP_STAT_SIZE) != 0) {
        bytes.reserve(std::min<std::size_t>(status.size, palettefiles::kMaxContainerSize));
    }
    char piece[64 * 1024];
    for (;;) {
        const zip_int64_t count = zip_fread(file.get(), piece, sizeof piece);
        if (count < 0) {
            why = std::string("its ") + name + " cannot be read: " + zip_file_strerror(file.get());
            return std::string();
        }
        if (count == 0) {
            return bytes;
        }
        if (bytes.size() + static_cast<std::size_t>(count) > palettefiles::kMaxContainerSize) {
            why = std::string("its ") + name + " is larger than " +
                  std::to_string(palettefiles::kMaxContainerSize >> 20) + " MiB";
            return std::string();
        }
        bytes.append(piece, static_cast<std::size_t>(count));
    }
}

std::vector<Entry> ZipPalette(const std::string& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return Refused("it is a ZIP archive that cannot be read");
    }
    const std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        zip_source_free(source);
        std::string reason =
            std::string("it is a ZIP archive that cannot be read: ") + zip_error_strerror(&error);
        zip_error_fini(&error);
        return Refused(reason);
    }
    zip_error_fini(&error);
    std::string why;
    if (std::optional<std::string> colorSet = Member(archive.get(), "colorset.xml", why)) {
        return why.empty() ? KritaColorSet(std::move(*colorSet)) : Refused(why);
    }
    if (const std::optional<std::string> swatches = Member(archive.get(), "Swatches.json", why)) {
        return why.empty() ? ProcreateSwatches(*swatches) : Refused(why);
    }
    return Refused("it is a ZIP archive without a Krita or Procreate palette in it");
}

} // namespace

std::vector<Entry> ReadContainer(palettefiles::ContainerKind kind, std::string bytes) {
    try {
        return kind == palettefiles::ContainerKind::Zip ? ZipPalette(bytes)
                                                        : LibreOfficePalette(std::move(bytes));
    } catch (const std::bad_alloc&) {
        return Refused("it needs more memory than there is to read");
    } catch (const nlohmann::json::exception&) {
        return Refused("its swatches are not of the kinds expected");
    }
}

} // namespace palettecontainers
