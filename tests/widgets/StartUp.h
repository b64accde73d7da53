#pragma once

// The program's start-up for widget tests: the application object and the seven windows,
// created in the program's order, each global assigned before its creation handler runs.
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
        application_->Initialize();
        application_->SetTitle(QStringLiteral("Tintavo software"));
        application_->CreateForm(Form1);
        application_->CreateForm(Form2);
        application_->CreateForm(Form3);
        application_->CreateForm(Form4);
        application_->CreateForm(Form5);
        application_->CreateForm(Form6);
        application_->CreateForm(Form7);
        // The event loop shows the main window when it starts.
        Form1->show();
    }

    TApplication& Application() { return *application_; }

private:
    std::unique_ptr<TApplication> application_;
};
