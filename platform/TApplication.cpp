#include "platform/TApplication.h"

#include "platform/Accessibility.h"

#include <QApplication>
#include <QEvent>
#include <QStyleFactory>

#include <algorithm>

TApplication* Application = nullptr;

namespace {

// Closing the main window ends the program, whatever else is open. Installed on the main
// window by the application object, so that a window need not know which one is main.
class EndOnClose : public QObject {
public:
    EndOnClose(TApplication& application, QObject* window)
        : QObject(window), application_(application) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            event->accept();
            application_.Terminate();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TApplication& application_;
};

} // namespace

TApplication::TApplication() {
    Application = this;
}

TApplication::~TApplication() {
    DestroyForms();
    if (Application == this) {
        Application = nullptr;
    }
}

void TApplication::Initialize() {
    // Windows other than the main one only hide when closed; the main window's close ends
    // the program (TForm::closeEvent), not the last window that goes away.
    QApplication::setQuitOnLastWindowClosed(false);
    // One look on every desktop, so that what a window shows does not depend on the theme.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    platform::InstallAccessibility();
}

void TApplication::SetTitle(const QString& title) {
    title_ = title;
    QApplication::setApplicationName(title);
}

void TApplication::Adopt(TForm* form) {
    forms_.emplace_back(form);
    if (!mainForm_) {
        mainForm_ = form;
        form->installEventFilter(new EndOnClose(*this, form));
    }
}

int TApplication::Run() {
    if (mainForm_ && !terminated_) {
        mainForm_->show();
        QApplication::exec();
    }
    DestroyForms();
    return 0;
}

void TApplication::Terminate() {
    terminated_ = true;
    // Not QApplication::quit(): that first asks every window to close and gives up when
    // one refuses, as the control panel does.
    QCoreApplication::exit(0);
}

void TApplication::DestroyForms() {
    // Released windows go first, in the order they were released.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) {
        delete it->data();
    }
    forms_.clear();
}
