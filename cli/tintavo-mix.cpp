// tintavo-mix: prints the recipe of the mix for a colour, as Tintavo's control panel shows it.
#include "cli/Recipe.h"

#include <clocale>
#include <cstdio>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

constexpr int kExitOutputFailed = 1;
constexpr int kExitUsage = 2;

// Writes all of `text` to stdout and reports whether it arrived (a full disk or a closed pipe
// must not pass for success).
bool Print(const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fflush(stdout) == 0;
}

int Finish(bool printed) {
    if (!printed) {
        std::fputs("tintavo-mix: cannot write the output\n", stderr);
        return kExitOutputFailed;
    }
    return 0;
}

// The user's decimal separator, as the control panel takes it from the regional settings.
std::string DecimalSeparator() {
    std::setlocale(LC_NUMERIC, "");
    const std::lconv* conventions = std::localeconv();
    const std::string separator =
        conventions && conventions->decimal_point ? conventions->decimal_point : "";
    return separator.empty() ? "." : separator;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const cli::Command command = cli::ParseArguments(arguments);

    if (const auto* error = std::get_if<cli::UsageError>(&command)) {
        std::fprintf(stderr, "tintavo-mix: %s\n", error->message.c_str());
        return kExitUsage;
    }
    if (std::holds_alternative<cli::ShowHelp>(command)) {
        return Finish(Print(cli::HelpText()));
    }
    if (std::holds_alternative<cli::ShowVersion>(command)) {
        return Finish(Print("tintavo-mix " TINTAVO_VERSION "\n"));
    }
    const auto& request = std::get<cli::MixRequest>(command);
    return Finish(Print(request.json ? cli::JsonRecipe(request)
                                     : cli::PlainRecipe(request, DecimalSeparator())));
}
