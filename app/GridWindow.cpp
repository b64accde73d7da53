/*
 * Turns the window's controls into a GridLook. Changes of the switches, the number boxes and the
 * colour box come to ControlChange, which enables the fields that fit the chosen shape and sends
 * out the whole look, read afresh by Look.
 */
#include "app/GridWindow.h"

#include <algorithm>
#include <iterator>

namespace {

// The colours of the colour box, in its order: lines that show on dark and on light pictures.
const TColor kColours[] = {TColor::FromRgb(0, 0, 0), TColor::FromRgb(255, 255, 255),
                           TColor::FromRgb(255, 0, 0), TColor::FromRgb(255, 255, 0),
                           TColor::FromRgb(0, 255, 255)};

} // namespace

GridWindow::GridWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setupUi(this);
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(ShowBox), static_cast<QAbstractButton*>(CellsButton),
          static_cast<QAbstractButton*>(SquaresButton)}) {
        connect(button, &QAbstractButton::toggled, this, &GridWindow::ControlChange);
    }
    for (QSpinBox* box : {ColumnsBox, RowsBox, SideBox, ThicknessBox}) {
        connect(box, &QSpinBox::valueChanged, this, &GridWindow::ControlChange);
    }
    connect(ColourBox, &QComboBox::currentIndexChanged, this, &GridWindow::ControlChange);
    // Brings the fields' enabled state in line with the form's starting choice. Nobody outside can
    // have connected to Changed yet, so an owner has to ask Look for the first look.
    ControlChange();
}

GridLook GridWindow::Look() const {
    GridLook look;
    look.shown = ShowBox->isChecked();
    look.shape.kind = SquaresButton->isChecked() ? workspace::GridShape::Kind::Squares
                                                 : workspace::GridShape::Kind::Cells;
    look.shape.columns = ColumnsBox->value();
    look.shape.rows = RowsBox->value();
    look.shape.side = SideBox->value();
    // The box's entries must keep the order of kColours; the clamp turns -1, no selection, into
    // the first colour.
    look.color = kColours[std::clamp(ColourBox->currentIndex(), 0, int(std::size(kColours)) - 1)];
    look.thickness = ThicknessBox->value();
    return look;
}

void GridWindow::ControlChange() {
    const bool squares = SquaresButton->isChecked();
    ColumnsBox->setEnabled(!squares);
    RowsBox->setEnabled(!squares);
    SideBox->setEnabled(squares);
    emit Changed(Look());
}
