#pragma once

#include "platform/TForm.h"
#include "platform/TTimer.h"
#include "ui_Unit1.h"

// The main window: the palette picture Image1 and the timer that hides the splash window.
class TForm1 : public TForm, public Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    TTimer* Timer1;

    void FormCreate() override;
    void Timer1Timer();
};

extern TForm1* Form1;
