#pragma once

// The program's start-up for widget tests: the application object and the seven windows,
// created as the program creates them.
#include "app/StartUp.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "platform/TApplication.h"
#include "splash/Unit6.h"
#include "windows/Unit3.h"
#include "windows/Unit4.h"
#include "windows/Unit5.h"
#include "windows/Unit7.h"

#include <memory>

class StartUp {
public:
    StartUp() : application_(std::make_unique<TApplication>()) {
        StartProgram(*application_);
        // The event loop shows the main window when it starts.
        Form1->show();
    }

    TApplication& Application() { return *application_; }

private:
    std::unique_ptr<TApplication> application_;
};
