#pragma once

#include "platform/TForm.h"
#include "ui_Unit5.h"

// The terms window: terms and conditions and the system requirements.
class TForm5 : public TForm, public Ui::TForm5 {
    Q_OBJECT

public:
    explicit TForm5(QWidget* parent = nullptr);

    void Button1Click();
    void Label13Click();
};

extern TForm5* Form5;
