// tintavo-mix: prints the recipe of the mix for a colour, or for every colour of palette files
// and streams, as Tintavo's control panel shows it.
#include "cli/Arguments.h"
#include "common/SafeText.h"
#include "mixing/Recipe.h"
#include "mixing/RecipeCsv.h"
#include "mixing/RecipeJson.h"
#include "palettecontainers/ContainerReader.h"
#include "palettefiles/PaletteReader.h"
#include "recipes/PaintRecipe.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace {

constexpr int kExitOutputFailed = 1;
constexpr int kExitBadInput = 2;

// One line on standard error, made safe for a terminal: it may quote input.
void Complain(std::string_view message) {
    const std::string line = "tintavo-mix: " + safetext::TerminalSafe(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// The user's decimal separator, as the control panel takes it from the regional settings.
std::string DecimalSeparator() {
    std::setlocale(LC_NUMERIC, "");
    const std::lconv* conventions = std::localeconv();
    const std::string separator =
        conventions && conventions->decimal_point ? conventions->decimal_point : "";
    return separator.empty() ? "." : separator;
}

// Collects the recipes in the chosen form and writes them out in large pieces, and whenever
// the input is about to wait, so that a stream's recipes show as its colours arrive. A full
// disk or a closed pipe must not pass for success: once writing fails, nothing more is tried.
class RecipeWriter {
public:
    RecipeWriter(const cli::MixRequest& request, std::string separator)
        : form_(request.form), quality_(request.quality), separator_(std::move(separator)),
          oneColor_(request.color.has_value()), withFile_(request.files.size() > 1) {
        if (request.paints) {
            // One table of the chosen tubes' mixtures answers every colour of the run.
            paints_ = std::make_unique<paints::RecipeFinder>(
                *request.paints->set, request.paints->tubes, quality_, request.paints->maxTubes);
        }
        if (form_ == cli::OutputForm::Csv) {
            pending_ = mixing::CsvColumns(withFile_);
            if (paints_) {
                pending_ += recipes::PaintCsvColumns();
            }
            pending_ += "\r\n";
        }
    }

    // The file the next colours come from, as the user named it; CSV and JSON say it when
    // the run reads several.
    void SetFile(std::string file) { file_ = std::move(file); }

    void Write(TColor color, std::string_view name) {
        const mixing::Recipe recipe = mixing::WorkOut(color, quality_, separator_);
        if (paints_) {
            WritePaints(color, name, recipe);
        } else {
            switch (form_) {
            case cli::OutputForm::Text:
                if (written_ > 0) {
                    pending_ += '\n'; // a blank line between blocks
                }
                pending_ += mixing::NameLine(name);
                pending_ += mixing::RecipeLines(recipe);
                break;
            case cli::OutputForm::Json:
                if (oneColor_) {
                    pending_ += mixing::JsonRecipe(recipe, name, /*pretty=*/true);
                } else {
                    mixing::AppendJsonRecord(pending_, recipe, name, File());
                }
                pending_ += '\n';
                break;
            case cli::OutputForm::Csv:
                mixing::AppendCsvRecord(pending_, recipe, name, File());
                break;
            }
        }
        ++written_;
        if (pending_.size() >= kFlushSize) {
            Flush();
        }
    }

    // Writes out what is pending; false once the output has failed.
    bool Flush() {
        if (failed_) {
            return false;
        }
        if (std::fwrite(pending_.data(), 1, pending_.size(), stdout) != pending_.size() ||
            std::fflush(stdout) != 0) {
            failed_ = true;
            error_ = errno;
        }
        pending_.clear();
        return !failed_;
    }

    bool Failed() const { return failed_; }
    int Error() const { return error_; }
    // The reader of the output went away (a closed pipe): it wants no more, which is no fault.
    bool ReaderLeft() const { return failed_ && error_ == EPIPE; }

private:
    const std::string* File() const { return withFile_ ? &file_ : nullptr; }

    // The real paints' recipe: alone in the text form, after the Parts' fields in the others.
    void WritePaints(TColor color, std::string_view name, const mixing::Recipe& recipe) {
        const paints::RecipeAnswer answer = paints_->Find(color);
        const paints::PaintSet& set = paints_->Set();
        switch (form_) {
        case cli::OutputForm::Text:
            if (written_ > 0) {
                pending_ += '\n';
            }
            pending_ += mixing::NameLine(name);
            pending_ += recipes::PaintRecipeLines(set, color, quality_, answer, separator_);
            break;
        case cli::OutputForm::Json: {
            mixing::JsonWriter json(pending_, /*pretty=*/oneColor_);
            json.BeginObject();
            mixing::WriteRecipeMembers(json, recipe, name, File());
            recipes::WritePaintMembers(json, set, answer);
            json.EndObject();
            pending_ += '\n';
            break;
        }
        case cli::OutputForm::Csv:
            mixing::AppendCsvFields(pending_, recipe, name, File());
            recipes::AppendPaintCsvFields(pending_, set, answer);
            pending_ += "\r\n";
            break;
        }
    }

    static constexpr std::size_t kFlushSize = 64 * 1024;

    cli::OutputForm form_;
    int quality_;
    std::string separator_; // "." for JSON and CSV, which do not follow the locale
    bool oneColor_;
    bool withFile_;
    std::unique_ptr<paints::RecipeFinder> paints_;
    std::string file_;
    std::string pending_;
    std::size_t written_ = 0;
    bool failed_ = false;
    int error_ = 0;
};

// Reads the colours of one file ("-": standard input) and writes their recipes. Returns
// false when the file could not be opened or read, or held a line that is not a colour.
bool MixFile(const std::string& path, RecipeWriter& writer) {
    const bool standardInput = path == "-";
    const std::string shownName = standardInput ? "(standard input)" : path;
    writer.SetFile(path);
    const int descriptor =
        standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        Complain(shownName + ": cannot open: " + std::strerror(errno));
        return false;
    }
    int readError = 0;
    // A file on disk (named, or standard input redirected from one) can seek, so that a ZIP
    // is read in place; offsets count from where the input starts.
    palettefiles::SeekFunction seek;
    struct stat status;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        if (const off_t start = ::lseek(descriptor, 0, SEEK_CUR); start >= 0) {
            seek = [descriptor, start](std::int64_t offset, palettefiles::SeekFrom from) {
                const off_t at = from == palettefiles::SeekFrom::Start
                                     ? ::lseek(descriptor, start + offset, SEEK_SET)
                                     : ::lseek(descriptor, offset, SEEK_END);
                return at < start ? std::int64_t{-1} : static_cast<std::int64_t>(at - start);
            };
        }
    }
    palettefiles::PaletteReader reader(
        [&](char* buffer, std::size_t size) -> std::ptrdiff_t {
            // Whatever is ready goes out before the input may keep us waiting.
            if (!writer.Flush()) {
                return 0;
            }
            for (;;) {
                const ssize_t count = ::read(descriptor, buffer, size);
                if (count >= 0 || errno != EINTR) {
                    readError = count < 0 ? errno : 0;
                    return count;
                }
            }
        },
        palettecontainers::OpenContainer, std::move(seek));

    bool allRead = true;
    std::size_t badLines = 0; // the first few are reported one by one, the rest counted
    while (!writer.Failed()) {
        const palettefiles::Entry entry = reader.Next();
        if (const auto* color = std::get_if<palettefiles::PaletteColor>(&entry)) {
            writer.Write(color->color, color->name);
        } else if (const auto* error = std::get_if<palettefiles::LineError>(&entry)) {
            if (++badLines <= palettefiles::kReportedLineErrors) {
                // "FILE:12: …" for a line, "FILE: swatch 'Ink' …" for a binary format's swatch.
                Complain(shownName + palettefiles::EntryPlace(reader.Counts(), error->line) +
                         error->reason);
            }
            allRead = false;
        } else if (const auto* notPalette = std::get_if<palettefiles::NotAPalette>(&entry)) {
            Complain(shownName + ": not a palette file (" + notPalette->reason + ")");
            badLines = 0; // said all in one line
            allRead = false;
            break;
        } else if (std::holds_alternative<palettefiles::ReadFailed>(entry)) {
            Complain(shownName + ": cannot read: " + std::strerror(readError));
            allRead = false;
            break;
        } else {
            break;
        }
    }
    if (badLines > palettefiles::kReportedLineErrors) {
        const std::size_t more = badLines - palettefiles::kReportedLineErrors;
        Complain(shownName + ": " + palettefiles::NotShownCount(reader.Counts(), more, badLines));
    }
    if (!standardInput) {
        ::close(descriptor);
    }
    return allRead;
}

} // namespace

int main(int argc, char* argv[]) {
    // A closed pipe shows as a failed write rather than as a signal: the run then ends quietly.
    std::signal(SIGPIPE, SIG_IGN);

    const cli::Command command = cli::ParseArguments(argc, argv);
    if (const auto* error = std::get_if<cli::UsageError>(&command)) {
        Complain(error->message);
        return kExitBadInput;
    }

    const auto finish = [](bool printed, int error) {
        if (!printed && error != EPIPE) {
            Complain(std::string("cannot write the output") +
                     (error ? std::string(": ") + std::strerror(error) : ""));
            return kExitOutputFailed;
        }
        return 0;
    };
    if (std::holds_alternative<cli::ShowHelp>(command) ||
        std::holds_alternative<cli::ShowVersion>(command)) {
        const std::string text = std::holds_alternative<cli::ShowHelp>(command)
                                     ? cli::HelpText()
                                     : "tintavo-mix " TINTAVO_VERSION "\n";
        const bool printed = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
                             std::fflush(stdout) == 0;
        return finish(printed, errno);
    }

    if (const auto* list = std::get_if<cli::ListPaints>(&command)) {
        const std::string text =
            list->json ? recipes::PaintSetsJson() + "\n" : recipes::PaintSetsText();
        const bool printed = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
                             std::fflush(stdout) == 0;
        return finish(printed, errno);
    }
    if (const auto* predict = std::get_if<cli::PredictMixture>(&command)) {
        const paints::Prediction prediction = paints::Predict(*predict->set, predict->amounts);
        const std::string text =
            (predict->json ? recipes::PredictionJson(prediction)
                           : recipes::PredictionText(prediction, DecimalSeparator())) +
            "\n";
        const bool printed = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
                             std::fflush(stdout) == 0;
        return finish(printed, errno);
    }

    const auto& request = std::get<cli::MixRequest>(command);
    RecipeWriter writer(request, request.form == cli::OutputForm::Text ? DecimalSeparator() : ".");
    bool allRead = true;
    if (request.color) {
        writer.Write(*request.color, {});
    }
    for (const std::string& file : request.files) {
        if (writer.Failed()) {
            break;
        }
        allRead = MixFile(file, writer) && allRead;
    }
    if (!writer.Flush() && !writer.ReaderLeft()) {
        return finish(false, writer.Error());
    }
    return allRead ? 0 : kExitBadInput;
}
