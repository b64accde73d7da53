#include "palettecontainers/ZipArchive.h"

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>

namespace palettecontainers {

using palettefiles::Entry;
using palettefiles::NotAPalette;
using palettefiles::SeekFrom;

// libzip reads the input through this: in place through `read` and `seek`, or a temporary copy.
struct ZipArchive::Input {
    palettefiles::ByteSource read;
    palettefiles::SeekFunction seek;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
    bool failed = false; // `read` or `seek` failed: the input, not the archive, is at fault
    zip_error_t error{};

    bool Seek(std::uint64_t to) {
        if (seek(static_cast<std::int64_t>(to), SeekFrom::Start) != static_cast<std::int64_t>(to)) {
            failed = true;
            zip_error_set(&error, ZIP_ER_SEEK, EIO);
            return false;
        }
        offset = to;
        return true;
    }

    zip_int64_t Read(char* out, zip_uint64_t length) {
        zip_uint64_t done = 0;
        while (done < length) {
            const std::ptrdiff_t count = read(out + done, static_cast<std::size_t>(length - done));
            if (count < 0) {
                failed = true;
                zip_error_set(&error, ZIP_ER_READ, EIO);
                return -1;
            }
            if (count == 0) {
                break;
            }
            done += static_cast<zip_uint64_t>(count);
        }
        offset += done;
        return static_cast<zip_int64_t>(done);
    }

    static zip_int64_t Callback(void* state, void* data, zip_uint64_t length,
                                zip_source_cmd_t command) {
        Input& input = *static_cast<Input*>(state);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            return input.Seek(0) ? 0 : -1;
        case ZIP_SOURCE_READ:
            return input.Read(static_cast<char*>(data), length);
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_STAT: {
            if (length < sizeof(zip_stat_t)) {
                zip_error_set(&input.error, ZIP_ER_INVAL, 0);
                return -1;
            }
            auto* status = static_cast<zip_stat_t*>(data);
            zip_stat_init(status);
            status->size = input.size;
            status->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&input.error, data, length);
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t to = zip_source_seek_compute_offset(input.offset, input.size, data,
                                                                  length, &input.error);
            return to >= 0 && input.Seek(static_cast<std::uint64_t>(to)) ? 0 : -1;
        }
        case ZIP_SOURCE_TELL:
            return static_cast<zip_int64_t>(input.offset);
        case ZIP_SOURCE_ACCEPT_EMPTY:
            return 0; // an empty file is no archive, as libzip says of a file on disk

        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_ACCEPT_EMPTY, -1);
        default:
            zip_error_set(&input.error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

namespace {

// A copy of an input that cannot seek, for libzip to read: a temporary file, deleted when it
// is closed, or memory when no such file can be made (or, on WASI, which has no temporary
// files, always). At most kMaxContainerSize bytes.
zip_source_t* Copied(palettefiles::ByteSource& read, std::string& kept,
                     std::optional<Entry>& failure) {
#if defined(__wasi__)
    std::FILE* file = nullptr;
#else
    std::FILE* file = std::tmpfile();
#endif
    char piece[64 * 1024];
    std::size_t total = 0;
    for (;;) {
        const std::ptrdiff_t count = read(piece, sizeof piece);
        if (count <= 0) {
            if (count < 0) {
                failure = palettefiles::ReadFailed{};
            }
            break;
        }
        const auto size = static_cast<std::size_t>(count);
        if ((total += size) > palettefiles::kMaxContainerSize) {
            failure = NotAPalette{TooLarge()};
            break;
        }
        if (!file) {
            kept.append(piece, size);
        } else if (std::fwrite(piece, 1, size, file) != size) {
            break;
        }
    }
    // libzip learns the copy's size from the file, so it must all be written out.
    if (!failure && file && (std::ferror(file) || std::fflush(file) != 0)) {
        failure = NotAPalette{"it is a ZIP archive from a stream, and there is no room for the "
                              "temporary copy that reading it needs"};
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = nullptr;
    if (!failure) {
        source = file ? zip_source_filep_create(file, 0, -1, &error)
                      : zip_source_buffer_create(kept.data(), kept.size(), 0, &error);
    }
    zip_error_fini(&error);
    if (!source && file) {
        std::fclose(file); // libzip owns it once the source is made
    }
    if (!source && !failure) {
        failure = NotAPalette{"it is a ZIP archive that cannot be read"};
    }
    return source;
}

// Why libzip cannot open an archive. An archive cut short has lost the directory at its end,
// which libzip calls "Not a zip archive" (or "inconsistent", when the end is there but what
// it points to is not): said as what the file is.
std::string Unreadable(zip_error_t& error) {
    switch (zip_error_code_zip(&error)) {
    case ZIP_ER_NOZIP:
        return "it is a ZIP archive that is cut short or damaged: the directory at its end is "
               "missing";
    case ZIP_ER_INCONS:
        return "it is a ZIP archive that is cut short or damaged: its directory does not match "
               "its contents";
    default:
        return std::string("it is a ZIP archive that cannot be read: ") +
               zip_error_strerror(&error);
    }
}

} // namespace

std::variant<std::unique_ptr<ZipArchive>, Entry> ZipArchive::Open(palettefiles::ByteSource read,
                                                                  palettefiles::SeekFunction seek) {
    std::unique_ptr<ZipArchive> archive(new ZipArchive());
    zip_source_t* source = nullptr;
    const std::int64_t size = seek ? seek(0, SeekFrom::End) : -1;
    if (size > static_cast<std::int64_t>(palettefiles::kMaxContainerSize)) {
        return NotAPalette{TooLarge()};
    }
    zip_error_t error;
    zip_error_init(&error);
    if (size >= 0) {
        archive->input_ = std::make_unique<Input>();
        Input& input = *archive->input_;
        input.read = std::move(read);
        input.seek = std::move(seek);
        input.size = static_cast<std::uint64_t>(size);
        zip_error_init(&input.error);
        source = zip_source_function_create(Input::Callback, &input, &error);
    } else {
        std::optional<Entry> failure;
        source = Copied(read, archive->copy_, failure);
        if (!source) {
            zip_error_fini(&error);
            return std::move(*failure);
        }
    }
    if (!source) {
        zip_error_fini(&error);
        return NotAPalette{"it is a ZIP archive that cannot be read"};
    }
    archive->archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive->archive_) {
        zip_source_free(source);
        Entry failure = archive->input_ && archive->input_->failed
                            ? Entry(palettefiles::ReadFailed{})
                            : Entry(NotAPalette{Unreadable(error)});
        zip_error_fini(&error);
        return failure;
    }
    zip_error_fini(&error);
    return archive;
}

bool ZipArchive::InputFailed() const {
    return input_ && input_->failed;
}

ZipArchive::~ZipArchive() {
    if (archive_) {
        zip_discard(archive_);
    }
    if (input_) {
        zip_error_fini(&input_->error);
    }
}

std::int64_t ZipArchive::Locate(const char* name) const {
    return zip_name_locate(archive_, name, ZIP_FL_NOCASE);
}

namespace {

// A member of an archive, unpacked a piece at a time.
class Member final : public TextPieces {
public:
    Member(std::unique_ptr<ZipArchive> archive, zip_file_t* file, std::string name)
        : archive_(std::move(archive)), file_(file), name_(std::move(name)) {}
    ~Member() override { zip_fclose(file_); }
    Member(const Member&) = delete;
    Member& operator=(const Member&) = delete;

    PieceRead Read(char* buffer, std::size_t capacity) override {
        const zip_int64_t count = zip_fread(file_, buffer, capacity);
        if (count < 0) {
            if (archive_->InputFailed()) {
                return PieceRead{0, true, {}};
            }
            return PieceRead{0, false,
                             "its " + name_ + " cannot be read: " + zip_file_strerror(file_)};
        }
        unpacked_ += static_cast<std::size_t>(count);
        if (unpacked_ > palettefiles::kMaxContainerSize) {
            return PieceRead{0, false, MemberTooLarge(name_)};
        }
        return PieceRead{static_cast<std::size_t>(count), false, {}};
    }

    static std::string MemberTooLarge(const std::string& name) {
        return "its " + name + " is larger than " +
               std::to_string(palettefiles::kMaxContainerSize >> 20) + " MiB";
    }

private:
    std::unique_ptr<ZipArchive> archive_;
    zip_file_t* file_;
    std::string name_;
    std::size_t unpacked_ = 0;
};

} // namespace

std::variant<std::unique_ptr<TextPieces>, Entry>
ZipArchive::OpenMember(std::unique_ptr<ZipArchive> archive, std::int64_t index, std::string name) {
    const auto at = static_cast<zip_uint64_t>(index);
    // A member that says it is too large is refused before anything is unpacked; one that
    // says less than it holds is stopped as it is read.
    zip_stat_t status;
    if (zip_stat_index(archive->archive_, at, 0, &status) == 0 &&
        (status.valid & ZIP_STAT_SIZE) != 0 && status.size > palettefiles::kMaxContainerSize) {
        return NotAPalette{Member::MemberTooLarge(name)};
    }
    zip_file_t* file = zip_fopen_index(archive->archive_, at, 0);
    if (!file) {
        if (archive->InputFailed()) {
            return palettefiles::ReadFailed{};
        }
        return NotAPalette{"its " + name + " cannot be read: " + zip_strerror(archive->archive_)};
    }
    return std::make_unique<Member>(std::move(archive), file, std::move(name));
}

} // namespace palettecontainers
