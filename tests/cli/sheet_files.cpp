// Writes what the mixing sheet saves and exports for some colours, so that tintavo-mix can be
// held to it: the sheet's GIMP palette and its CSV of recipes.
//   sheet_files PALETTE CSV QUALITY [RED GREEN BLUE NAME]...
// Each colour is added to a new sheet with its name, as the sheet's window adds and renames.
#include "workspace/Sheet.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool Write(const char* path, const std::string& text) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 4 || (argc - 4) % 4 != 0) {
        std::fputs("usage: sheet_files PALETTE CSV QUALITY [RED GREEN BLUE NAME]...\n", stderr);
        return 2;
    }
    workspace::Sheet sheet;
    for (int i = 4; i < argc; i += 4) {
        const TColor color =
            TColor::FromRgb(std::atoi(argv[i]), std::atoi(argv[i + 1]), std::atoi(argv[i + 2]));
        if (!sheet.Add(color, argv[i + 3])) {
            std::fputs("sheet_files: the sheet is full\n", stderr);
            return 1;
        }
    }
    if (!Write(argv[1], workspace::GimpPalette(sheet, "Held to tintavo-mix")) ||
        !Write(argv[2], workspace::SheetCsv(sheet, std::atoi(argv[3])))) {
        std::perror("sheet_files");
        return 1;
    }
    return 0;
}
