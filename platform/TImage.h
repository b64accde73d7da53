#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

// An image control holding a 24-bit bitmap whose pixels read back exactly as drawn. It is
// drawn unscaled from its top-left corner; with AutoSize on it takes the bitmap's size.
// Mouse positions are reported in bitmap pixels, moves also without a pressed button.
class TImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Picture READ PictureSource WRITE setPicture)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE setAutoSize)

public:
    explicit TImage(QWidget* parent = nullptr);

    // Loads the stored picture (a resource path) as a 24-bit bitmap.
    QString PictureSource() const { return pictureSource_; }
    void setPicture(const QString& source);

    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool autoSize);

    // The bitmap, to read or draw on; call PictureChanged() after drawing.
    QImage& Bitmap() { return Decoded(); }
    const QImage& Bitmap() const { return Decoded(); }

    // Gives the bitmap a new size, keeping the pixels of the area that the old and the new
    // size share and filling new area with white. Nothing changes when the size is the same.
    void SetBitmapSize(int width, int height);

    // Tells the control that its picture has changed.
    void PictureChanged();
    // Tells the control that its picture has changed only within `changed` (bitmap pixels),
    // so that only that part is painted again.
    void PictureChanged(const QRect& changed);

signals:
    void OnMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    // The reaction to a change of the picture: take its size when AutoSize is on, repaint
    // what changed (all of it when `changed` is null).
    virtual void HandlePictureChange(const QRect& changed);

    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The bitmap, decoding the stored picture first if that has not been done yet.
    QImage& Decoded() const;

    // Decoded on first use: a picture of a window that has not been shown costs nothing.
    mutable QImage bitmap_;
    mutable bool decodePending_ = false;
    QString pictureSource_;
    bool autoSize_ = false;
};
