#include "windows/Unit3.h"

#include "windows/Website.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : TForm(parent) {
    setupUi(this);
    Label13->setCaption(website::LinkCaption(u" and download it."));
    Loaded();
    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(Label13, &TLabel::OnClick, this, &TForm3::Label13Click);
}

void TForm3::Button1Click() {
    Form3->setVisible(false);
}

void TForm3::Label13Click() {
    website::Open();
}
