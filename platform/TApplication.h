#pragma once

#include "platform/TForm.h"

#include <QPointer>
#include <QString>

#include <vector>

// The application object: creates the program's windows one after another, runs the event
// loop, and destroys whatever window still exists at the end. The first window created is
// the main window; closing it ends the program.
class TApplication {
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Application-wide settings that every window relies on.
    void Initialize();

    // The text of the program's task-bar entry.
    void SetTitle(const QString& title);
    QString Title() const { return title_; }

    // Builds a window from its stored definition, assigns it to `global`, runs its creation
    // handler, and shows it if its definition makes it visible.
    template <class Form> void CreateForm(Form*& global) {
        auto* form = new Form();
        global = form;
        form->setOnDestroy([&global, form] {
            if (global == form) {
                global = nullptr;
            }
        });
        Adopt(form);
        form->FormCreate();
        if (form->ShowOnCreate()) {
            form->show();
        }
    }

    TForm* MainForm() const { return mainForm_; }

    // Shows the main window and handles events until Terminate(); then destroys the
    // windows, released ones first, in the order they were released.
    int Run();

    // Asks the event loop to end.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Destroys every window that still exists, released ones first.
    void DestroyForms();

private:
    void Adopt(TForm* form);

    QString title_;
    QPointer<TForm> mainForm_;
    std::vector<QPointer<TForm>> forms_;
    bool terminated_ = false;
};

// The one application object, valid while it exists.
extern TApplication* Application;
