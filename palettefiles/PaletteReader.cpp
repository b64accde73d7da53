#include "palettefiles/PaletteReader.h"

#include "palettefiles/ByteInput.h"
#include "palettefiles/FormatReader.h"
#include "palettefiles/Recognise.h"

#include <utility>

namespace palettefiles {

PaletteReader::PaletteReader(ByteSource source, ContainerReader containers, SeekFunction seek)
    : containers_(std::move(containers)),
      input_(std::make_unique<ByteInput>(std::move(source), std::move(seek))) {}

PaletteReader::~PaletteReader() = default;
PaletteReader::PaletteReader(PaletteReader&&) noexcept = default;
PaletteReader& PaletteReader::operator=(PaletteReader&&) noexcept = default;

bool PaletteReader::IsGimpPalette() const {
    return format_ && format_->IsGimpPalette();
}

Entry PaletteReader::Next() {
    switch (state_) {
    case State::Unknown:
        return Start();
    case State::Format: {
        Entry entry = format_->Next();
        if (!std::holds_alternative<PaletteColor>(entry) &&
            !std::holds_alternative<LineError>(entry)) {
            state_ = State::Done;
            doneFailed_ = std::holds_alternative<ReadFailed>(entry);
        }
        return entry;
    }
    case State::Container:
        return NextContained();
    case State::Done:
        break;
    }
    return doneFailed_ ? Entry(ReadFailed{}) : Entry(EndOfInput{});
}

Entry PaletteReader::Finished(Entry last) {
    state_ = State::Done;
    doneFailed_ = std::holds_alternative<ReadFailed>(last);
    return last;
}

Entry PaletteReader::Start() {
    ByteInput& input = *input_;
    if (!input.Refill()) {
        return Finished(input.EndOrFailure());
    }
    // The first 4 KiB decide, but a live stream (colours typed or piped in as they come) is
    // not kept waiting: a first line that has arrived whole and is text is enough.
    while (input.Buffered().size() < kSniffLength && !input.Ended()) {
        if (FirstLineDecides(input.Buffered())) {
            break;
        }
        input.ReadMore();
    }
    if (input.Failed()) {
        return Finished(ReadFailed{});
    }
    Recognised recognised = Recognise(input.Buffered(), input.Ended());
    switch (recognised.format) {
    case Format::Ase:
        format_ = AseReader(input);
        break;
    case Format::Aco:
        format_ = AcoReader(input);
        break;
    case Format::Act:
        format_ = ActReader(input);
        break;
    case Format::Text:
        format_ = TextPaletteReader(input);
        break;
    case Format::Zip:
    case Format::Xml:
        if (!containers_) {
            return Finished(NotAPalette{recognised.format == Format::Zip
                                            ? "it looks like a ZIP archive"
                                            : "it looks like XML"});
        }
        // The container reader reads the file as a stream: first the bytes looked at so far,
        // then the rest of the source.
        contained_ =
            containers_(recognised.format == Format::Zip ? ContainerKind::Zip : ContainerKind::Xml,
                        input.Rest(), input.RestSeek());
        counts_ = contained_->Counts();
        state_ = State::Container;
        return NextContained();
    case Format::Refused:
        return Finished(NotAPalette{std::move(recognised.reason)});
    }
    counts_ = format_->Counts();
    state_ = State::Format;
    return Next();
}

Entry PaletteReader::NextContained() {
    Entry entry = contained_->Next();
    if (std::holds_alternative<PaletteColor>(entry) || std::holds_alternative<LineError>(entry)) {
        return entry;
    }
    contained_.reset();
    return Finished(std::move(entry));
}

} // namespace palettefiles
