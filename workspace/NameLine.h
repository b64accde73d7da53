#pragma once

// The line under a picture's view that tells which picture shows: its title (the file's name,
// or what a picture that came as data is called) and its own size, "EveningGlow.jpg · 6000 ×
// 4000". The desktop and the web page word it alike.

#include <string>
#include <string_view>

namespace workspace {

// How a picture came without a file's name.
enum class PictureData { Pasted, Dropped };

// "Pasted picture" or "Dropped picture".
std::string DataPictureTitle(PictureData data);
// What follows the title: " · 6000 × 4000". The page shows it apart, so that a long name is cut
// short before the size.
std::string PictureSizeText(int width, int height);
// The whole line.
std::string NameLine(std::string_view title, int width, int height);

} // namespace workspace
