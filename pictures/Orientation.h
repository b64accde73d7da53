#pragma once

// A picture turned upright as its orientation (EXIF, or a TIFF's tag) says, as QImageReader's
// automatic transformation turns it: mirrored and flipped first, then turned a quarter
// clockwise. The whole picture, and the rectangles of its parts both ways, so that a part read
// on its own (a JPEG's tiles, a large PNG's) lands where the whole picture shows it.

#include <QImage>
#include <QImageIOHandler>
#include <QRect>
#include <QSize>

namespace pictures {

QImage Upright(QImage image, QImageIOHandler::Transformations turn);

// Where the rectangle `stored` of a stored picture of `storedSize` lies once turned upright.
QRect UprightRect(const QRect& stored, QSize storedSize, QImageIOHandler::Transformations turn);
// The stored rectangle that turns upright into `region`.
QRect StoredRect(const QRect& region, QSize storedSize, QImageIOHandler::Transformations turn);

// Whether the upright picture runs along stored x (y) backwards.
bool StoredXReversed(QImageIOHandler::Transformations turn);
bool StoredYReversed(QImageIOHandler::Transformations turn);

} // namespace pictures
