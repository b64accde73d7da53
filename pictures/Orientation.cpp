/*
 * Applies one orientation to pixels, to rectangles in both directions and to the running direction
 * of rows and columns, with no state between calls. All of it rests on the same order of steps, so
 * a change to one function must be matched in the others. Sizes passed in are those before
 * turning, and rectangles are not clipped to them.
 */
#include "pictures/Orientation.h"

#include <QTransform>

#include <tuple>
#include <utility>

namespace pictures {

QImage Upright(QImage image, QImageIOHandler::Transformations turn) {
    const bool mirror = turn.testFlag(QImageIOHandler::TransformationMirror);
    const bool flip = turn.testFlag(QImageIOHandler::TransformationFlip);
    if (mirror || flip) {
        image = std::move(image).mirrored(mirror, flip);
    }
    if (turn.testFlag(QImageIOHandler::TransformationRotate90)) {
        image = image.transformed(QTransform().rotate(90));
    }
    return image;
}

QRect UprightRect(const QRect& stored, QSize storedSize, QImageIOHandler::Transformations turn) {
    int x0 = stored.left();
    // Ends are exclusive, since right() is the last column itself; mirroring then needs no further
    // correction by one.
    int x1 = stored.right() + 1;
    int y0 = stored.top();
    int y1 = stored.bottom() + 1;
    if (turn.testFlag(QImageIOHandler::TransformationMirror)) {
        // The pair is built from the old values before either is assigned, and the ends trade
        // places so that x0 stays the lesser: in width 6, 1 to 3 becomes 3 to 5.
        std::tie(x0, x1) = std::pair(storedSize.width() - x1, storedSize.width() - x0);
    }
    if (turn.testFlag(QImageIOHandler::TransformationFlip)) {
        std::tie(y0, y1) = std::pair(storedSize.height() - y1, storedSize.height() - y0);
    }
    if (turn.testFlag(QImageIOHandler::TransformationRotate90)) {
        // Stored (x, y) shows at upright (height - 1 - y, x).
        return QRect(storedSize.height() - y1, x0, y1 - y0, x1 - x0);
    }
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

QRect StoredRect(const QRect& region, QSize storedSize, QImageIOHandler::Transformations turn) {
    // Undone in the opposite order: the quarter turn, then the mirroring and flipping.
    int x0 = region.left();
    int x1 = region.right() + 1;
    int y0 = region.top();
    int y1 = region.bottom() + 1;
    const int width = storedSize.width();
    const int height = storedSize.height();
    if (turn.testFlag(QImageIOHandler::TransformationRotate90)) {
        // Upright (u, v) shows (v, height - 1 - u) of the mirrored and flipped picture.
        const int u0 = x0;
        const int u1 = x1;
        // Stored x comes from upright y unchanged. In a stored 6 × 4 picture, upright (3, 1) sized
        // 1 × 2 gives back stored (1, 0) sized 2 × 1.
        x0 = y0;
        x1 = y1;
        y0 = height - u1;
        y1 = height - u0;
    }
    if (turn.testFlag(QImageIOHandler::TransformationMirror)) {
        std::tie(x0, x1) = std::pair(width - x1, width - x0);
    }
    if (turn.testFlag(QImageIOHandler::TransformationFlip)) {
        std::tie(y0, y1) = std::pair(height - y1, height - y0);
    }
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

bool StoredXReversed(QImageIOHandler::Transformations turn) {
    // The quarter turn lays stored x along upright y in the same direction, so it has no say here.
    return turn.testFlag(QImageIOHandler::TransformationMirror);
}

bool StoredYReversed(QImageIOHandler::Transformations turn) {
    // Turned a quarter clockwise, the stored rows run from right to left.
    const bool flipped = turn.testFlag(QImageIOHandler::TransformationFlip);
    // A flip reverses the rows once more, which cancels the turn's reversal.
    return turn.testFlag(QImageIOHandler::TransformationRotate90) ? !flipped : flipped;
}

} // namespace pictures
