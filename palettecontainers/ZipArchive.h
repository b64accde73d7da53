#pragma once

#include "palettecontainers/StreamedEntries.h"
#include "palettefiles/Entries.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

using zip_t = struct zip;

namespace palettecontainers {

// A ZIP archive opened with libzip, whose directory lies at its end: read in place when the
// input can seek (a file on disk), else from a temporary copy of the input.
class ZipArchive {
public:
    // The archive of the input, or the entry that ends the reading (the input failed, or it
    // is no archive, or too large).
    static std::variant<std::unique_ptr<ZipArchive>, palettefiles::Entry>
    Open(palettefiles::ByteSource read, palettefiles::SeekFunction seek);

    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // The index of the member of that name, in any case; -1 when there is none.
    std::int64_t Locate(const char* name) const;

    // The member at `index`, unpacked a piece at a time, at most kMaxContainerSize bytes;
    // or the entry that ends the reading. Its messages call it `name`.
    static std::variant<std::unique_ptr<TextPieces>, palettefiles::Entry>
    OpenMember(std::unique_ptr<ZipArchive> archive, std::int64_t index, std::string name);

    // Whether the input itself failed to be read (rather than the archive being damaged).
    bool InputFailed() const;

    struct Input; // the input as libzip reads it

private:
    ZipArchive() = default;

    std::unique_ptr<Input> input_; // when read in place
    std::string copy_;             // when copied to memory
    zip_t* archive_ = nullptr;
};

} // namespace palettecontainers
