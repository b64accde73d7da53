#include "windows/Unit4.h"

#include "platform/Colors.h"
#include "windows/StoredText.h"
#include "windows/Unit5.h"
#include "windows/Website.h"

TForm4* Form4 = nullptr;

TForm4::TForm4(QWidget* parent) : TForm(parent) {
    setupUi(this);
    // A text box keeps the desktop's window colour, not the form's button face.
    platform::SetBackground(*Memo1, platform::ToQColor(clWindow));
    Memo1->setPlainText(StoredText(QStringLiteral(":/texts/help.txt")));
    Label13->setCaption(website::LinkCaption());
    Loaded();
    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm4::Button2Click);
    connect(Label13, &TLabel::OnClick, this, &TForm4::Label13Click);
}

// The terms open beside the help, which stays open.
void TForm4::Button1Click() {
    Form5->setVisible(true);
}

// Only the help closes; terms opened from it stay open.
void TForm4::Button2Click() {
    Form4->setVisible(false);
}

void TForm4::Label13Click() {
    website::Open();
}
