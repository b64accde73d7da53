#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

namespace platform {

// Reads a picture stored in the program (a resource path such as ":/pictures/chart.png") with
// Qt's built-in reader for the format its name ends in. Qt's usual reading first asks every
// image-format plugin whether it reads that format, which loads all of them and their
// libraries (JPEG, TIFF, WebP...); the program's own pictures need none of them, so they are
// loaded only when a picture of the user's is opened. A null image when it cannot be read.
QImage ReadStoredPicture(const QString& path);

// An icon made from a stored picture, read the same way.
QIcon StoredIcon(const QString& path);

} // namespace platform
