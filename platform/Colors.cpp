#include "platform/Colors.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <array>
#include <utility>

namespace platform {

QColor ToQColor(TColor color) {
    if (color.IsSystemColor()) {
        const QPalette palette = QApplication::palette();
        if (color == clBtnFace) {
            return palette.color(QPalette::Button);
        }
        if (color == clWindowText) {
            return palette.color(QPalette::WindowText);
        }
        if (color == clWindow) {
            return palette.color(QPalette::Base);
        }
        if (color == clInactiveCaptionText) {
            // Qt has no role for it; this is its value in the classic desktop scheme.
            return QColor(212, 208, 200);
        }
    }
    return QColor(color.Red(), color.Green(), color.Blue());
}

TColor FromQColor(const QColor& color) {
    return TColor::FromRgb(color.red(), color.green(), color.blue());
}

TColor ColorFromName(QStringView name) {
    static constexpr std::array<std::pair<const char16_t*, TColor>, 7> kNames{{
        {u"clBlack", clBlack},
        {u"clWhite", clWhite},
        {u"clRed", clRed},
        {u"clWindow", clWindow},
        {u"clWindowText", clWindowText},
        {u"clBtnFace", clBtnFace},
        {u"clInactiveCaptionText", clInactiveCaptionText},
    }};
    for (const auto& [known, color] : kNames) {
        if (name == QStringView(known)) {
            return color;
        }
    }
    if (name.startsWith(u'$')) {
        bool ok = false;
        const uint value = name.mid(1).toUInt(&ok, 16);
        if (ok) {
            return TColor{value};
        }
    }
    return clBlack;
}

void SetBackground(QWidget& widget, const QColor& color) {
    if (!color.isValid()) {
        widget.setAutoFillBackground(false);
        return;
    }
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Base, color);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

void SetTextColor(QWidget& widget, const QColor& color) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget.setPalette(palette);
}

} // namespace platform
