// The program's entry: reads the command line, prepares the application, creates the seven
// windows in their fixed order and runs the event loop until the user ends the program.
#include "app/CommandLine.h"
#include "app/DisplayServer.h"
#include "app/ExtendedMode.h"
#include "app/StartUp.h"
#include "platform/DisplayRequired.h"
#include "platform/FontConfigWarmUp.h"
#include "platform/TApplication.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[]) {
    const QStringList arguments = ArgumentsOf(argc, argv);
    const StartRequest request = ParseCommandLine(arguments);
    if (request.exitNow) {
        const QByteArray text = request.output.toLocal8Bit();
        std::FILE* stream = request.exitStatus == 0 ? stdout : stderr;
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stream);
        return std::fflush(stream) == 0 ? request.exitStatus : 1;
    }

    // The font configuration loads on another core while the toolkit connects to the display.
    platform::FontConfigWarmUp fonts;
    display::PreferX11OverWayland();
    // The toolkit sees only the program's name: every argument has been read above, and a
    // picture's name must never be taken for one of the toolkit's own options.
    static int toolkitArgc = 1;
    auto display =
        std::make_unique<platform::DisplayRequired>(QFileInfo(arguments.value(0)).fileName());
    QApplication toolkit(toolkitArgc, argv);
    display.reset();
    TApplication application;
    fonts.Wait();
    StartProgram(application);
    if (request.extended) {
        extended::Start(request.picture);
    }
    return application.Run();
}
