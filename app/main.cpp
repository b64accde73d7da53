// The program's entry: prepares the application, creates the seven windows in their fixed
// order and runs the event loop until the user ends the program.
#include "app/StartUp.h"
#include "platform/DisplayServer.h"
#include "platform/TApplication.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    display::PreferX11OverWayland();
    QApplication toolkit(argc, argv);
    TApplication application;
    StartProgram(application);
    return application.Run();
}
