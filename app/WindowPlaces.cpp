#include "app/WindowPlaces.h"

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "platform/TForm.h"
#include "workspace/Placement.h"

#include <QApplication>
#include <QEvent>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace windowplaces {

namespace {

// The space between the control panel's frame and a window placed right of it.
constexpr int kGap = 8;
const char* const kPlaced = "tintavoPlaced";

workspace::Box ToBox(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

QRect AvailableArea(const QWidget& window) {
    const QScreen* screen = window.screen();
    return screen ? screen->availableGeometry() : QRect();
}

// The window manager's frame around a top-level window, as `shown` has it: a window not yet
// shown has none known, and gets the same.
QMargins FrameMargins(const QWidget& shown) {
    const QRect frame = shown.frameGeometry();
    const QRect client = shown.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

class Placer : public QObject {
public:
    Placer(QObject* parent, std::function<void(const QRect&)> panelMoved)
        : QObject(parent), main_(Form1), panel_(Form2), panelMoved_(std::move(panelMoved)) {
        // The panel's place beside the main window as the windows are laid out at start.
        offsetX_ = panel_->x() - (main_->x() + main_->width());
        offsetY_ = panel_->y() - main_->y();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            if (watched->isWidgetType()) {
                PlaceNew(*static_cast<QWidget*>(watched));
            }
            TellPanelPlace(watched);
            break;
        case QEvent::Resize: {
            // A change of size only: the window manager's framing at start and a move of the
            // main window leave the panel where it is.
            const auto* resize = static_cast<QResizeEvent*>(event);
            if (watched == main_ && resize->oldSize().isValid() &&
                resize->oldSize().width() != resize->size().width()) {
                KeepPanelBeside();
            }
            TellPanelPlace(watched);
            break;
        }
        case QEvent::Move:
        case QEvent::Hide:
            TellPanelPlace(watched);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A new window of the mode, shown for the first time: where it asked to be (right of the
    // panel when it did not ask), moved clear of the panel and onto the screen if need be. The
    // program's seven windows, dialogs (which stand over the window they belong to) and
    // popups are left where they are.
    void PlaceNew(QWidget& window) const {
        if (!window.isWindow() || window.windowType() != Qt::Window ||
            qobject_cast<TForm*>(&window) || window.property(kPlaced).toBool()) {
            return;
        }
        window.setProperty(kPlaced, true);
        const QRect area = AvailableArea(window);
        if (!main_ || !panel_ || !panel_->isVisible() || area.isEmpty()) {
            return;
        }
        const QMargins margins = NewFrameMargins();
        const QRect panel = panel_->frameGeometry();
        const QSize frameSize = window.size().grownBy(margins);
        const QPoint at = window.testAttribute(Qt::WA_Moved)
                              ? window.pos()
                              : QPoint(panel.right() + 1 + kGap, panel.top());
        const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
        const workspace::Box placed =
            workspace::PlaceClearOf(ToBox(QRect(at, frameSize)), ToBox(panel), ToBox(area),
                                    least.width() + margins.left() + margins.right(),
                                    least.height() + margins.top() + margins.bottom());
        window.setGeometry(QRect(placed.x, placed.y, placed.width, placed.height) - margins);
    }

    // The frame the window manager gives a new window, at most: each side the larger of the
    // main window's and the panel's. The main window's alone falls short once it is maximised
    // (Openbox takes its side borders off), and a window placed by it would reach a border's
    // width under the panel; a frame taken a little too large leaves a pixel's gap instead.
    QMargins NewFrameMargins() const {
        const QMargins main = FrameMargins(*main_);
        const QMargins panel = FrameMargins(*panel_);
        return {std::max(main.left(), panel.left()), std::max(main.top(), panel.top()),
                std::max(main.right(), panel.right()), std::max(main.bottom(), panel.bottom())};
    }

    // The panel beside the main window's right edge, as at start, kept on the screen.
    void KeepPanelBeside() const {
        if (!main_ || !panel_ || !main_->isVisible() || !panel_->isVisible()) {
            return;
        }
        const QRect area = AvailableArea(*main_);
        if (area.isEmpty()) {
            return;
        }
        const QRect panel = panel_->frameGeometry();
        const workspace::Box beside =
            workspace::PanelBeside(main_->x(), main_->y(), main_->width(), offsetX_, offsetY_,
                                   panel.width(), panel.height(), ToBox(area));
        if (QPoint(beside.x, beside.y) != panel_->pos()) {
            panel_->move(beside.x, beside.y);
        }
    }

    // A move, change of size, showing or hiding of the panel or the main window: the panel's
    // frame is told once the events of the moment are through (a resize of the main window
    // moves the panel after it, and the main window's layout follows).
    void TellPanelPlace(QObject* watched) {
        if (!panelMoved_ || (watched != main_ && watched != panel_) || telling_) {
            return;
        }
        telling_ = true;
        QTimer::singleShot(0, this, [this] {
            telling_ = false;
            if (panel_) {
                panelMoved_(panel_->isVisible() ? panel_->frameGeometry() : QRect());
            }
        });
    }

    // The windows may go one after the other as the program ends.
    QPointer<QWidget> main_;
    QPointer<QWidget> panel_;
    std::function<void(const QRect&)> panelMoved_;
    bool telling_ = false;
    int offsetX_ = 0;
    int offsetY_ = 0;
};

} // namespace

void Start(QObject* owner, std::function<void(const QRect& panel)> panelMoved) {
    auto* placer = new Placer(owner, std::move(panelMoved));
    // Every window's first showing is seen; the check of the event's type comes first.
    qApp->installEventFilter(placer);
}

} // namespace windowplaces
