#pragma once

#include "platform/TForm.h"
#include "ui_Unit4.h"

// The help window: what the program is for and how to use it, with the way to the terms.
class TForm4 : public TForm, public Ui::TForm4 {
    Q_OBJECT

public:
    explicit TForm4(QWidget* parent = nullptr);

    void Button1Click();
    void Button2Click();
    void Label13Click();
};

extern TForm4* Form4;
