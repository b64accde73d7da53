#pragma once

#include "common/TColor.h"

#include <QColor>
#include <QGroupBox>
#include <QString>

// A captioned group of controls with a background colour of its own and a caption colour.
// Both are painted from the stored colours, so changing them (as every pointer move over
// the palette does) costs no more than a repaint request.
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
    // Whether it paints a background of its own.
    bool HasColor() const { return background_.isValid(); }

    QString FontColorName() const { return fontColorName_; }
    void setFontColor(const QString& name);
    void setFontColor(TColor color);
    TColor FontColor() const { return fontColor_; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString colorName_;
    QString fontColorName_;
    TColor color_{clBtnFace};
    TColor fontColor_{clWindowText};
    QColor background_; // none: the parent shows through
    QColor caption_;
};
