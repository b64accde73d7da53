#include "palettecontainers/XmlPalettes.h"

#include "colour/Cie.h"
#include "colour/Srgb.h"
#include "palettefiles/Messages.h"
#include "palettefiles/Numbers.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <string_view>

namespace palettecontainers {

namespace {

using palettefiles::Entry;
using palettefiles::LineError;
using palettefiles::PaletteColor;
using palettefiles::Quoted;
using palettefiles::SwatchName;

std::string_view View(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// The attributes of a start tag as libxml2 hands them over: for each, its local name, prefix,
// namespace, and the value from its start to its end (entities replaced).
class Attributes {
public:
    Attributes(const xmlChar** values, int count) : values_(values), count_(count) {}

    int Count() const { return count_; }
    std::string_view LocalName(int i) const { return View(values_[5 * i]); }
    bool HasPrefix(int i) const { return values_[5 * i + 1] != nullptr; }
    std::string_view Value(int i) const {
        const auto* begin = reinterpret_cast<const char*>(values_[5 * i + 3]);
        const auto* end = reinterpret_cast<const char*>(values_[5 * i + 4]);
        return std::string_view(begin, static_cast<std::size_t>(end - begin));
    }
    // The value of the attribute named exactly `name` (no prefix), if there is one.
    std::optional<std::string_view> Find(std::string_view name) const {
        for (int i = 0; i < count_; ++i) {
            if (!HasPrefix(i) && LocalName(i) == name) {
                return Value(i);
            }
        }
        return std::nullopt;
    }

private:
    const xmlChar** values_;
    int count_;
};

// A parser of the XML of a palette: libxml2's push parser, fed each piece as it comes. The
// palettes get each element's start and end, and the line where its start tag begins.
class XmlParser : public PieceParser {
public:
    // `subject` starts the message of a document that cannot be read: "it is", "its
    // colorset.xml is".
    explicit XmlParser(std::string subject) : subject_(std::move(subject)) {}
    ~XmlParser() override {
        if (context_) {
            // A document type declaration makes libxml2 start a document of its own, which
            // the context leaves to its owner.
            if (context_->myDoc) {
                xmlFreeDoc(context_->myDoc);
            }
            xmlFreeParserCtxt(context_);
        }
    }
    XmlParser(const XmlParser&) = delete;
    XmlParser& operator=(const XmlParser&) = delete;

    std::optional<ParseFailure> Feed(std::string_view piece, bool last,
                                     std::vector<Entry>& out) final {
        out_ = &out;
        const int size = static_cast<int>(piece.size());
        if (!context_) {
            // The first piece goes in as the context is made: its first bytes tell the
            // encoding (a byte-order mark, UTF-16).
            static const bool initialised = (xmlInitParser(), true);
            (void)initialised;
            xmlSAXHandler handler{};
            handler.initialized = XML_SAX2_MAGIC;
            handler.startElementNs = OnStart;
            handler.endElementNs = OnEnd;
            handler.serror = OnError;
            context_ = xmlCreatePushParserCtxt(&handler, this, piece.data(), size, nullptr);
            if (!context_) {
                out_ = nullptr;
                return ParseFailure{1, OutOfMemory()};
            }
            // No network, and character references replaced in attribute values. Entities
            // are looked up through a handler only, and there is none: a reference to one,
            // declared or not, is an error, so none is ever expanded or loaded.
            xmlCtxtUseOptions(context_, XML_PARSE_NONET | XML_PARSE_NOENT);
            xmlParseChunk(context_, nullptr, 0, last ? 1 : 0);
        } else {
            xmlParseChunk(context_, piece.data(), size, last ? 1 : 0);
        }
        out_ = nullptr;
        if (!failure_ && error_) {
            failure_ = ParseFailure{error_->line,
                                    subject_ + " XML that cannot be read: " + error_->reason};
        }
        if (!failure_ && last) {
            failure_ = AtEnd();
        }
        return failure_;
    }

    std::size_t Where() const final {
        return context_ ? static_cast<std::size_t>(std::max(xmlSAX2GetLineNumber(context_), 1)) : 1;
    }

protected:
    virtual void Start(std::string_view localName, const xmlChar* prefix,
                       const Attributes& attributes) = 0;
    virtual void End() {}
    // Why the document, read to its end without an error, is no palette of its kind.
    virtual std::optional<ParseFailure> AtEnd() { return std::nullopt; }

    std::vector<Entry>& Out() { return *out_; }
    // How deep the element being started or ended lies: 1 for the root.
    std::size_t Depth() const { return depth_; }

    // The line where the start tag being read begins. libxml2 is past its attributes: the tag
    // lies whole in its buffer, and holds no '<' after its first.
    std::size_t StartLine() const {
        const xmlParserInputPtr input = context_->input;
        std::size_t line = static_cast<std::size_t>(std::max(input->line, 1));
        const auto* base = reinterpret_cast<const char*>(input->base);
        const auto* cur = reinterpret_cast<const char*>(input->cur);
        const auto* start =
            static_cast<const char*>(memrchr(base, '<', static_cast<std::size_t>(cur - base)));
        if (!start) {
            return line;
        }
        for (const char* at = start; line > 1; ++at, --line) {
            at =
                static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(cur - at)));
            if (!at) {
                break;
            }
        }
        return line;
    }

    static std::string QualifiedName(const xmlChar* prefix, std::string_view localName) {
        return prefix ? std::string(View(prefix)) + ":" + std::string(localName)
                      : std::string(localName);
    }

private:
    static void OnStart(void* self, const xmlChar* localName, const xmlChar* prefix, const xmlChar*,
                        int, const xmlChar**, int count, int, const xmlChar** attributes) {
        auto& parser = *static_cast<XmlParser*>(self);
        ++parser.depth_;
        parser.rootSeen_ = true;
        // libxml2's push parser keeps every open element; the nesting is bounded here.
        if (parser.depth_ > kMaxDepth) {
            if (!parser.failure_) {
                parser.failure_ =
                    ParseFailure{parser.Where(), parser.subject_ + " XML nested deeper than " +
                                                     std::to_string(kMaxDepth) + " elements"};
            }
            xmlStopParser(parser.context_);
            return;
        }
        parser.Start(View(localName), prefix, Attributes(attributes, count));
    }

    static void OnEnd(void* self, const xmlChar*, const xmlChar*, const xmlChar*) {
        auto& parser = *static_cast<XmlParser*>(self);
        if (parser.depth_ <= kMaxDepth) {
            parser.End();
        }
        --parser.depth_;
    }

    // How deep elements may nest: a palette nests three or four deep.
    static constexpr std::size_t kMaxDepth = 256;

    // Keeps the first error that stops the parse; warnings and namespace errors (a prefix
    // never declared) do not, as a parser without namespaces would not see them.
    static void OnError(void* self, xmlErrorPtr error) {
        auto& parser = *static_cast<XmlParser*>(self);
        if (!error || error->level != XML_ERR_FATAL || parser.error_) {
            return;
        }
        std::string reason = OneLine(error->message ? error->message : "");
        // At the end of its input, the push parser calls a document that stops early
        // "extra content"; say what it is.
        if (error->code == XML_ERR_DOCUMENT_END && parser.depth_ > 0) {
            reason = "Premature end of data";
        } else if (error->code == XML_ERR_DOCUMENT_END && !parser.rootSeen_) {
            reason = "Document is empty";
        }
        parser.error_ =
            ParseFailure{static_cast<std::size_t>(std::max(error->line, 1)), std::move(reason)};
    }

    std::string subject_;
    xmlParserCtxtPtr context_ = nullptr;
    std::vector<Entry>* out_ = nullptr;
    std::size_t depth_ = 0;
    bool rootSeen_ = false;
    std::optional<ParseFailure> error_;   // libxml2's first fatal error
    std::optional<ParseFailure> failure_; // what ends the parse
};

class LibreOffice final : public XmlParser {
public:
    LibreOffice() : XmlParser("it is") {}

private:
    void Start(std::string_view localName, const xmlChar* prefix,
               const Attributes& attributes) override {
        if (Depth() == 1) {
            // Told at the end, so that a document that cannot be read says so first.
            if (localName != "color-table") {
                notPalette_ = "it is XML, but not a LibreOffice palette: its root is " +
                              Quoted(QualifiedName(prefix, localName));
            }
            return;
        }
        if (notPalette_ || localName != "color") {
            return;
        }
        std::string_view name;
        std::string_view value;
        for (int i = 0; i < attributes.Count(); ++i) {
            if (attributes.LocalName(i) == "name") {
                name = attributes.Value(i);
            } else if (attributes.LocalName(i) == "color") {
                value = attributes.Value(i);
            }
        }
        const std::size_t line = StartLine();
        const std::string kept = Name(name);
        const std::optional<TColor> rgb =
            value.starts_with('#') ? palettefiles::ReadHexDigits(value.substr(1)) : std::nullopt;
        ++number_;
        if (!rgb) {
            Out().push_back(LineError{line, "colour " + Quoted(value) + " of " +
                                                SwatchName(number_, kept) +
                                                " is not of the form #RRGGBB: skipped"});
            return;
        }
        Out().push_back(PaletteColor{line, *rgb, kept});
    }

    std::optional<ParseFailure> AtEnd() override {
        if (notPalette_) {
            return ParseFailure{1, *notPalette_};
        }
        return std::nullopt;
    }

    std::size_t number_ = 0; // the colours read so far, good or not
    std::optional<std::string> notPalette_;
};

// Whether `text` holds `lowered` (in lower case), in any case.
bool HoldsInAnyCase(std::string_view text, std::string_view lowered) {
    return std::search(text.begin(), text.end(), lowered.begin(), lowered.end(),
                       [](char a, char b) {
                           return std::tolower(static_cast<unsigned char>(a)) == b;
                       }) != text.end();
}

class Krita final : public XmlParser {
public:
    Krita() : XmlParser("its colorset.xml is") {}

private:
    // A ColorSetEntry, from its start until its entry is handed on. Entries go out in the
    // order of their start tags; one whose colour comes only after a later entry's (an entry
    // inside its Position) waits for it, so at most the nesting depth of them are kept.
    struct Swatch {
        std::size_t depth = 0;
        std::size_t line = 0;
        std::string name;
        bool open = true;
        bool decided = false;
        std::optional<TColor> color;
        std::string skipped; // why it is skipped, when it has no colour
    };

    void Start(std::string_view localName, const xmlChar* prefix,
               const Attributes& attributes) override {
        // The first element in a swatch, other than its Position, holds its colour.
        if (Swatch* parent = OpenSwatch();
            parent && !parent->decided && parent->depth + 1 == Depth() && localName != "Position") {
            Decide(*parent, prefix ? QualifiedName(prefix, localName) : localName, attributes);
            HandOn();
        }
        if (Depth() >= 2 && localName == "ColorSetEntry") {
            const std::optional<std::string_view> name = attributes.Find("name");
            swatches_.push_back(Swatch{
                Depth(), StartLine(), Name(name.value_or("")), true, false, std::nullopt, {}});
        }
    }

    void End() override {
        if (Swatch* swatch = OpenSwatch(); swatch && swatch->depth == Depth()) {
            swatch->open = false;
            if (!swatch->decided) {
                swatch->decided = true;
                swatch->skipped = "has no colour";
            }
            HandOn();
        }
    }

    // The innermost ColorSetEntry not yet ended.
    Swatch* OpenSwatch() {
        for (auto swatch = swatches_.rbegin(); swatch != swatches_.rend(); ++swatch) {
            if (swatch->open) {
                return &*swatch;
            }
        }
        return nullptr;
    }

    static void Decide(Swatch& swatch, std::string_view model, const Attributes& attributes) {
        swatch.decided = true;
        const auto number = [&](std::string_view name) -> std::optional<double> {
            const std::optional<std::string_view> text = attributes.Find(name);
            return text ? ReadNumber(*text) : std::nullopt;
        };
        if (model == "RGB") {
            const std::string_view space = attributes.Find("space").value_or("");
            const auto r = number("r"), g = number("g"), b = number("b");
            if (!space.empty() && !HoldsInAnyCase(space, "srgb")) {
                swatch.skipped = "is in the colour space " + Quoted(space);
            } else if (!r || !g || !b) {
                swatch.skipped = "lacks a number of r, g and b";
            } else {
                swatch.color = TColor::FromRgb(colour::LevelFromUnit(*r), colour::LevelFromUnit(*g),
                                               colour::LevelFromUnit(*b));
            }
        } else if (model == "Lab") {
            const auto l = number("L"), a = number("a"), b = number("b");
            if (!l || !a || !b) {
                swatch.skipped = "lacks a number of L, a and b";
            } else {
                swatch.color = colour::ColorFromLabD50({*l, *a, *b});
            }
        } else if (model == "Gray") {
            if (const auto g = number("g")) {
                const int grey = colour::LevelFromUnit(*g);
                swatch.color = TColor::FromRgb(grey, grey, grey);
            } else {
                swatch.skipped = "lacks its grey value g";
            }
        } else if (model == "CMYK") {
            swatch.skipped = "is CMYK (converting it needs the printer's colour profile)";
        } else {
            swatch.skipped = "is in the model " + Quoted(model);
        }
    }

    // Hands on the entries decided, in order, up to the first that waits for its colour.
    void HandOn() {
        while (!swatches_.empty() && swatches_.front().decided) {
            Swatch& swatch = swatches_.front();
            ++number_;
            if (swatch.color) {
                Out().push_back(PaletteColor{swatch.line, *swatch.color, std::move(swatch.name)});
            } else {
                Out().push_back(LineError{swatch.line, SwatchName(number_, swatch.name) + " " +
                                                           swatch.skipped + ": skipped"});
            }
            swatches_.pop_front();
        }
    }

    std::deque<Swatch> swatches_;
    std::size_t number_ = 0; // the entries handed on so far
};

} // namespace

std::unique_ptr<PieceParser> LibreOfficeParser() {
    return std::make_unique<LibreOffice>();
}

std::unique_ptr<PieceParser> KritaParser() {
    return std::make_unique<Krita>();
}

} // namespace palettecontainers
