/*
 * Works out a grid's lines in picture pixels, then the view pixels they fall on. LinesInView takes
 * one list from LinesOf at a time and relies on its ascending order: the first and last entries
 * stand for the picture's edges, and lines sharing a pixel are neighbours.
 */
#include "workspace/Grid.h"

#include <algorithm>
#include <cmath>

namespace workspace {

namespace {

std::vector<double> Split(int parts, double length) {
    std::vector<double> lines;
    for (int i = 0; i <= parts; ++i) {
        lines.push_back(length * i / parts);
    }
    return lines;
}

// Side 100 over 250 gives 0, 100, 200, 250, the last cell narrower; over 200 the strict comparison
// keeps 200 from coming twice.
std::vector<double> Steps(double side, double length) {
    std::vector<double> lines;
    for (int i = 0; i * side < length; ++i) {
        lines.push_back(i * side);
    }
    lines.push_back(length);
    return lines;
}

} // namespace

GridLines LinesOf(const GridShape& shape, double width, double height) {
    if (!(width > 0.0) || !(height > 0.0)) {
        return {};
    }
    if (shape.kind == GridShape::Kind::Cells) {
        return {Split(std::clamp(shape.columns, 1, kMostGridCells), width),
                Split(std::clamp(shape.rows, 1, kMostGridCells), height)};
    }
    // For 6000 × 4000 this is 60, so a side of 10 becomes 60.
    const double least = std::max(width, height) / kMostGridCells;
    const double side = std::isfinite(shape.side) ? std::max({shape.side, least, 1.0}) : least;
    return {Steps(side, width), Steps(side, height)};
}

std::vector<int> LinesInView(const std::vector<double>& lines, double origin, double scale,
                             int size) {
    std::vector<int> pixels;
    if (lines.empty()) {
        return pixels;
    }
    // Each line in the pixel whose area holds it, kept on the pixels the picture covers: its
    // far edges in the picture's last pixels, not in the margin beyond.
    const double first = std::floor((lines.front() - origin) * scale);
    // With 300 picture pixels at scale 0.5 from origin 0, the far edge lands in pixel 149, not
    // 150.
    const double last = std::max(first, std::ceil((lines.back() - origin) * scale) - 1.0);
    for (const double line : lines) {
        const double at = std::clamp(std::floor((line - origin) * scale), first, last);
        if (at >= 0.0 && at < size) {
            const int pixel = static_cast<int>(at);
            if (pixels.empty() || pixels.back() != pixel) {
                pixels.push_back(pixel);
            }
        }
    }
    return pixels;
}

} // namespace workspace
