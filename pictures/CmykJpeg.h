#pragma once

// CMYK JPEGs with an embedded colour profile. Qt's JPEG reader turns CMYK into RGB by plain
// arithmetic and its colour spaces take no CMYK profile, so such a photo (a print file, a
// scan) would come out oversaturated; here libjpeg decodes the inks and LittleCMS converts
// them to sRGB through the file's own profile.

#include "pictures/EncodedChecks.h"

#include <QImage>
#include <QSize>

#include <optional>

namespace pictures {

// The JPEG `data` decoded in sRGB, when it holds CMYK (or YCCK) with an embedded CMYK ICC
// profile: at the smallest eighth of its size that still covers `atLeast` (its full size
// when `atLeast` is not valid), in Format_RGB888, not yet turned upright. A null image when
// it is such a JPEG but cannot be decoded; nothing when it is not such a JPEG, for Qt's
// reader to open.
std::optional<QImage> DecodeProfiledCmykJpeg(Bytes data, QSize atLeast);

} // namespace pictures
