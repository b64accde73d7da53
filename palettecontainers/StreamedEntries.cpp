#include "palettecontainers/StreamedEntries.h"

#include <utility>

namespace palettecontainers {

using palettefiles::Entry;

StreamedEntries::StreamedEntries(std::unique_ptr<TextPieces> text,
                                 std::unique_ptr<PieceParser> parser)
    // Not zero-filled: every byte is written before it is read.
    : text_(std::move(text)), parser_(std::move(parser)), piece_(new char[kPieceSize]),
      nextPiece_(new char[kPieceSize]) {}

Entry StreamedEntries::Next() {
    while (next_ == entries_.size() && !end_) {
        ReadPiece();
    }
    if (next_ < entries_.size()) {
        handedOut_ = true;
        return std::move(entries_[next_++]);
    }
    return *end_;
}

void StreamedEntries::ReadPiece() {
    entries_.clear();
    next_ = 0;
    if (!ahead_) {
        ahead_ = text_->Read(nextPiece_.get(), kPieceSize);
    }
    const PieceRead read = std::move(*ahead_);
    std::swap(piece_, nextPiece_);
    ahead_.reset();
    if (read.inputFailed) {
        end_ = palettefiles::ReadFailed{};
        return;
    }
    if (!read.stop.empty()) {
        Stop(parser_->Where(), read.stop);
        return;
    }
    bool last = read.size == 0;
    if (!last) {
        ahead_ = text_->Read(nextPiece_.get(), kPieceSize);
        const bool fails = ahead_->inputFailed || !ahead_->stop.empty();
        if (fails && !handedOut_) {
            return ReadPiece(); // nothing is handed out of a file that fails this soon
        }
        last = ahead_->size == 0 && !fails;
    }
    if (std::optional<ParseFailure> failure =
            parser_->Feed(std::string_view(piece_.get(), read.size), last, entries_)) {
        Stop(failure->line, std::move(failure->reason));
        return;
    }
    if (last) {
        end_ = palettefiles::EndOfInput{};
    }
}

void StreamedEntries::Stop(std::size_t line, std::string reason) {
    if (!handedOut_) {
        entries_.clear();
        end_ = palettefiles::NotAPalette{std::move(reason)};
        return;
    }
    entries_.push_back(palettefiles::LineError{line, reason + "; nothing after this is read"});
    end_ = palettefiles::EndOfInput{};
}

} // namespace palettecontainers
