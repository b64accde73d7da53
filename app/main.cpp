// The program's entry: prepares the application, creates the seven windows in their fixed
// order and runs the event loop until the user ends the program.
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "platform/DisplayServer.h"
#include "platform/TApplication.h"
#include "splash/Unit6.h"
#include "windows/Unit3.h"
#include "windows/Unit4.h"
#include "windows/Unit5.h"
#include "windows/Unit7.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    display::PreferX11OverWayland();
    QApplication toolkit(argc, argv);
    TApplication application;
    application.Initialize();
    application.SetTitle(QStringLiteral("Tintavo software"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tintavo-48.png")));
    application.CreateForm(Form1);
    application.CreateForm(Form2);
    application.CreateForm(Form3);
    application.CreateForm(Form4);
    application.CreateForm(Form5);
    application.CreateForm(Form6);
    application.CreateForm(Form7);
    return application.Run();
}
