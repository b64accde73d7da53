/*
 * Keeps a copy of the picture in one pixel format and lists its dominant colours. A new picture or
 * a new count leads to Show, which computes the colours again and rebuilds the list from them;
 * clicks and the sheet button then only pass on what Show left in the list and in colours_.
 */
#include "app/MainColoursWindow.h"

#include "app/Swatches.h"

#include <QListWidgetItem>

#include <cmath>

MainColoursWindow::MainColoursWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setupUi(this);
    connect(CountBox, &QSpinBox::valueChanged, this, &MainColoursWindow::CountBoxChange);
    connect(ColourList, &QListWidget::itemClicked, this, &MainColoursWindow::ColourListActivate);
    connect(ColourList, &QListWidget::itemActivated, this, &MainColoursWindow::ColourListActivate);
    connect(AllToSheetButton, &QPushButton::clicked, this,
            &MainColoursWindow::AllToSheetButtonClick);
    AllToSheetButton->setEnabled(false);
}

void MainColoursWindow::SetPicture(const QImage& pixels) {
    pixels_ = pixels.isNull() ? QImage() : pixels.convertToFormat(QImage::Format_RGB888);
    Show();
}

void MainColoursWindow::CountBoxChange(int) {
    Show();
}

void MainColoursWindow::Show() {
    colours_.clear();
    if (!pixels_.isNull()) {
        // The view borrows the pixels of pixels_, read as three bytes each. Rows are padded to
        // four bytes, so a picture 5 wide has 16 bytes a row, not 15, and the stride has to go
        // along.
        const workspace::ConstPixelView view{pixels_.constBits(), pixels_.width(), pixels_.height(),
                                             pixels_.bytesPerLine()};
        colours_ = workspace::DominantColours(view, CountBox->value());
    }
    ColourList->clear();
    for (const workspace::DominantColour& colour : colours_) {
        const TColor c = colour.color;
        const QString hex = QString::asprintf("#%02X%02X%02X", c.Red(), c.Green(), c.Blue());
        // Shares under one per cent are told as such, not as 0 %.
        const double percent = colour.share * 100.0;
        // A share of 0.126 reads "13 %", one of 0.004 "under 1 %"; rounded shares need not add up
        // to 100.
        const QString share =
            percent < 1.0 ? QStringLiteral("under 1 %") : QString("%1 %").arg(std::lround(percent));
        auto* item = new QListWidgetItem(QIcon(SwatchPixmap({c}, QSize(40, 24))),
                                         QString("%1, %2 of the picture").arg(hex, share));
        // The item carries its colour's raw value, so that ColourListActivate needs neither the
        // text nor the row to find it.
        item->setData(Qt::UserRole, QVariant::fromValue(c.value));
        ColourList->addItem(item);
    }
    AllToSheetButton->setEnabled(!colours_.empty());
}

void MainColoursWindow::ColourListActivate(QListWidgetItem* item) {
    if (item) {
        emit Picked(TColor{item->data(Qt::UserRole).value<std::uint32_t>()});
    }
}

void MainColoursWindow::AllToSheetButtonClick() {
    std::vector<TColor> colors;
    for (const workspace::DominantColour& colour : colours_) {
        colors.push_back(colour.color);
    }
    if (!colors.empty()) {
        emit AllToSheet(colors);
    }
}
