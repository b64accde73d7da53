#pragma once

#include "platform/TForm.h"
#include "platform/TTimer.h"
#include "ui_Unit2.h"

#include <optional>

// The control panel: the palette-level and quality sliders, the "MIX" and "CURRENT COLOR"
// boxes, the buttons that open the other windows, and the website link.
class TForm2 : public TForm, public Ui::TForm2 {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);

    // Hides the notice window again, 5 s after the first notice and every 5 s after that.
    TTimer* Timer1;

    void FormCreate() override;
    void BitBtn1Click();
    void TrackBar1Change();
    void Button4Click();
    void Timer1Timer();
    void Button3Click();
    void Button1Click();
    void Label13Click();
    void Button2Click();

private:
    // Draws the palette for `level` into the main window's picture.
    void DrawPalette(int level);

    // What the last palette draw left in the main window's picture: its level, the client
    // area it filled black and the bitmap's cache key right after the draw, which any later
    // change to the bitmap alters. While they hold, the next draw changes pixels only within
    // the larger figure of the two levels, and only that part is painted again.
    struct DrawnPalette {
        int level = 0;
        int clientWidth = 0;
        int clientHeight = 0;
        qint64 bitmapKey = 0;
    };
    std::optional<DrawnPalette> drawnPalette_;
    // Shows the notice window and starts the timer that hides it.
    void ShowNotice();
};

extern TForm2* Form2;
