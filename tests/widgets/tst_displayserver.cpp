// The choice of display server: X11 where both Wayland and X11 are offered and the user has
// not chosen, otherwise whatever Qt would choose.
#include "app/DisplayServer.h"

#include <QTest>

#include <cstdlib>

namespace {

// Stands for a variable that is not set at all, which is not the same as set to "".
const QByteArray kUnset = "<unset>";

// Passing kUnset removes the variable, while any other value, "" included, is stored and replaces
// what was there. A row can thus tell a missing variable from an empty one.
void SetVariable(const char* name, const QByteArray& value) {
    if (value == kUnset) {
        ::unsetenv(name);
    } else {
        ::setenv(name, value.constData(), 1);
    }
}

// The counterpart of SetVariable: a missing variable reads back as kUnset. A row that expects
// kUnset therefore fails if the variable exists with an empty value. The bytes are copied, so the
// result outlives later changes to the environment.
QByteArray Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? QByteArray(value) : kUnset;
}

} // namespace

// Qt Test finds the tests through the private slots and pairs them by name: X_data fills the
// table, then X runs once per row. Renaming one of a pair without the other leaves the test
// without its rows.
class TestDisplayServer : public QObject {
    Q_OBJECT

private slots:
    void preferredPlatform_data();
    void preferredPlatform();
    void environmentIsUpdated_data();
    void environmentIsUpdated();
};

void TestDisplayServer::preferredPlatform_data() {
    QTest::addColumn<QString>("qtPlatform");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("x11Display");
    QTest::addColumn<QString>("preferred"); // empty: leave Qt's choice alone

    // The one row in this table that expects a name: both displays are offered and the user named
    // no platform.
    QTest::newRow("Wayland with XWayland") << ""
                                           << "wayland-0"
                                           << ":0"
                                           << "xcb";
    QTest::newRow("Wayland only") << ""
                                  << "wayland-0"
                                  << ""
                                  << "";
    QTest::newRow("X11 only") << ""
                              << ""
                              << ":0"
                              << "";
    QTest::newRow("no display") << ""
                                << ""
                                << ""
                                << "";
    QTest::newRow("user chose wayland") << "wayland"
                                        << "wayland-0"
                                        << ":0"
                                        << "";
    QTest::newRow("user chose offscreen") << "offscreen"
                                          << "wayland-0"
                                          << ":0"
                                          << "";
    // Even when the user's choice is xcb itself, no preference is expected, because there is
    // nothing to override.
    QTest::newRow("user chose xcb") << "xcb"
                                    << "wayland-0"
                                    << ":1"
                                    << "";
}

void TestDisplayServer::preferredPlatform() {
    QFETCH(QString, qtPlatform);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, x11Display);
    QFETCH(QString, preferred);
    const std::string platform = qtPlatform.toStdString();
    const std::string wayland = waylandDisplay.toStdString();
    const std::string x11 = x11Display.toStdString();
    const std::optional<std::string> chosen = display::PreferredPlatform({platform, wayland, x11});
    // An empty optional turns into "", the table's notation for no preference.
    QCOMPARE(QString::fromStdString(chosen.value_or("")), preferred);
}

// These columns hold QByteArray, not QString, so that they can carry kUnset and go to the
// environment as bytes. QFETCH must name the same type.
void TestDisplayServer::environmentIsUpdated_data() {
    QTest::addColumn<QByteArray>("qtPlatform");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<QByteArray>("x11Display");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("unset platform, both displays")
        << kUnset << QByteArray("wayland-0") << QByteArray(":0") << QByteArray("xcb");
    QTest::newRow("empty platform, both displays")
        << QByteArray("") << QByteArray("wayland-0") << QByteArray(":0") << QByteArray("xcb");
    QTest::newRow("user's platform kept") << QByteArray("wayland") << QByteArray("wayland-0")
                                          << QByteArray(":0") << QByteArray("wayland");
    QTest::newRow("Wayland only: left unset")
        << kUnset << QByteArray("wayland-0") << kUnset << kUnset;
    QTest::newRow("X11 only: left unset") << kUnset << kUnset << QByteArray(":0") << kUnset;
}

void TestDisplayServer::environmentIsUpdated() {
    QFETCH(QByteArray, qtPlatform);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(QByteArray, x11Display);
    QFETCH(QByteArray, expected);
    // All three variables are set for every row, so neither the session running the test nor the
    // row before, which may have left xcb behind, affects the result.
    SetVariable("QT_QPA_PLATFORM", qtPlatform);
    SetVariable("WAYLAND_DISPLAY", waylandDisplay);
    SetVariable("DISPLAY", x11Display);

    display::PreferX11OverWayland();

    QCOMPARE(Variable("QT_QPA_PLATFORM"), expected);
}

// No application object is created, so the test needs no display and can change QT_QPA_PLATFORM
// freely.
QTEST_APPLESS_MAIN(TestDisplayServer)
#include "tst_displayserver.moc"
