// The floor for a level change on screen (bench/level_change.py): the least a Qt Widgets
// program does to show another 515 × 515 figure when a slider moves. One window holds a
// vertical QSlider 0..255 and a QLabel; the figures of the levels the benchmark visits are
// drawn once at start into pixmaps, so a change only hands the label another pixmap. The
// figures are the program's own (palette::DrawPalette), so that both show the same pixels.
//   baseline_level [LOW HIGH]   (the levels to prepare, with every level between them and 140,
//                                where the slider starts)
#include "palette/Palette.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSlider>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

constexpr int kSize = palette::kBitmapSize;
constexpr int kStartLevel = 140;

QPixmap Figure(int level) {
    QImage bitmap(kSize, kSize, QImage::Format_RGB888);
    bitmap.fill(Qt::white);
    // The program's main window has a 503 × 525 client area, which DrawPalette fills black.
    palette::DrawPalette({bitmap.bits(), bitmap.width(), bitmap.height(), bitmap.bytesPerLine()},
                         503, 525, level);
    return QPixmap::fromImage(bitmap);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication toolkit(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const int low = std::clamp(arguments.value(1, QStringLiteral("100")).toInt(), 0, kStartLevel);
    const int high = std::clamp(arguments.value(2, QStringLiteral("180")).toInt(), kStartLevel,
                                palette::kMaxLevel);

    std::vector<QPixmap> figures;
    for (int level = low; level <= high; ++level) {
        figures.push_back(Figure(level));
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Level floor"));
    window.resize(kSize + 48, kSize);
    auto* label = new QLabel(&window);
    label->setGeometry(0, 0, kSize, kSize);
    label->setPixmap(figures[kStartLevel - low]);
    auto* slider = new QSlider(Qt::Vertical, &window);
    slider->setGeometry(kSize + 8, 0, 32, kSize);
    slider->setRange(0, palette::kMaxLevel);
    slider->setValue(kStartLevel);
    QObject::connect(
        slider, &QSlider::valueChanged, label, [&figures, label, low, high](int level) {
            label->setPixmap(figures[static_cast<std::size_t>(std::clamp(level, low, high) - low)]);
        });
    slider->setFocus();
    window.show();
    return QApplication::exec();
}
