#pragma once

#include "platform/TForm.h"
#include "ui_Unit4.h"

// The help window.
class TForm4 : public TForm, public Ui::TForm4 {
    Q_OBJECT

public:
    explicit TForm4(QWidget* parent = nullptr);
};

extern TForm4* Form4;
