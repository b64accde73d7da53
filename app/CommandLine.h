#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for. Without arguments the program runs as it always has;
// `--extended`, or a picture to open, starts the extended mode, in which the palette-level
// slider and "Open Picture" work.
struct StartRequest {
    bool extended = false;
    QString picture; // a picture to open at start, empty for none
    // Set when the program is to end at once: --help and --version print to standard
    // output and end with 0; a mistake prints one line to standard error and ends with 2.
    bool exitNow = false;
    int exitStatus = 0;
    QString output;
};

// Reads the program's arguments (the first one is the program's own name). Needs no
// application object, so that help, version and mistakes are answered without a display.
StartRequest ParseCommandLine(const QStringList& arguments);

// The program's arguments as Qt decodes them, from main's argc and argv.
QStringList ArgumentsOf(int argc, char* argv[]);
