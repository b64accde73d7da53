// The floor for the program's start-up: the least a Qt Widgets program does to map the same
// three windows as the program, at the same places and sizes and with the same kinds of
// frames, each showing one line of text. Built by the same project with the same flags;
// bench/startup.py starts it alternately with the program and compares the two.
#include <QApplication>
#include <QLabel>
#include <QWidget>

namespace {

// A top-level window whose client area is `width` x `height`, showing `text`.
QWidget* Window(Qt::WindowFlags flags, int width, int height, const QString& text) {
    auto* window = new QWidget(nullptr, flags);
    window->resize(width, height);
    auto* label = new QLabel(text, window);
    label->move(8, 8);
    return window;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication toolkit(argc, argv);

    // The main window: sizeable, with minimise, maximise and close; frame at (-2, -3).
    QWidget* main = Window(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                               Qt::WindowCloseButtonHint,
                           503, 525, QStringLiteral("Main window"));
    main->setWindowTitle(QStringLiteral("Main window"));
    // As with the program's windows, move() places the frame once the size is known.
    main->move(-2, -3);

    // The control panel: a tool window that stays on top; frame at (503, 1).
    QWidget* panel =
        Window(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint,
               290, 525, QStringLiteral("Control panel"));
    panel->setWindowTitle(QStringLiteral("Control panel"));
    panel->setFixedSize(290, 525);
    panel->move(503, 1);

    // The splash: borderless and on top, at (39, 114).
    QWidget* splash = Window(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint, 756,
                             341, QStringLiteral("Splash"));
    splash->move(39, 114);

    // The same order of showing as the program: panel and splash as they are created, the
    // main window when the event loop starts.
    panel->show();
    splash->show();
    main->show();
    const int status = QApplication::exec();
    delete splash;
    delete panel;
    delete main;
    return status;
}
