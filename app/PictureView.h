#pragma once

#include "common/TColor.h"
#include "pictures/JpegTiles.h"
#include "workspace/ZoomView.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QScrollArea;
class TImage;

// A picture in the main window in the extended mode, zoomed and panned: the main window's
// bitmap shows the part of the picture in view at the size of the visible area, drawn from
// the picture's own pixels (pixelated beyond one screen pixel a picture pixel). The picture
// fills the window whatever its size; fitted, it shows whole. Wheel with Ctrl, `+`/`-` and a
// pinch zoom about the pointer (drawn as drafts while the zoom goes on, whole once it rests);
// a middle-button drag, Space + drag and the wheel pan (the
// arrow keys move the keyboard cursor, which pans the view as it reaches its edge); `0` and
// a double click fit again.
class PictureView : public QObject {
public:
    PictureView(TImage* image, QScrollArea* area, QObject* parent);

    // Shows a picture whose own size is `full`, from its pixels `pixels` (the same picture,
    // perhaps decoded at a reduced size), fitted.
    void Show(const QImage& pixels, QSize full);
    // The picture's pixels as the view draws them: the finest first (Format_RGB888), each
    // level half the size of the one before. Made on any thread.
    static std::vector<QImage> Levels(QImage finest);
    // The levels of the picture at a larger size than shown so far (its full-size read, or the
    // whole reduced copies of a large JPEG), the finest `factor` of the picture's own pixels a
    // side (0: its width against the picture's): the view stays where it is and draws and
    // samples from them from now on. Taken too while the picture has given way to the palette
    // (Clear), for ShowAgain.
    void AddPixels(std::vector<QImage> levels, double factor = 0.0);
    // The whole levels of a large JPEG that the view holds beside its full-size tiles: the
    // finest halves the picture as often as brings it within `maxBytes` (at least once), each
    // pixel the average of the pixels under it in linear light, made in one pass over the
    // picture's rows (one band of them in memory). Made on any thread; no levels when the
    // data cannot be decoded.
    struct WholeLevels {
        std::vector<QImage> levels = {};
        double factor = 1.0;
    };
    static WholeLevels ReduceWhole(const pictures::JpegTiles& tiles, std::int64_t maxBytes);
    // What the whole levels and the tiles of a large JPEG may take.
    static constexpr std::int64_t kWholeLevelBytes = 24 << 20;
    static constexpr std::int64_t kTileBytes = 40 << 20;
    // The full-size pixels of the picture shown (a large JPEG's, or the file of tiles of a
    // large PNG or TIFF), read in tiles as the view needs them (on the view's threads, drawn
    // when they arrive; the whole levels stand in meanwhile), so that zoom reaches the
    // picture's own pixels in bounded memory. Kept until another picture shows; taken too
    // while the picture has given way to the palette.
    void SetFullSize(std::shared_ptr<const pictures::TileSource> tiles);
    bool HasFullSize() const { return tiles_ != nullptr; }
    // The picture gives way to the palette. Its pixels and zoom are kept (the last picture's
    // only, until another is shown), so that ShowAgain can bring it back.
    void Clear();
    // Shows the picture that last gave way to the palette again, zoomed and panned as it was
    // left and mirrored as the view is now; false when none is kept.
    bool ShowAgain();
    bool Showing() const { return zoom_.has_value(); }
    // Which picture the view holds, shown or kept for ShowAgain: a new number with each Show,
    // so that pixels read for a picture later are given to the view only while it holds it.
    std::uint64_t PictureNumber() const { return pictureNumber_; }

    // The view pixels the picture covers in the bitmap (the rest is the white margin).
    QRect Covered() const;
    // The finest pixels of the picture held whole (a large JPEG's full-size pixels are read in
    // tiles beside them).
    const QImage& Pixels() const { return levels_.front(); }
    // The size of the finest pixels there are, whose grid PixelAt, ToFull and FromFull use:
    // the picture's own size where there are full-size tiles, else that of Pixels().
    QSize FinestSize() const;
    // The pixel of the finest pixels under view pixel (x, y); none outside the picture.
    std::optional<QPoint> PixelAt(int x, int y) const;
    // The view pixels of a side × side sample at finest pixel `pixel`: the square of view
    // pixels about the one that shows the pixel's centre, as far as it lies on the picture in
    // view; none when none of it does.
    std::optional<QRect> SampleInView(QPoint pixel, int side) const;
    // The colour that a side × side sample at view pixel (x, y) reads: the average, in linear
    // light, of what the square of view pixels about the one that shows the centre of
    // PixelAt(x, y) shows of the picture (workspace::ViewAverage over the finest pixels): in a
    // reduced view each view pixel the area of the picture under it, enlarged the picture
    // pixel under its centre; from the full-size tiles where there are (until they are
    // decoded, from the whole levels: onViewChanged tells when to read it again). None outside
    // the picture.
    std::optional<TColor> SampleAt(int x, int y, int side) const;
    // A finest pixel in the picture's own pixels and back, so that a spot outlives a finer
    // decode.
    QPointF ToFull(QPoint pixel) const;
    QPoint FromFull(QPointF point) const;

    // Greys of the colours' lightness in place of the colours, shown only.
    void SetValueView(bool on);
    // The greys of the colours' value groups between `thresholds` (workspace::ToValueGroups)
    // in place of the colours, or of their lightness, shown only; none: as before.
    void SetValueGroups(std::optional<std::vector<double>> thresholds);
    // The picture flipped left to right, for a fresh look at a composition: drawn, sampled and
    // zoomed as shown, each spot (PixelAt, ToFull) in the mirrored picture; the part in view
    // stays in view, mirrored. Kept for the pictures shown after.
    void SetMirrored(bool on);
    bool Mirrored() const { return mirrored_; }
    // The view as the bitmap shows it, but in the picture's colours also in the value view.
    QImage ColourView() const;

    // The zoom: view pixels a picture pixel (of the picture's own size), and its changes.
    double Scale() const { return zoom_ ? zoom_->Scale() : 1.0; }
    bool Fitted() const { return !zoom_ || zoom_->Fitted(); }
    // A zoom about view point `at`. As a `draft`, as the wheel, the keys and a pinch zoom, a
    // reduced view is drawn at once from the nearest pixels of the coarsest level at least as
    // dense as the view, and whole (the area filter, the full-size tiles) once the zoom has
    // rested for kZoomRestMilliseconds; else whole at once.
    void ZoomAbout(double scale, QPointF at, bool draft = false);
    void StepAbout(int steps, QPointF at, bool draft = false);
    // The bitmap shows a draft, to be drawn whole once the zoom rests.
    bool Drafted() const { return drawn_ && drawn_->draft; }
    static constexpr int kZoomRestMilliseconds = 120;
    void Pan(QPointF by);
    // Pans as little as brings picture point `point` (own pixels) into view.
    void Reveal(QPointF point);
    void Fit();
    // The control panel's frame where it stands over the view, in view pixels (empty: nowhere):
    // a fitted picture shows whole beside it, zoom and pan still reach the whole view.
    void SetHidden(QRect hidden);
    // The picture's own size.
    QSize Full() const { return full_; }
    // The picture point (own pixels) at view point `at`, and the view point of picture point
    // `point`.
    QPointF PictureAt(QPointF at) const;
    QPointF ViewAt(QPointF point) const;

    // Called after every change of what is in view (zoom, pan, resize, new pixels).
    std::function<void()> onViewChanged;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The visible area's size: the bitmap takes all of it, so no scroll bar shows.
    QSize ViewSize() const;
    // Draws the part of the picture in view into the bitmap, as a draft or whole.
    void Render(bool draft = false);
    // Whether a draft of the view at its zoom now differs from the view drawn whole: reduced
    // from the area filter or the full-size tiles (enlarged, both are the nearest pixels).
    bool DraftDiffers() const;
    // Draws view pixels `part` of the bitmap as a draft: each the pixel under its centre of
    // the coarsest level at least as dense as the view (each level pixel already an average in
    // linear light), white beside the picture.
    void DrawDraft(QImage& bitmap, const QRect& part) const;
    // Draws view pixels `target` of the bitmap (all on the picture), each the pixel of `image`
    // under its centre: `image` holds pixels from `origin` on of a grid `factor` of them a
    // picture pixel.
    void DrawNearest(const QImage& image, double factor, QPoint origin, QImage& bitmap,
                     const QRect& target) const;
    // Draws view pixels `part` of the picture in view, in its colours, into `bitmap` (of the
    // view's size), white beside the picture: from the full-size tiles where the zoom needs
    // them and they are there, else from the whole levels (those view pixels are then noted
    // in `waiting`, to be drawn again when the tiles arrive).
    void DrawColours(QImage& bitmap, const QRect& part, QRegion* waiting = nullptr) const;
    // The same from the whole levels only.
    void DrawWhole(QImage& bitmap, const QRect& part) const;
    // Draws the parts of the bitmap, in colours or greys as the view shows them, as a draft or
    // whole.
    void DrawParts(const QRegion& parts, bool draft = false);
    // Whether the zoom is drawn from the full-size tiles: the whole levels are not dense
    // enough there, and the tiles in view fit the cache with room to spare.
    bool UseTiles() const;
    // The full-size pixels `region` (in the picture as shown, so mirrored when it is), from the
    // tiles; null when they are not all decoded yet, unless `now`, which decodes them.
    QImage FullPixels(const QRect& region, bool now) const;
    // Picture pixels `region` as shown to the same pixels of the picture as it is, not mirrored.
    QRect Unmirrored(const QRect& region) const;
    // The picture pixels under view pixels `cell` (as shown), as far as they lie on it.
    QRect PictureUnder(const QRect& cell) const;
    // Draws again what was drawn before its tiles arrived.
    void Refine();
    // How far, in whole view pixels, a pan has moved the picture since the bitmap was drawn;
    // none when anything else changed.
    std::optional<QPoint> ShiftSinceDrawn() const;
    // Reduces picture level `level` (`factor` of its pixels a picture pixel) into view pixels
    // `target` of `bitmap`, in bands of rows at once.
    void ReduceInBands(const QImage& level, double factor, QImage& bitmap,
                       const QRect& target) const;
    // The factor from the picture's own pixels to those of level `level`.
    double LevelFactor(std::size_t level) const;
    // That of the finest pixels: 1 with full-size tiles, else LevelFactor(0).
    double FinestFactor() const;
    // The view pixel that shows the centre of finest pixel `pixel`, and the square of
    // view pixels a side × side sample there takes.
    QPoint ViewPixelOf(QPoint pixel) const;
    QRect SampleSquare(QPoint pixel, int side) const;
    // Where `+` and `-` zoom about: the keyboard cursor, which is where the pointer or the
    // arrow keys last read the picture.
    QPointF KeyboardCursor() const;
    bool HandleKey(int key);

    TImage* image_;
    QScrollArea* area_;
    // The picture's pixels, finest first, each level half the size of the one before, so
    // that a reduced view is drawn from pixels at most twice as dense as the screen's.
    std::vector<QImage> levels_;
    // The factor from the picture's own pixels to those of levels_.front().
    double frontFactor_ = 1.0;
    QSize full_;
    // The threads that decode full-size tiles, apart from those that draw so that a draw never
    // waits behind a decode (before the tiles, so that the cache goes first and the decodes
    // still queued then find it gone).
    QThreadPool tilePool_;
    // A large JPEG's full-size pixels, and the view pixels drawn from the whole levels while
    // their tiles are decoded.
    std::unique_ptr<pictures::TileCache> tiles_;
    mutable QRegion waiting_;
    // A sample was read from the whole levels while its tiles are decoded.
    mutable bool sampleWaiting_ = false;
    // An arrival is posted and not yet taken; the wait before the refinement.
    std::atomic<bool> refining_ = false;
    QTimer refineTimer_;
    // Draws the view whole once a zoom drawn as drafts has rested.
    QTimer restTimer_;
    std::optional<workspace::ZoomView> zoom_;
    bool values_ = false;
    std::optional<std::vector<double>> groups_;
    bool mirrored_ = false;
    bool spaceHeld_ = false;
    // Where a drag that pans was last, while one goes on.
    std::optional<QPointF> panFrom_;
    // The zoom at which the bitmap was last drawn, and whether as a draft; none when it must
    // be drawn anew whole.
    struct Drawn {
        double scale;
        double left;
        double top;
        bool draft = false;
    };
    std::optional<Drawn> drawn_;
    // The threads that draw bands of a reduced view.
    mutable QThreadPool bands_;
    // The zoom of the picture that gave way to the palette, whose pixels levels_ still holds,
    // and whether they were mirrored then.
    std::optional<workspace::ZoomView> kept_;
    bool keptMirrored_ = false;
    std::uint64_t pictureNumber_ = 0;
    QRect hidden_;
};
