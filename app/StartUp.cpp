#include "app/StartUp.h"

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "platform/StoredPicture.h"
#include "platform/TApplication.h"
#include "splash/Unit6.h"
#include "windows/Unit3.h"
#include "windows/Unit4.h"
#include "windows/Unit5.h"
#include "windows/Unit7.h"

#include <QApplication>

void StartProgram(TApplication& application) {
    application.Initialize();
    application.SetTitle(QStringLiteral("Tintavo software"));
    // Every window takes the application's icon.
    QApplication::setWindowIcon(platform::StoredIcon(QStringLiteral(":/icons/tintavo-48.png")));
    // The control panel draws the palette into the main window's picture when it is
    // created, so the main window comes first.
    application.CreateForm(Form1);
    application.CreateForm(Form2);
    application.CreateForm(Form3);
    application.CreateForm(Form4);
    application.CreateForm(Form5);
    application.CreateForm(Form6);
    application.CreateForm(Form7);
}
