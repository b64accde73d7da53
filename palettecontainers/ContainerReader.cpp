#include "palettecontainers/ContainerReader.h"

#include "palettecontainers/PieceParser.h"
#include "palettecontainers/ProcreateSwatches.h"
#include "palettecontainers/StreamedEntries.h"
#include "palettecontainers/XmlPalettes.h"
#include "palettecontainers/ZipArchive.h"

#include <new>
#include <utility>

namespace palettecontainers {

namespace {

using palettefiles::Entry;
using palettefiles::NotAPalette;

// The entries of a container refused before any was read: the one entry that says why.
class Ended final : public palettefiles::ContainerEntries {
public:
    explicit Ended(Entry end) : end_(std::move(end)) {}
    Entry Next() override { return end_; }

private:
    Entry end_;
};

// An XML file read in whole pieces, however its source hands the bytes over (so that a file
// reads the same from a pipe), within the bound on a container's size.
class XmlFile final : public TextPieces {
public:
    explicit XmlFile(palettefiles::ByteSource read) : read_(std::move(read)) {}

    PieceRead Read(char* buffer, std::size_t capacity) override {
        std::size_t size = 0;
        while (size < capacity && !ended_) {
            const std::ptrdiff_t count = read_(buffer + size, capacity - size);
            if (count < 0) {
                return PieceRead{0, true, {}};
            }
            ended_ = count == 0;
            size += static_cast<std::size_t>(count);
        }
        total_ += size;
        if (total_ > palettefiles::kMaxContainerSize) {
            return PieceRead{0, false, TooLarge()};
        }
        return PieceRead{size, false, {}};
    }

private:
    palettefiles::ByteSource read_;
    std::size_t total_ = 0;
    bool ended_ = false;
};

std::unique_ptr<palettefiles::ContainerEntries> Refused(Entry end) {
    return std::make_unique<Ended>(std::move(end));
}

std::unique_ptr<palettefiles::ContainerEntries> XmlPalette(palettefiles::ByteSource read,
                                                           palettefiles::SeekFunction seek) {
    if (seek) {
        const std::int64_t size = seek(0, palettefiles::SeekFrom::End);
        if (size > static_cast<std::int64_t>(palettefiles::kMaxContainerSize)) {
            return Refused(NotAPalette{TooLarge()});
        }
        if (size < 0 || seek(0, palettefiles::SeekFrom::Start) != 0) {
            return Refused(palettefiles::ReadFailed{});
        }
    }
    return std::make_unique<StreamedEntries>(std::make_unique<XmlFile>(std::move(read)),
                                             LibreOfficeParser());
}

std::unique_ptr<palettefiles::ContainerEntries> ZipPalette(palettefiles::ByteSource read,
                                                           palettefiles::SeekFunction seek) {
    auto opened = ZipArchive::Open(std::move(read), std::move(seek));
    if (Entry* failure = std::get_if<Entry>(&opened)) {
        return Refused(std::move(*failure));
    }
    auto archive = std::move(std::get<std::unique_ptr<ZipArchive>>(opened));
    struct Kind {
        const char* member;
        std::unique_ptr<PieceParser> (*parser)();
    };
    for (const Kind& kind :
         {Kind{"colorset.xml", KritaParser}, Kind{"Swatches.json", ProcreateParser}}) {
        const std::int64_t index = archive->Locate(kind.member);
        if (index < 0) {
            continue;
        }
        auto member = ZipArchive::OpenMember(std::move(archive), index, kind.member);
        if (Entry* failure = std::get_if<Entry>(&member)) {
            return Refused(std::move(*failure));
        }
        return std::make_unique<StreamedEntries>(
            std::move(std::get<std::unique_ptr<TextPieces>>(member)), kind.parser());
    }
    return Refused(NotAPalette{"it is a ZIP archive without a Krita or Procreate palette in it"});
}

// Memory running out is said as the reason, rather than ending the program. Built without
// exceptions (the web edition's module), memory running out ends the module instead, whose
// memory is bounded, and its page says why.
class Guarded final : public palettefiles::ContainerEntries {
public:
    explicit Guarded(std::unique_ptr<palettefiles::ContainerEntries> entries)
        : entries_(std::move(entries)) {}

    Entry Next() override {
        if (!entries_) {
            return palettefiles::EndOfInput{};
        }
#if defined(__cpp_exceptions)
        try {
            return entries_->Next();
        } catch (const std::bad_alloc&) {
            entries_.reset();
            return NotAPalette{OutOfMemory()};
        }
#else
        return entries_->Next();
#endif
    }

    palettefiles::Counting Counts() const override {
        return entries_ ? entries_->Counts() : palettefiles::Counting::Lines;
    }

private:
    std::unique_ptr<palettefiles::ContainerEntries> entries_;
};

} // namespace

std::unique_ptr<palettefiles::ContainerEntries> OpenContainer(palettefiles::ContainerKind kind,
                                                              palettefiles::ByteSource read,
                                                              palettefiles::SeekFunction seek) {
#if defined(__cpp_exceptions)
    try {
#endif
        return std::make_unique<Guarded>(kind == palettefiles::ContainerKind::Zip
                                             ? ZipPalette(std::move(read), std::move(seek))
                                             : XmlPalette(std::move(read), std::move(seek)));
#if defined(__cpp_exceptions)
    } catch (const std::bad_alloc&) {
        return Refused(NotAPalette{OutOfMemory()});
    }
#endif
}

} // namespace palettecontainers
