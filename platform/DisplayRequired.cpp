#include "platform/DisplayRequired.h"

#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
QString guardedProgram;
std::vector<HeldMessage> held;

void PassOn(const HeldMessage& message) {
    const QMessageLogContext context(message.file.constData(), message.line,
                                     message.function.constData(), message.category.constData());
    if (previousHandler) {
        previousHandler(message.type, context, message.text);
    } else {
        qt_message_output(message.type, context, message.text);
    }
}

void PassOnHeld() {
    for (const HeldMessage& message : held) {
        PassOn(message);
    }
    held.clear();
}

// Whether what the toolkit said means that it found no display: none was named, or the
// one named could not be reached.
bool NoDisplayReached(const QByteArray& x11, const QByteArray& wayland) {
    if (x11.isEmpty() && wayland.isEmpty()) {
        return true;
    }
    for (const HeldMessage& message : held) {
        if (message.text.contains(QLatin1String("connect to display"), Qt::CaseInsensitive) ||
            message.text.contains(QLatin1String("wl_display"), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    held.push_back({type, context.file, context.line, context.function, context.category, text});
    if (type != QtFatalMsg) {
        return;
    }
    const QByteArray x11 = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    if (!text.contains(QLatin1String("platform plugin")) || !NoDisplayReached(x11, wayland)) {
        PassOnHeld(); // another failure: the toolkit's own words, and its own ending
        return;
    }
    const QByteArray line = NoDisplayMessage(guardedProgram, QString::fromLocal8Bit(x11),
                                             QString::fromLocal8Bit(wayland))
                                .toLocal8Bit();
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

DisplayRequired::DisplayRequired(const QString& program) {
    guardedProgram = program;
    previousHandler = qInstallMessageHandler(Hold);
}

DisplayRequired::~DisplayRequired() {
    qInstallMessageHandler(previousHandler);
    PassOnHeld();
}

QString NoDisplayMessage(const QString& program, const QString& x11Display,
                         const QString& waylandDisplay) {
    if (x11Display.isEmpty() && waylandDisplay.isEmpty()) {
        return QStringLiteral("%1: no graphical display: neither DISPLAY nor WAYLAND_DISPLAY is "
                              "set; start it from a desktop session, or set DISPLAY to a running "
                              "X server (for example DISPLAY=:0).\n")
            .arg(program);
    }
    QStringList named;
    if (!x11Display.isEmpty()) {
        named.append(QStringLiteral("DISPLAY=%1").arg(x11Display));
    }
    if (!waylandDisplay.isEmpty()) {
        named.append(QStringLiteral("WAYLAND_DISPLAY=%1").arg(waylandDisplay));
    }
    return QStringLiteral("%1: cannot reach the graphical display (%2); start it from a desktop "
                          "session, or set DISPLAY to a running X server.\n")
        .arg(program, named.join(QLatin1String(", ")));
}

} // namespace platform
