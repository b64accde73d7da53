#pragma once

#include "platform/TForm.h"
#include "ui_Unit6.h"

// The splash window: the product's web address above the other windows for a few seconds after
// start.
class TForm6 : public TForm, public Ui::TForm6 {
    Q_OBJECT

public:
    explicit TForm6(QWidget* parent = nullptr);
};

extern TForm6* Form6;
