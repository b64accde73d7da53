#pragma once

#include "platform/TForm.h"
#include "ui_Unit3.h"

// The chart window: the eight paint colours that the mixes are made of.
class TForm3 : public TForm, public Ui::TForm3 {
    Q_OBJECT

public:
    explicit TForm3(QWidget* parent = nullptr);

    void Button1Click();
    void Label13Click();
};

extern TForm3* Form3;
