/*
 * An image control that fills its parent, cuts the parent's outline to a stored region and lets
 * the left button move the window. DefineProperties ties the region to one binary property:
 * reading ends in ReadRegionStream, which fills mask_ and masks the parent, and writing takes the
 * region back from mask_. PlaceOnParent runs at construction and at each change of parent; it also
 * moves the event filter through which Realign follows the parent's size. A picture change drops
 * the region, so the picture has to be set before the region is read.
 */
#include "splash/ShapedForm.h"

#include "outline/LittleEndian.h"
#include "platform/TForm.h"
#include "splash/RegionConversion.h"

#include <QEvent>
#include <QFile>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>

namespace {

// Reading and writing share this name, so changing it would cut the control off from data already
// stored under it.
constexpr char kMaskProperty[] = "Mask2";

// Takes the form's border away; a designed form keeps its frame on the screen.
void MakeBorderless(TForm& form, bool designing) {
    if (form.BorderStyle() == QLatin1String("bsNone")) {
        return;
    }
    form.setBorderStyle(QStringLiteral("bsNone"));
    // The style is recorded in both cases, but applied to the window only outside the designer.
    if (!designing) {
        form.ApplyBorderStyle();
    }
}

} // namespace

TShapedForm::TShapedForm(QWidget* parent) : TImage(parent), mask_(new TRegionType) {
    mask_->OwnerControl = this;
    // The window's outline shows the parent's background; the control never erases its own.
    setAttribute(Qt::WA_NoSystemBackground);
    // Qt sets the parent inside the base constructor, where this class's placement cannot
    // run yet; a definition's control is placed before its properties are read.
    if (parent) {
        PlaceOnParent();
    }
}

TShapedForm::~TShapedForm() = default;

void TShapedForm::SetMask(std::unique_ptr<TRegionType> holder) {
    // A null holder is ignored, which keeps mask_ non-null; the other methods use it without a
    // test.
    if (!holder) {
        return;
    }
    holder->OwnerControl = this;
    mask_ = std::move(holder);
}

QString TShapedForm::Align() const {
    return alignClient_ ? QStringLiteral("alClient") : QStringLiteral("alNone");
}

void TShapedForm::setAlign(const QString& align) {
    // Any other value turns the fitting off and reads back as "alNone".
    alignClient_ = align == QLatin1String("alClient");
    Realign();
}

// The requested value is ignored: ChangeTop(50) still puts the control at y 0 and keeps its x.
// ChangeLeft does the same for x.
void TShapedForm::ChangeTop(int value) {
    Q_UNUSED(value);
    move(x(), 0);
}

void TShapedForm::ChangeLeft(int value) {
    Q_UNUSED(value);
    move(0, y());
}

void TShapedForm::ChangeWidth(int value) {
    resize(value, height());
    // While the control is aligned to a parent, this at once replaces the requested width with the
    // parent's; the value lasts only without alignment or parent.
    Realign();
}

void TShapedForm::ChangeHeight(int value) {
    resize(width(), value);
    Realign();
}

void TShapedForm::DefineProperties(stored::Filer& filer) {
    filer.DefineBinaryProperty(
        kMaskProperty, [this](std::span<const std::uint8_t> bytes) { ReadRegionStream(bytes); },
        [this] { return WriteRegionStream(); }, true);
}

void TShapedForm::ReadRegionStream(std::span<const std::uint8_t> payload) {
    // Cleared first, so a payload too short for a length field leaves nothing of an earlier one.
    regionByteCount_ = 0;
    regionBytes_.clear();
    if (payload.size() >= regiondata::kLengthSize) {
        regionByteCount_ = littleendian::ReadI32(payload, 0);
        // Only bytes that are present are kept, whatever the length field claims.
        const std::size_t present = payload.size() - regiondata::kLengthSize;
        // A claim of 100 with 40 bytes present keeps 40, and a claim of -1 keeps none. The
        // negative is raised to 0 before the cast, which would otherwise make it a huge number and
        // keep everything.
        const std::size_t kept = std::min(
            present, static_cast<std::size_t>(std::max<std::int32_t>(regionByteCount_, 0)));
        regionBytes_.assign(payload.begin() + regiondata::kLengthSize,
                            payload.begin() +
                                static_cast<std::ptrdiff_t>(regiondata::kLengthSize + kept));
    }
    // Parsed from the whole payload, not from the bytes kept above. When no region results, the
    // former one is gone, but the parent's mask stays as it was.
    mask_->RegionHandle = regiondata::ReadPayload(payload);
    if (designing_ || !mask_->RegionHandle) {
        return;
    }
    // Qt cannot give a window an empty outline (an empty mask means none): not applied.
    // Without a parent there is no window to apply it to; the component keeps the region.
    QWidget* parent = parentWidget();
    if (parent && !mask_->RegionHandle->rects.empty()) {
        parent->setMask(splash::ToQRegion(*mask_->RegionHandle));
    }
}

std::vector<std::uint8_t> TShapedForm::WriteRegionStream() const {
    return regiondata::WritePayload(mask_->RegionHandle);
}

void TShapedForm::ReadDefinedProperties(const QString& resource) {
    definedProperties_ = resource;
    QFile file(resource);
    // A file that cannot be opened or parsed leaves the present region alone, though the resource
    // name is already recorded.
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray framed = file.readAll();
    auto properties =
        stored::ReadBinaryProperties({reinterpret_cast<const std::uint8_t*>(framed.constData()),
                                      static_cast<std::size_t>(framed.size())});
    if (!properties) {
        return;
    }
    stored::PropertyReader reader(std::move(*properties));
    DefineProperties(reader);
}

std::vector<std::uint8_t> TShapedForm::WriteDefinedProperties() {
    stored::PropertyWriter writer;
    DefineProperties(writer);
    return writer.Framed();
}

// Replaces the base reaction without calling it, so nothing is resized or repainted here.
// setAutoSize also arrives here and drops the region too; the mask already on the parent stays.
void TShapedForm::HandlePictureChange(const QRect& changed) {
    Q_UNUSED(changed);
    mask_->RegionHandle.reset();
}

void TShapedForm::PlaceOnParent() {
    WatchParent();
    if (auto* form = qobject_cast<TForm*>(parentWidget())) {
        MakeBorderless(*form, designing_);
    }
    ChangeTop(0);
    ChangeLeft(0);
    Realign();
}

bool TShapedForm::MoveParentWindow() {
    QWidget* parent = parentWidget();
    if (!parent) {
        return false;
    }
    // The parent may itself lie inside a window, so its top-level window is moved. The result is
    // false if that has no native window yet or the system does not start the move.
    QWindow* window = parent->window()->windowHandle();
    return window && window->startSystemMove();
}

bool TShapedForm::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) {
        PlaceOnParent();
    }
    return TImage::event(event);
}

bool TShapedForm::eventFilter(QObject* watched, QEvent* event) {
    // The parent already has its new size when this event arrives, so Realign can read it. The
    // event is then passed on, not consumed.
    if (watched == watchedParent_ && event->type() == QEvent::Resize) {
        Realign();
    }
    return TImage::eventFilter(watched, event);
}

void TShapedForm::mousePressEvent(QMouseEvent* event) {
    MouseDown(event->button());
    // Taken here: no press reaches the parent, whatever the button.
    event->accept();
}

// Qt delivers the second press of a double click as this event instead of a press, so it must
// start a move as well.
void TShapedForm::mouseDoubleClickEvent(QMouseEvent* event) {
    MouseDown(event->button());
    event->accept();
}

void TShapedForm::MouseDown(Qt::MouseButton button) {
    if (button != Qt::LeftButton || !draggable_) {
        return;
    }
    MoveParentWindow();
}

void TShapedForm::WatchParent() {
    QWidget* parent = parentWidget();
    if (watchedParent_ == parent) {
        return;
    }
    // Without this, resizing the former parent would still send its events through this control's
    // filter.
    if (watchedParent_) {
        watchedParent_->removeEventFilter(this);
    }
    watchedParent_ = parent;
    if (parent) {
        parent->installEventFilter(this);
    }
}

void TShapedForm::Realign() {
    QWidget* parent = parentWidget();
    if (alignClient_ && parent) {
        setGeometry(parent->rect());
    }
}
