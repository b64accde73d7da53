#pragma once

#include "mixing/TColor.h"

#include <QGroupBox>
#include <QString>

// A captioned group of controls with a background colour of its own and a caption colour.
class TGroupBox : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QString Color READ ColorName WRITE setColor)
    Q_PROPERTY(QString FontColor READ FontColorName WRITE setFontColor)

public:
    explicit TGroupBox(QWidget* parent = nullptr);

    QString ColorName() const { return colorName_; }
    void setColor(const QString& name);
    void setColor(TColor color);
    TColor Color() const { return color_; }

    QString FontColorName() const { return fontColorName_; }
    void setFontColor(const QString& name);
    void setFontColor(TColor color);
    TColor FontColor() const { return fontColor_; }

private:
    QString colorName_;
    QString fontColorName_;
    TColor color_{};
    TColor fontColor_{clWindowText};
};
