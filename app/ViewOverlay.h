#pragma once

#include <QWidget>

class PictureView;
class TImage;

// What is drawn over the main window's picture as it is zoomed and panned (the grid, the
// sheet's marks): a widget over the whole bitmap that lets the mouse through and is drawn over
// the bitmap, never into it, so that hovers and picks read the picture. Hidden at first.
class ViewOverlay : public QWidget {
public:
    // The view's zoom, pan or mirroring changed: what is drawn follows.
    void ViewChanged();

protected:
    ViewOverlay(TImage* picture, const PictureView* view, const QString& name);
    bool eventFilter(QObject* watched, QEvent* event) override;

    const PictureView* view_;

private:
    TImage* picture_;
};
