#pragma once

#include "common/TColor.h"
#include "ui_MainColoursWindow.h"
#include "workspace/DominantColours.h"

#include <QImage>
#include <QWidget>

#include <vector>

class QListWidgetItem;

// The extended mode's "Main colours" window: the picture's dominant colours (4 to 16, 8 at
// first), each with its share of the picture, the largest first. Clicking one, or Enter on
// it, picks it as a pick on the picture does; all of them go onto the mixing sheet at once.
class MainColoursWindow : public QWidget, public Ui::MainColoursWindow {
    Q_OBJECT

public:
    explicit MainColoursWindow(QWidget* parent = nullptr);

    // The picture whose colours show, as its pixels (any format); a null image, none.
    void SetPicture(const QImage& pixels);
    const std::vector<workspace::DominantColour>& Colours() const { return colours_; }

    void CountBoxChange(int value);
    void ColourListActivate(QListWidgetItem* item);
    void AllToSheetButtonClick();

signals:
    void Picked(TColor color);
    void AllToSheet(const std::vector<TColor>& colors);

private:
    void Show();

    QImage pixels_;
    std::vector<workspace::DominantColour> colours_;
};
