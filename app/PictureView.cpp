#include "app/PictureView.h"

#include "app/SampleRing.h"
#include "platform/TImage.h"
#include "workspace/Reduce.h"
#include "workspace/Sample.h"
#include "workspace/Value.h"
#include "workspace/ValueGroups.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollArea>
#include <QThread>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <latch>

namespace {

// Levels are made down to this side; no window shows a picture smaller.
constexpr int kSmallestLevel = 128;
// One wheel notch (120 eighths of a degree) pans this many view pixels.
constexpr double kWheelPan = 60.0;
// A reduced view is drawn from the coarsest level with at least this many of its pixels a view
// pixel along each side (up to twice as many). The levels' own pixels lie on a grid of their
// own, which a view pixel's edges cut; from two or more a side, the part of the picture a
// level pixel there gives too much or too little weight stays small (on photos of fine
// detail, a mean of about one level against the full picture reduced exactly).
constexpr double kLeastDensity = 2.0;
// The view pixels drawn from full-size tiles are taken in cells of this side, each drawn from
// its tiles once they are all there.
constexpr int kCell = 128;
// Tiles that arrive within this time of the first are drawn together.
constexpr int kRefineMilliseconds = 15;

} // namespace

namespace {

workspace::ConstPixelView ViewOf(const QImage& image) {
    return {image.constBits(), image.width(), image.height(), image.bytesPerLine()};
}

palette::PixelView ViewOf(QImage& image, const QRect& part) {
    return {image.bits() + part.top() * image.bytesPerLine() + 3 * part.left(), part.width(),
            part.height(), image.bytesPerLine()};
}

} // namespace

std::vector<QImage> PictureView::Levels(QImage finest) {
    std::vector<QImage> levels;
    levels.push_back(std::move(finest).convertToFormat(QImage::Format_RGB888));
    while (levels.back().width() > kSmallestLevel && levels.back().height() > kSmallestLevel) {
        const QImage& last = levels.back();
        // Each pixel of the next level averages two by two of this one's in linear light.
        QImage half((last.width() + 1) / 2, (last.height() + 1) / 2, QImage::Format_RGB888);
        workspace::ReduceArea(ViewOf(last), 0, 0, 2, ViewOf(half, half.rect()));
        levels.push_back(std::move(half));
    }
    return levels;
}

PictureView::WholeLevels PictureView::ReduceWhole(const pictures::JpegTiles& tiles,
                                                  std::int64_t maxBytes) {
    // Halved as often as brings the finest level within the bound.
    const QSize stored = tiles.StoredSize();
    int halvings = 1;
    const auto bytes = [&stored](int step) {
        return std::int64_t{(stored.width() + step - 1) / step} *
               ((stored.height() + step - 1) / step) * 3;
    };
    while (halvings < 12 && bytes(1 << halvings) > maxBytes) {
        ++halvings;
    }
    const int step = 1 << halvings;
    // The blocks of `step` × `step` pixels lie on the upright picture's grid, from its top
    // left: along a stored axis that runs backwards upright, they start `step` beyond its
    // far end, so the first stored block may be cut short.
    const auto start = [step](int length, bool reversed) {
        return reversed && length % step != 0 ? length % step - step : 0;
    };
    const int left = start(stored.width(), tiles.StoredXReversed());
    const int top = start(stored.height(), tiles.StoredYReversed());
    QImage level((stored.width() - left + step - 1) / step,
                 (stored.height() - top + step - 1) / step, QImage::Format_RGB888);
    if (level.isNull()) {
        return {};
    }
    // Bands of whole blocks, the first as far as the second block row starts.
    const int blockRows = 16;
    const bool read = tiles.ReadStoredBands(
        step * blockRows, top + step * blockRows, [&](const QImage& band, int bandTop) {
            const int firstRow = (bandTop - top) / step;
            const int rows =
                std::min(level.height() - firstRow,
                         (bandTop + band.height() - top - firstRow * step + step - 1) / step);
            if (rows > 0) {
                workspace::ReduceArea(ViewOf(band), left, top + firstRow * step - bandTop, step,
                                      ViewOf(level, QRect(0, firstRow, level.width(), rows)));
            }
        });
    if (!read) {
        return {};
    }
    return {Levels(tiles.ToUpright(std::move(level))), 1.0 / step};
}

PictureView::PictureView(TImage* image, QScrollArea* area, QObject* parent)
    : QObject(parent), image_(image), area_(area) {
    // Up to five threads beside this one draw a reduced view, kept ready between draws.
    bands_.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 0, 5));
    bands_.setExpiryTimeout(-1);
    // Up to three decode tiles, so that a decode of the whole levels or a sample still finds
    // a core.
    tilePool_.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 3));
    refineTimer_.setSingleShot(true);
    refineTimer_.setInterval(kRefineMilliseconds);
    connect(&refineTimer_, &QTimer::timeout, this, &PictureView::Refine);
    restTimer_.setSingleShot(true);
    restTimer_.setInterval(kZoomRestMilliseconds);
    connect(&restTimer_, &QTimer::timeout, this, [this] {
        if (zoom_ && Drafted()) {
            Render();
        }
    });
    image_->installEventFilter(this);
    area_->installEventFilter(this);
}

void PictureView::Show(const QImage& pixels, QSize full) {
    ++pictureNumber_;
    kept_.reset();
    full_ = full.isValid() ? full : pixels.size();
    levels_ = Levels(mirrored_ ? pixels.mirrored(true, false) : pixels);
    frontFactor_ = double(levels_.front().width()) / full_.width();
    tiles_.reset();
    waiting_ = QRegion();
    const QSize view = ViewSize();
    zoom_.emplace(full_.width(), full_.height(), view.width(), view.height());
    zoom_->SetHidden({hidden_.x(), hidden_.y(), hidden_.width(), hidden_.height()});
    panFrom_.reset();
    drawn_.reset();
    Render();
}

void PictureView::AddPixels(std::vector<QImage> levels, double factor) {
    if ((!zoom_ && !kept_) || levels.empty()) {
        return;
    }
    if (factor <= 0.0) {
        factor = double(levels.front().width()) / full_.width();
    }
    if (factor <= frontFactor_) {
        return;
    }
    frontFactor_ = factor;
    // Kept for ShowAgain, the levels are as they were shown.
    if (zoom_ ? mirrored_ : keptMirrored_) {
        QImage finest = std::move(levels.front());
        levels.clear();
        finest.mirror(true, false);
        levels = Levels(std::move(finest));
    }
    levels_ = std::move(levels);
    drawn_.reset();
    if (zoom_) {
        Render();
    }
}

void PictureView::SetFullSize(std::shared_ptr<const pictures::TileSource> tiles) {
    if ((!zoom_ && !kept_) || !tiles || tiles->Size() != full_) {
        return;
    }
    tiles_ = std::make_unique<pictures::TileCache>(std::move(tiles), kTileBytes, &tilePool_);
    tiles_->SetArrived([this] {
        // On a decoding thread: the view's own is told once; the tiles that arrive within a
        // frame's time of the first are drawn together.
        if (!refining_.exchange(true)) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    refining_ = false;
                    if (!refineTimer_.isActive()) {
                        refineTimer_.start();
                    }
                },
                Qt::QueuedConnection);
        }
    });
    drawn_.reset();
    if (zoom_) {
        Render();
    }
}

void PictureView::Refine() {
    if (!zoom_) {
        return;
    }
    const bool sample = std::exchange(sampleWaiting_, false);
    // The cells whose tiles are all there now; the others wait on. A draft takes none: the
    // view is drawn whole, with the tiles there then, once the zoom rests.
    QRegion ready;
    if (tiles_ && !Drafted() && image_->Bitmap().size() == ViewSize()) {
        for (const QRect& part : waiting_) {
            for (int top = part.top(); top <= part.bottom(); top += kCell) {
                for (int left = part.left(); left <= part.right(); left += kCell) {
                    const QRect cell = QRect(left, top, kCell, kCell) & part;
                    const QRect under = PictureUnder(cell);
                    if (!under.isEmpty() && tiles_->Ready(Unmirrored(under))) {
                        ready += cell;
                    }
                }
            }
        }
    }
    if (!ready.isEmpty()) {
        waiting_ -= ready;
        DrawParts(ready);
        image_->PictureChanged();
    } else if (!sample) {
        return;
    }
    if (onViewChanged) {
        onViewChanged();
    }
}

void PictureView::Clear() {
    if (zoom_) {
        // The pixels stay as they are, kept with the zoom for ShowAgain.
        kept_ = std::move(zoom_);
        keptMirrored_ = mirrored_;
    }
    zoom_.reset();
    drawn_.reset();
    restTimer_.stop();
    panFrom_.reset();
}

bool PictureView::ShowAgain() {
    if (zoom_ || !kept_ || levels_.empty()) {
        return false;
    }
    zoom_ = std::move(kept_);
    kept_.reset();
    zoom_->SetHidden({hidden_.x(), hidden_.y(), hidden_.width(), hidden_.height()});
    drawn_.reset();
    // The pixels as they were shown, turned to the mirroring chosen since.
    const bool mirrored = mirrored_;
    mirrored_ = keptMirrored_;
    if (mirrored != mirrored_) {
        SetMirrored(mirrored);
    } else {
        Render();
    }
    return true;
}

QSize PictureView::ViewSize() const {
    return area_->maximumViewportSize().expandedTo(QSize(1, 1));
}

double PictureView::LevelFactor(std::size_t level) const {
    // Each level is exactly half the one before (its last pixel may reach past the picture).
    return std::ldexp(frontFactor_, -int(level));
}

double PictureView::FinestFactor() const {
    return tiles_ ? 1.0 : LevelFactor(0);
}

QSize PictureView::FinestSize() const {
    return tiles_ ? full_ : Pixels().size();
}

QRect PictureView::Covered() const {
    if (!zoom_) {
        return {};
    }
    // The view pixels whose centres lie on the picture, as the view draws them.
    return QRect(QPoint(zoom_->CoveredLeft(), zoom_->CoveredTop()),
                 QPoint(zoom_->CoveredRight() - 1, zoom_->CoveredBottom() - 1));
}

std::optional<QPoint> PictureView::PixelAt(int x, int y) const {
    if (!Covered().contains(x, y)) {
        return std::nullopt;
    }
    const QSize finest = FinestSize();
    const double factor = FinestFactor();
    const int px = int(std::floor(zoom_->PictureX(x + 0.5) * factor));
    const int py = int(std::floor(zoom_->PictureY(y + 0.5) * factor));
    return QPoint(std::clamp(px, 0, finest.width() - 1), std::clamp(py, 0, finest.height() - 1));
}

QPointF PictureView::ToFull(QPoint pixel) const {
    const double factor = FinestFactor();
    return {(pixel.x() + 0.5) / factor, (pixel.y() + 0.5) / factor};
}

QPoint PictureView::FromFull(QPointF point) const {
    const double factor = FinestFactor();
    const QSize finest = FinestSize();
    return {std::clamp(int(std::floor(point.x() * factor)), 0, finest.width() - 1),
            std::clamp(int(std::floor(point.y() * factor)), 0, finest.height() - 1)};
}

QPoint PictureView::ViewPixelOf(QPoint pixel) const {
    const QPointF at = ViewAt(ToFull(pixel));
    return {int(std::floor(at.x())), int(std::floor(at.y()))};
}

QRect PictureView::SampleSquare(QPoint pixel, int side) const {
    const int reach = std::max(side, 1) / 2;
    return {ViewPixelOf(pixel) - QPoint(reach, reach), QSize(2 * reach + 1, 2 * reach + 1)};
}

std::optional<QRect> PictureView::SampleInView(QPoint pixel, int side) const {
    if (!zoom_) {
        return std::nullopt;
    }
    const QRect marked = SampleSquare(pixel, side).intersected(Covered());
    if (marked.isEmpty()) {
        return std::nullopt;
    }
    return marked;
}

std::optional<TColor> PictureView::SampleAt(int x, int y, int side) const {
    const std::optional<QPoint> pixel = PixelAt(x, y);
    if (!pixel) {
        return std::nullopt;
    }
    // The square of view pixels about the one that shows the picture pixel's centre, in the
    // finest pixels' own units.
    const QRect square = SampleSquare(*pixel, side);
    if (tiles_) {
        // The full-size pixels under the square, as far as they lie on the picture.
        const double left = zoom_->PictureX(square.left());
        const double top = zoom_->PictureY(square.top());
        const double step = 1.0 / zoom_->Scale();
        const QPoint from(int(std::floor(left)), int(std::floor(top)));
        const QPoint to(int(std::ceil(left + step * square.width())) - 1,
                        int(std::ceil(top + step * square.height())) - 1);
        const QRect under = QRect(from, to) & QRect(QPoint(0, 0), full_);
        const QImage pixels = FullPixels(under, false);
        if (!pixels.isNull()) {
            return workspace::ViewAverage(
                ViewOf(pixels), {left - under.left(), top - under.top(), step, square.width()});
        }
        // Not decoded yet: asked for, and read from the whole levels until they arrive, when
        // the view tells of a change and the sample is read again (a decode here would hold
        // up the pointer for the rows above the tile).
        sampleWaiting_ = true;
    }
    const double factor = LevelFactor(0);
    return workspace::ViewAverage(ViewOf(Pixels()), {zoom_->PictureX(square.left()) * factor,
                                                     zoom_->PictureY(square.top()) * factor,
                                                     factor / zoom_->Scale(), square.width()});
}

void PictureView::SetValueView(bool on) {
    values_ = on;
    drawn_.reset();
    if (zoom_) {
        Render();
    }
}

void PictureView::SetValueGroups(std::optional<std::vector<double>> thresholds) {
    groups_ = std::move(thresholds);
    drawn_.reset();
    if (zoom_) {
        Render();
    }
}

void PictureView::SetMirrored(bool on) {
    if (on == mirrored_) {
        return;
    }
    mirrored_ = on;
    if (!zoom_) {
        return;
    }
    // The finest pixels flipped in place and the coarser levels made again from them, so that
    // each level's pixels keep their place in the picture.
    QImage finest = std::move(levels_.front());
    levels_.clear();
    finest.mirror(true, false);
    levels_ = Levels(std::move(finest));
    // What was in view of a zoomed picture stays in view, mirrored; a fitted one stays fitted.
    if (!zoom_->Fitted()) {
        const double shownWidth = ViewSize().width() / zoom_->Scale();
        zoom_->ScrollTo(full_.width() - zoom_->Left() - shownWidth, zoom_->Top());
    }
    drawn_.reset();
    Render();
}

void PictureView::ZoomAbout(double scale, QPointF at, bool draft) {
    if (zoom_) {
        zoom_->ZoomAbout(scale, at.x(), at.y());
        Render(draft);
    }
}

void PictureView::StepAbout(int steps, QPointF at, bool draft) {
    if (zoom_) {
        zoom_->StepAbout(steps, at.x(), at.y());
        Render(draft);
    }
}

void PictureView::Reveal(QPointF point) {
    if (!zoom_) {
        return;
    }
    // Just enough to bring the point within the covered part of the view, as a text cursor
    // scrolls its page.
    const QRectF inside = QRectF(Covered()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPointF at = ViewAt(point);
    const QPointF by(at.x() < inside.left()    ? inside.left() - at.x()
                     : at.x() > inside.right() ? inside.right() - at.x()
                                               : 0.0,
                     at.y() < inside.top()      ? inside.top() - at.y()
                     : at.y() > inside.bottom() ? inside.bottom() - at.y()
                                                : 0.0);
    if (!by.isNull()) {
        Pan(by);
    }
}

void PictureView::Pan(QPointF by) {
    if (zoom_) {
        zoom_->Pan(by.x(), by.y());
        // A pan while a zoom's draft shows goes on in drafts until the view rests.
        Render(Drafted());
    }
}

void PictureView::Fit() {
    if (zoom_) {
        zoom_->Fit();
        Render();
    }
}

void PictureView::SetHidden(QRect hidden) {
    if (hidden == hidden_) {
        return;
    }
    hidden_ = hidden;
    if (zoom_) {
        zoom_->SetHidden({hidden.x(), hidden.y(), hidden.width(), hidden.height()});
        Render();
    }
}

QPointF PictureView::PictureAt(QPointF at) const {
    return zoom_ ? QPointF(zoom_->PictureX(at.x()), zoom_->PictureY(at.y())) : at;
}

QPointF PictureView::ViewAt(QPointF point) const {
    return zoom_ ? QPointF(zoom_->ViewX(point.x()), zoom_->ViewY(point.y())) : point;
}

QImage PictureView::ColourView() const {
    if (!zoom_ || (!values_ && !groups_)) {
        return image_->Bitmap();
    }
    QImage colours(image_->Bitmap().size(), QImage::Format_RGB888);
    if (Drafted()) {
        DrawDraft(colours, colours.rect());
    } else {
        DrawColours(colours, colours.rect());
    }
    return colours;
}

void PictureView::Render(bool draft) {
    const QSize view = ViewSize();
    zoom_->Resize(view.width(), view.height());
    draft = draft && DraftDiffers();
    QImage& bitmap = image_->Bitmap();
    if (bitmap.size() != view || bitmap.format() != QImage::Format_RGB888) {
        bitmap = QImage(view, QImage::Format_RGB888);
        drawn_.reset();
    }
    // A pan by whole view pixels moves what is drawn: only what comes in is drawn anew.
    const QRect whole(QPoint(0, 0), view);
    QRegion parts(whole);
    // A draft is moved only into a draft, and a view drawn whole into one drawn whole.
    if (const std::optional<QPoint> shift =
            drawn_ && drawn_->draft == draft ? ShiftSinceDrawn() : std::nullopt) {
        workspace::ShiftPixels(ViewOf(bitmap, whole), shift->x(), shift->y());
        parts -= whole.translated(*shift);
        // What waits for its tiles moves with it.
        waiting_ = waiting_.translated(*shift) & whole;
    } else {
        waiting_ = QRegion();
    }
    waiting_ -= parts;
    drawn_ = Drawn{zoom_->Scale(), zoom_->Left(), zoom_->Top(), draft};
    if (tiles_) {
        // Tiles asked for before and out of view now are not decoded.
        tiles_->NextRound();
    }
    DrawParts(parts, draft);
    if (draft) {
        // Drawn whole once the zoom rests; the tiles in view meanwhile asked for, so that
        // those decoded by then are drawn at once.
        restTimer_.start();
        if (UseTiles()) {
            tiles_->Ready(Unmirrored(PictureUnder(Covered())));
        }
    } else {
        restTimer_.stop();
    }
    image_->PictureChanged();
    if (onViewChanged) {
        onViewChanged();
    }
}

void PictureView::DrawParts(const QRegion& parts, bool draft) {
    QImage& bitmap = image_->Bitmap();
    const QRect covered = Covered();
    for (const QRect& part : parts) {
        if (draft) {
            DrawDraft(bitmap, part);
        } else {
            DrawColours(bitmap, part, &waiting_);
        }
        const QRect greys = part & covered;
        if ((values_ || groups_) && !greys.isEmpty()) {
            const palette::PixelView pixels = ViewOf(bitmap, greys);
            const workspace::ConstPixelView colours{pixels.bits, pixels.width, pixels.height,
                                                    pixels.stride};
            if (groups_) {
                workspace::ToValueGroups(colours, *groups_, pixels);
            } else {
                workspace::ToValueGreys(colours, pixels);
            }
        }
    }
}

std::optional<QPoint> PictureView::ShiftSinceDrawn() const {
    if (!drawn_ || drawn_->scale != zoom_->Scale()) {
        return std::nullopt;
    }
    const double dx = (drawn_->left - zoom_->Left()) * zoom_->Scale();
    const double dy = (drawn_->top - zoom_->Top()) * zoom_->Scale();
    const QPoint shift(int(std::lround(dx)), int(std::lround(dy)));
    if (std::abs(dx - shift.x()) > 1e-6 || std::abs(dy - shift.y()) > 1e-6) {
        return std::nullopt;
    }
    return shift;
}

bool PictureView::DraftDiffers() const {
    const double scale = zoom_->Scale();
    return scale < 1.0 && (UseTiles() || scale < LevelFactor(0));
}

void PictureView::DrawDraft(QImage& bitmap, const QRect& part) const {
    for (int y = part.top(); y <= part.bottom(); ++y) {
        std::memset(bitmap.scanLine(y) + 3 * part.left(), 0xFF, 3 * std::size_t(part.width()));
    }
    const QRect target = Covered() & part;
    if (target.isEmpty()) {
        return;
    }
    const double scale = zoom_->Scale();
    std::size_t level = 0;
    while (level + 1 < levels_.size() && LevelFactor(level + 1) >= scale) {
        ++level;
    }
    DrawNearest(levels_[level], LevelFactor(level), QPoint(0, 0), bitmap, target);
}

void PictureView::DrawNearest(const QImage& image, double factor, QPoint origin, QImage& bitmap,
                              const QRect& target) const {
    std::vector<int> columns(std::size_t(target.width()));
    for (int x = target.left(); x <= target.right(); ++x) {
        columns[std::size_t(x - target.left())] =
            3 * std::clamp(int(std::floor(zoom_->PictureX(x + 0.5) * factor)) - origin.x(), 0,
                           image.width() - 1);
    }
    for (int y = target.top(); y <= target.bottom(); ++y) {
        const int py = std::clamp(int(std::floor(zoom_->PictureY(y + 0.5) * factor)) - origin.y(),
                                  0, image.height() - 1);
        const uchar* row = image.constScanLine(py);
        uchar* out = bitmap.scanLine(y) + 3 * target.left();
        for (const int px : columns) {
            std::memcpy(out, row + px, 3);
            out += 3;
        }
    }
}

bool PictureView::UseTiles() const {
    const double scale = zoom_->Scale();
    if (!tiles_ || LevelFactor(0) >= kLeastDensity * scale) {
        return false;
    }
    // The full-size pixels in view, with the tiles that reach beyond it.
    const QSize view = ViewSize();
    const auto across = [scale](int side, int full) {
        return std::min<std::int64_t>(full, std::int64_t(std::ceil(side / scale)) +
                                                2 * pictures::TileCache::kSide);
    };
    return across(view.width(), full_.width()) * across(view.height(), full_.height()) * 3 <=
           tiles_->MaxBytes() / 2;
}

QRect PictureView::PictureUnder(const QRect& cell) const {
    const QPoint from(int(std::floor(zoom_->PictureX(cell.left()))),
                      int(std::floor(zoom_->PictureY(cell.top()))));
    const QPoint to(int(std::ceil(zoom_->PictureX(cell.right() + 1))) - 1,
                    int(std::ceil(zoom_->PictureY(cell.bottom() + 1))) - 1);
    return QRect(from, to) & QRect(QPoint(0, 0), full_);
}

QRect PictureView::Unmirrored(const QRect& region) const {
    // The tiles hold the picture upright; mirrored, the view shows it flipped.
    return mirrored_ ? QRect(full_.width() - 1 - region.right(), region.top(), region.width(),
                             region.height())
                     : region;
}

QImage PictureView::FullPixels(const QRect& region, bool now) const {
    if (!tiles_) {
        return {};
    }
    const QRect stored = Unmirrored(region);
    QImage pixels = now ? tiles_->RegionNow(stored) : tiles_->Region(stored);
    if (mirrored_ && !pixels.isNull()) {
        pixels.mirror(true, false);
    }
    return pixels;
}

void PictureView::DrawColours(QImage& bitmap, const QRect& part, QRegion* waiting) const {
    for (int y = part.top(); y <= part.bottom(); ++y) {
        std::memset(bitmap.scanLine(y) + 3 * part.left(), 0xFF, 3 * std::size_t(part.width()));
    }
    const QRect target = Covered() & part;
    if (target.isEmpty()) {
        return;
    }
    if (!UseTiles()) {
        DrawWhole(bitmap, part);
        return;
    }
    // In cells, each from its full-size pixels once they are all decoded, else for now from
    // the whole levels (a run of such cells along a row at once).
    const double scale = zoom_->Scale();
    struct Ready {
        QRect cell;
        QRect under;
    };
    std::vector<Ready> ready;
    std::vector<QRect> missing;
    for (int top = target.top() / kCell * kCell; top <= target.bottom(); top += kCell) {
        for (int left = target.left() / kCell * kCell; left <= target.right(); left += kCell) {
            const QRect cell = QRect(left, top, kCell, kCell) & target;
            const QRect under = PictureUnder(cell);
            if (!under.isEmpty() && tiles_->Ready(Unmirrored(under))) {
                ready.push_back({cell, under});
            } else if (!missing.empty() && missing.back().top() == cell.top() &&
                       missing.back().right() + 1 == cell.left()) {
                missing.back() = missing.back().united(cell);
            } else {
                missing.push_back(cell);
            }
        }
    }
    if (ready.empty()) {
        // None there yet (the view has just moved to a part or a zoom not drawn before): the
        // whole levels in one draw, shared among the view's threads.
        missing = {target};
    }
    // A tile given up between the question and the drawing (the cache at its bound) leaves
    // its cells to the whole levels too.
    std::vector<char> lost(ready.size(), 0);
    if (scale >= 1.0) {
        // Enlarged: each view pixel the full-size pixel under its centre.
        for (std::size_t i = 0; i < ready.size(); ++i) {
            const QImage pixels = FullPixels(ready[i].under, false);
            if (pixels.isNull()) {
                lost[i] = 1;
                continue;
            }
            DrawNearest(pixels, 1.0, ready[i].under.topLeft(), bitmap, ready[i].cell);
        }
    } else if (!ready.empty()) {
        // Reduced: each view pixel the average of the full-size pixels under it, in linear
        // light, the cells (put together from their tiles) shared among the view's threads and
        // this one.
        std::atomic<std::size_t> next = 0;
        const auto reduce = [&] {
            for (std::size_t i = next++; i < ready.size(); i = next++) {
                const Ready& one = ready[i];
                const QImage pixels = FullPixels(one.under, false);
                if (pixels.isNull()) {
                    lost[i] = 1;
                    continue;
                }
                workspace::ReduceArea(ViewOf(pixels),
                                      zoom_->PictureX(one.cell.left()) - one.under.x(),
                                      zoom_->PictureY(one.cell.top()) - one.under.y(), 1.0 / scale,
                                      ViewOf(bitmap, one.cell));
            }
        };
        const int helpers = std::min<int>(bands_.maxThreadCount(), int(ready.size()) - 1);
        std::latch done(std::max(helpers, 0));
        for (int helper = 0; helper < helpers; ++helper) {
            bands_.start([&reduce, &done] {
                reduce();
                done.count_down();
            });
        }
        reduce();
        done.wait();
    }
    for (std::size_t i = 0; i < ready.size(); ++i) {
        if (lost[i]) {
            missing.push_back(ready[i].cell);
        }
    }
    for (const QRect& cell : missing) {
        DrawWhole(bitmap, cell);
        if (waiting) {
            *waiting += cell;
        }
    }
}

void PictureView::DrawWhole(QImage& bitmap, const QRect& part) const {
    const double scale = zoom_->Scale();
    if (scale >= LevelFactor(0)) {
        // Enlarged: the finest pixels as squares, each view pixel the one under its centre.
        QPainter painter(&bitmap);
        painter.setClipRect(part);
        painter.translate(-zoom_->Left() * scale, -zoom_->Top() * scale);
        painter.scale(scale / LevelFactor(0), scale / LevelFactor(0));
        painter.drawImage(0, 0, levels_.front());
        return;
    }
    // Reduced: each view pixel the average of the picture under it, in linear light, from the
    // coarsest level still at least as dense as the view (one to two of its pixels a view
    // pixel, so that the filter reads little).
    std::size_t level = 0;
    while (level + 1 < levels_.size() && LevelFactor(level + 1) >= kLeastDensity * scale) {
        ++level;
    }
    const QRect target = Covered() & part;
    if (!target.isEmpty()) {
        ReduceInBands(levels_[level], LevelFactor(level), bitmap, target);
    }
}

void PictureView::ReduceInBands(const QImage& level, double factor, QImage& bitmap,
                                const QRect& target) const {
    // Bands of rows, each worth more than handing it to a thread costs, on the view's threads
    // and this one.
    constexpr int kRowsABand = 64;
    const int bands = std::clamp(target.height() / kRowsABand, 1, bands_.maxThreadCount() + 1);
    const auto reduce = [&](int band) {
        const int top = target.top() + band * target.height() / bands;
        const int bottom = target.top() + (band + 1) * target.height() / bands;
        const QRect rows(target.left(), top, target.width(), bottom - top);
        workspace::ReduceArea(ViewOf(level), zoom_->PictureX(rows.left()) * factor,
                              zoom_->PictureY(rows.top()) * factor, factor / zoom_->Scale(),
                              ViewOf(bitmap, rows));
    };
    std::latch done(bands - 1);
    for (int band = 1; band < bands; ++band) {
        bands_.start([&reduce, &done, band] {
            reduce(band);
            done.count_down();
        });
    }
    reduce(0);
    done.wait();
}

QPointF PictureView::KeyboardCursor() const {
    // The ring marks the sample the pointer or the keyboard cursor reads; without one, the
    // keyboard cursor starts in the middle of the picture in view.
    const auto* ring = image_->findChild<SampleRing*>(QString(), Qt::FindDirectChildrenOnly);
    if (ring && ring->Hover()) {
        return QRectF(*ring->Hover()).center();
    }
    return QRectF(Covered()).center();
}

bool PictureView::HandleKey(int key) {
    switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        StepAbout(1, KeyboardCursor(), true);
        return true;
    case Qt::Key_Minus:
        StepAbout(-1, KeyboardCursor(), true);
        return true;
    case Qt::Key_0:
        Fit();
        return true;
    default:
        return false;
    }
}

bool PictureView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_) {
        if (event->type() == QEvent::Resize && zoom_) {
            Render();
        }
        return QObject::eventFilter(watched, event);
    }
    if (!zoom_) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint angle = wheel->angleDelta();
        if (wheel->modifiers().testFlag(Qt::ControlModifier)) {
            // A notch is one step; a touchpad's smaller deltas zoom by as much less.
            const double steps = angle.y() / 120.0;
            ZoomAbout(Scale() * std::pow(workspace::ZoomView::kStep, steps), wheel->position(),
                      true);
        } else if (!wheel->pixelDelta().isNull()) {
            Pan(wheel->pixelDelta());
        } else {
            const QPointF by = wheel->modifiers().testFlag(Qt::ShiftModifier)
                                   ? QPointF(angle.y(), angle.x())
                                   : QPointF(angle.x(), angle.y());
            Pan(by * (kWheelPan / 120.0));
        }
        return true;
    }
    case QEvent::NativeGesture: {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            ZoomAbout(Scale() * (1.0 + gesture->value()), gesture->position(), true);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::MiddleButton ||
            (press->button() == Qt::LeftButton && spaceHeld_)) {
            panFrom_ = press->position();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        if (panFrom_) {
            const QPointF by = move->position() - *panFrom_;
            panFrom_ = move->position();
            Pan(by);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    case QEvent::MouseButtonRelease:
        // The end of a drag that panned picks nothing.
        if (panFrom_) {
            panFrom_.reset();
            return true;
        }
        return QObject::eventFilter(watched, event);
    case QEvent::MouseButtonDblClick:
        Fit();
        return QObject::eventFilter(watched, event);
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space) {
            spaceHeld_ = true;
            return true;
        }
        return HandleKey(key->key()) || QObject::eventFilter(watched, event);
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && !key->isAutoRepeat()) {
            spaceHeld_ = false;
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    case QEvent::FocusOut:
        spaceHeld_ = false;
        return QObject::eventFilter(watched, event);
    default:
        return QObject::eventFilter(watched, event);
    }
}
