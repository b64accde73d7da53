#pragma once

#include "common/TColor.h"
#include "platform/TForm.h"
#include "platform/TTimer.h"
#include "ui_Unit1.h"

// The main window: the palette picture Image1, whose colours the pointer reads and clicks
// split into paints, and the timer that hides the splash window.
class TForm1 : public TForm, public Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    TTimer* Timer1;

    void FormCreate() override;
    void Timer1Timer();
    // Shows the colour under the pointer in the control panel's "CURRENT COLOR" box.
    void Image1MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    // Splits the clicked colour into paints and shows them in the "MIX" box.
    void Image1MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
};

extern TForm1* Form1;

// The mix state: the clicked colour's channels sorted and its paints, written by a click
// and then turned into shares by ShowMixParts. The numbers are 32-bit floats.
extern float MaxChannel;
extern float MidChannel;
extern float MinChannel;
extern float BlackShare;
extern float WhiteShare;
extern TColor PrimaryColor;
extern TColor SecondaryColor;

// Splits `picked` into paints and shows them in the "MIX" box, as a click on it does.
void ShowMix(TColor picked);

// Splits the sorted channels into primary, secondary, black and white shares, scales them
// to the control panel's quality and shows them on the "MIX" box's labels. On return the
// highest and middle channels hold the primary and secondary shares.
void ShowMixParts(TColor& Primary, TColor& Secondary, float& Max, float& Mid, float& Min);
