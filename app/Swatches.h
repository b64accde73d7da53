#pragma once

#include "common/TColor.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QSize>

#include <initializer_list>

// Swatches of colours side by side, each framed in a mid grey that shows on light and dark
// colours alike: a picked colour, a tube's masstone and tint, a mixture's prediction.
inline QPixmap SwatchPixmap(std::initializer_list<TColor> colors, QSize each = QSize(20, 20)) {
    const int count = static_cast<int>(colors.size());
    QPixmap pixmap(count * each.width() + (count - 1) * 4, each.height());
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    int x = 0;
    for (const TColor color : colors) {
        const QRect square(x, 0, each.width(), each.height());
        painter.fillRect(square, QColor(color.Red(), color.Green(), color.Blue()));
        painter.setPen(QColor(96, 96, 96));
        painter.drawRect(square.adjusted(0, 0, -1, -1));
        x += each.width() + 4;
    }
    return pixmap;
}
