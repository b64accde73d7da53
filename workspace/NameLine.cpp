/*
 * Builds the wording of the line under a picture, NameLine joining a title to the same size text
 * that PictureSizeText gives alone.
 */
#include "workspace/NameLine.h"

namespace workspace {

std::string DataPictureTitle(PictureData data) {
    return data == PictureData::Pasted ? "Pasted picture" : "Dropped picture";
}

std::string PictureSizeText(int width, int height) {
    return " \u00B7 " + std::to_string(width) + " \u00D7 " + std::to_string(height);
}

std::string NameLine(std::string_view title, int width, int height) {
    return std::string(title) + PictureSizeText(width, height);
}

} // namespace workspace
