#include "workspace/Placement.h"

#include <algorithm>
#include <cstdlib>

namespace workspace {

namespace {

// The window in `band`: its size cut to the band's (not below the least), its place the
// nearest to where it wanted that keeps it within.
Box Within(const Box& wanted, const Box& band, int leastWidth, int leastHeight) {
    Box placed = wanted;
    placed.width = std::max(std::min(wanted.width, band.width), std::min(leastWidth, wanted.width));
    placed.height =
        std::max(std::min(wanted.height, band.height), std::min(leastHeight, wanted.height));
    placed.x = std::clamp(wanted.x, band.x, std::max(band.x, band.Right() - placed.width));
    placed.y = std::clamp(wanted.y, band.y, std::max(band.y, band.Bottom() - placed.height));
    return placed;
}

long long Area(const Box& box) {
    return static_cast<long long>(box.width) * box.height;
}

} // namespace

Box PlaceClearOf(const Box& wanted, const Box& panel, const Box& screen, int leastWidth,
                 int leastHeight) {
    if (screen.Contains(wanted) && !wanted.Overlaps(panel)) {
        return wanted;
    }
    if (!panel.Overlaps(screen)) {
        return Within(wanted, screen, leastWidth, leastHeight);
    }
    // The four bands of the screen beside the panel, in the order preferred on a tie.
    const Box bands[] = {
        {panel.Right(), screen.y, screen.Right() - panel.Right(), screen.height},
        {screen.x, screen.y, panel.x - screen.x, screen.height},
        {screen.x, panel.Bottom(), screen.width, screen.Bottom() - panel.Bottom()},
        {screen.x, screen.y, screen.width, panel.y - screen.y},
    };
    const Box* best = nullptr;
    Box placed;
    long long bestShown = -1;
    long long bestDistance = 0;
    for (const Box& band : bands) {
        if (band.width <= 0 || band.height <= 0) {
            continue;
        }
        const Box candidate = Within(wanted, band, leastWidth, leastHeight);
        if (!band.Contains(candidate)) {
            continue; // smaller than the least the window can be
        }
        const long long shown = Area(candidate);
        const long long distance =
            std::llabs(candidate.x - wanted.x) + std::llabs(candidate.y - wanted.y);
        if (shown > bestShown || (shown == bestShown && distance < bestDistance)) {
            best = &band;
            placed = candidate;
            bestShown = shown;
            bestDistance = distance;
        }
    }
    if (!best) {
        // No band takes it: whole on the screen at least, as near as can be to where it wanted.
        return Within(wanted, screen, leastWidth, leastHeight);
    }
    return placed;
}

Box PanelBeside(int mainX, int mainY, int mainWidth, int offsetX, int offsetY, int panelWidth,
                int panelHeight, const Box& screen) {
    const Box wanted{mainX + mainWidth + offsetX, mainY + offsetY, panelWidth, panelHeight};
    return Within(wanted, screen, panelWidth, panelHeight);
}

Box FitArea(int viewWidth, int viewHeight, const Box& cover, int pictureWidth, int pictureHeight) {
    const Box view{0, 0, std::max(1, viewWidth), std::max(1, viewHeight)};
    const auto fittedScale = [&](const Box& area) {
        return std::min({1.0, double(area.width) / std::max(1, pictureWidth),
                         double(area.height) / std::max(1, pictureHeight)});
    };
    if (!cover.Overlaps(view)) {
        return view;
    }
    // The panel's part within the view, and the four bands beside it, in the order preferred.
    const int left = std::max(cover.x, 0);
    const int top = std::max(cover.y, 0);
    const int right = std::min(cover.Right(), view.width);
    const int bottom = std::min(cover.Bottom(), view.height);
    const Box bands[] = {
        {0, 0, left, view.height},
        {0, 0, view.width, top},
        {right, 0, view.width - right, view.height},
        {0, bottom, view.width, view.height - bottom},
    };
    const Box* best = nullptr;
    double bestScale = 0.0;
    for (const Box& band : bands) {
        if (band.width <= 0 || band.height <= 0) {
            continue;
        }
        const double scale = fittedScale(band);
        if (!best || scale > bestScale) {
            best = &band;
            bestScale = scale;
        }
    }
    // A sliver beside a panel that hides most of the view would show a speck of a picture.
    if (!best || bestScale < 0.5 * fittedScale(view)) {
        return view;
    }
    return *best;
}

} // namespace workspace
