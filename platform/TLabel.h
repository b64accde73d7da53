#pragma once

#include "common/TColor.h"
#include "platform/WindowLoading.h"

#include <QLabel>
#include <QString>

// A text label that sizes itself to its caption (spaces included) and, when it has a colour
// of its own, paints that background; without one its parent shows through. A click on it
// raises OnClick.
class TLabel : public QLabel, public platform::AwaitsWindowLoaded {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(QString Color READ ColorName WRITE setColor)
    Q_PROPERTY(QString FontColor READ FontColorName WRITE setFontColor)

public:
    explicit TLabel(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void setCaption(const QString& caption);

    QString ColorName() const { return colorName_; }
    void setColor(const QString& name);
    void setColor(TColor color);
    TColor Color() const { return color_; }
    // Whether it paints a background of its own.
    bool HasColor() const { return autoFillBackground(); }

    QString FontColorName() const { return fontColorName_; }
    void setFontColor(const QString& name);

signals:
    void OnClick();

protected:
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

public:
    // Sizes the label now if it put that off while its window was being loaded.
    void WindowLoaded() override;

protected:
    bool event(QEvent* event) override;

private:
    void AdjustSize();

    QString colorName_;
    QString fontColorName_;
    TColor color_{};
    bool sizePending_ = false;
};
