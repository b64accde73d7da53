/*
 * Draws numbered rings over a picture view, one for each stored spot whose centre falls in the
 * part the picture covers. SetSpots replaces the list and asks for a repaint; paintEvent works the
 * positions out afresh through Marks, so nothing kept here depends on zoom, pan or mirroring.
 */
#include "app/SheetMarks.h"

#include "app/PictureView.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <utility>

SheetMarks::SheetMarks(TImage* picture, const PictureView* view)
    : ViewOverlay(picture, view, QStringLiteral("SheetMarks")) {}

void SheetMarks::SetSpots(std::vector<Spot> spots) {
    spots_ = std::move(spots);
    update();
}

std::vector<SheetMarks::Mark> SheetMarks::Marks() const {
    std::vector<Mark> marks;
    if (!view_->Showing()) {
        return marks;
    }
    const double width = view_->Full().width();
    const QRectF covered(view_->Covered());
    for (const Spot& spot : spots_) {
        // The pixel's centre, in the picture as shown.
        const double across = spot.pixel.x() + 0.5;
        // Mirroring counts from the right edge: in a picture 100 pixels wide, column 0 has its
        // centre at 0.5 and shows at 99.5.
        const QPointF point(view_->Mirrored() ? width - across : across, spot.pixel.y() + 0.5);
        const QPointF centre = view_->ViewAt(point);
        if (covered.contains(centre)) {
            marks.push_back({spot.number, centre});
        }
    }
    return marks;
}

void SheetMarks::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    for (const Mark& mark : Marks()) {
        // A white ring inside a black one, so that it shows on any colour, and the number at
        // its top right in white outlined in black.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::black, 3.0));
        painter.drawEllipse(mark.centre, kRadius, kRadius);
        painter.setPen(QPen(Qt::white, 1.0));
        painter.drawEllipse(mark.centre, kRadius, kRadius);
        QPainterPath number;
        number.addText(mark.centre + QPointF(kRadius, -kRadius), font,
                       QString::number(mark.number));
        // Stroked before it is filled, as the other order would lay the outline over the white
        // digits.
        painter.strokePath(number, QPen(Qt::black, 3.0));
        painter.fillPath(number, Qt::white);
    }
}
