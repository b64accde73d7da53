#pragma once

#include "platform/TForm.h"
#include "ui_Unit7.h"

// The notice window, shown for a few seconds by the palette-level slider and "Open Picture":
// those two features are not part of this version, and the notice says so.
class TForm7 : public TForm, public Ui::TForm7 {
    Q_OBJECT

public:
    explicit TForm7(QWidget* parent = nullptr);
};

extern TForm7* Form7;
