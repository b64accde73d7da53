#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {

constexpr auto kVersion = "1.0";

QString ProgramName(const QStringList& arguments) {
    return arguments.isEmpty() ? QStringLiteral("tintavo") : QFileInfo(arguments[0]).fileName();
}

StartRequest Mistake(const QString& program, const QString& what) {
    StartRequest request;
    request.exitNow = true;
    request.exitStatus = 2;
    request.output = QStringLiteral("%1: %2. Try '%1 --help'.\n")
                         .arg(program, what.endsWith(u'.') ? what.chopped(1) : what);
    return request;
}

} // namespace

QStringList ArgumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return arguments;
}

StartRequest ParseCommandLine(const QStringList& arguments) {
    const QString program = ProgramName(arguments);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tintavo shows how a colour is mixed from paints.\n\n"
                       "Without arguments it shows its palette at one level. With --extended,\n"
                       "or with a PICTURE to open, the palette-level slider shows every level\n"
                       "and \"Open Picture\" lets you mix the colours of your own pictures."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption extended(
        QStringLiteral("extended"),
        QStringLiteral("Every palette level on the slider, and pictures of your own."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(extended);
    parser.addPositionalArgument(QStringLiteral("PICTURE"),
                                 QStringLiteral("A picture to open (starts the extended mode)."),
                                 QStringLiteral("[PICTURE]"));

    if (!parser.parse(arguments)) {
        return Mistake(program, parser.errorText());
    }
    StartRequest request;
    if (parser.isSet(help)) {
        request.exitNow = true;
        QString text = parser.helpText();
        // Without an application object Qt cannot name the program in its usage line.
        text.replace(QStringLiteral("<executable_name>"), program);
        request.output = text;
        return request;
    }
    if (parser.isSet(version)) {
        request.exitNow = true;
        request.output = QStringLiteral("%1 %2\n").arg(program, QLatin1String(kVersion));
        return request;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        return Mistake(
            program, QStringLiteral("give at most one picture to open, not %1").arg(files.size()));
    }
    if (!files.isEmpty() && files.first().isEmpty()) {
        return Mistake(program, QStringLiteral("the picture's name is empty"));
    }
    request.extended = parser.isSet(extended) || !files.isEmpty();
    if (!files.isEmpty()) {
        request.picture = files.first();
    }
    return request;
}
