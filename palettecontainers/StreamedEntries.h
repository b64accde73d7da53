#pragma once

#include "palettecontainers/PieceParser.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace palettecontainers {

// What reading the next piece of a palette's text gave: its size (0 at the end of the text),
// or that the input failed, or why the text is not read on (too large, damaged).
struct PieceRead {
    std::size_t size = 0;
    bool inputFailed = false;
    std::string stop;
};

// The text of a palette (an XML file, or a member of a ZIP unpacked), a piece at a time.
class TextPieces {
public:
    virtual ~TextPieces() = default;
    virtual PieceRead Read(char* buffer, std::size_t capacity) = 0;
};

// A palette's entries, read a piece of its text at a time through its parser and handed out
// in turn: memory holds one piece and its entries, whatever the size of the file.
//
// The piece after the one being parsed is read ahead, so that the parser knows the last piece
// as such: a file of one piece is parsed to its end before any of its entries is handed out.
// A failure before any entry has been handed out refuses the file as a whole, as if it had
// been read whole (a file of one piece always is). After that, the entries read are kept, and
// a last LineError says why nothing more is read.
class StreamedEntries final : public palettefiles::ContainerEntries {
public:
    // The bytes of one piece: large enough that parsing, not the hand-over, takes the time.
    static constexpr std::size_t kPieceSize = 64 * 1024;

    StreamedEntries(std::unique_ptr<TextPieces> text, std::unique_ptr<PieceParser> parser);

    palettefiles::Entry Next() override;
    palettefiles::Counting Counts() const override { return parser_->Counts(); }

private:
    void ReadPiece();
    void Stop(std::size_t line, std::string reason);

    std::unique_ptr<TextPieces> text_;
    std::unique_ptr<PieceParser> parser_;
    std::unique_ptr<char[]> piece_;     // the piece parsed
    std::unique_ptr<char[]> nextPiece_; // the piece after it, read ahead
    std::optional<PieceRead> ahead_;
    std::vector<palettefiles::Entry> entries_; // of the last piece
    std::size_t next_ = 0;
    bool handedOut_ = false;
    std::optional<palettefiles::Entry> end_; // what ends the entries, once known
};

} // namespace palettecontainers
