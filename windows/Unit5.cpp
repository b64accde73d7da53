#include "windows/Unit5.h"

#include "platform/Colors.h"
#include "windows/StoredText.h"
#include "windows/Website.h"

TForm5* Form5 = nullptr;

TForm5::TForm5(QWidget* parent) : TForm(parent) {
    setupUi(this);
    // A text box keeps the desktop's window colour, not the form's button face.
    platform::SetBackground(*Memo1, platform::ToQColor(clWindow));
    Memo1->setPlainText(StoredText(QStringLiteral(":/texts/terms.txt")));
    Label13->setCaption(website::LinkCaption());
    Loaded();
    connect(Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
    connect(Label13, &TLabel::OnClick, this, &TForm5::Label13Click);
}

void TForm5::Button1Click() {
    Form5->setVisible(false);
}

void TForm5::Label13Click() {
    website::Open();
}
