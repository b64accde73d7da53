#include "app/ExtendedMode.h"

#include "app/PaintsWindow.h"
#include "app/PhotoTools.h"
#include "app/PictureView.h"
#include "app/SampleRing.h"
#include "app/Settings.h"
#include "app/SheetMarks.h"
#include "app/SheetWindow.h"
#include "app/Tubes.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/WindowPlaces.h"
#include "mixing/Mixing.h"
#include "mixing/Recipe.h"
#include "paints/Sets.h"
#include "pictures/FileTiles.h"
#include "pictures/Picture.h"
#include "windows/StoredText.h"
#include "windows/Unit4.h"
#include "windows/Unit5.h"
#include "workspace/NameLine.h"
#include "workspace/Sample.h"
#include "workspace/Value.h"

#include <QAbstractSlider>
#include <QActionGroup>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace extended {

namespace {

const QString kOpenPictureTitle = QStringLiteral("Open Picture");
const QString kPaintsTitle = QStringLiteral("Paints");
const QString kFoldersTitle = QStringLiteral("Tintavo");

bool CursorKey(const QKeyEvent& key);
bool FromControlPanel(QObject* receiver);
bool ForwardToPicture(const QWidget& from, const QKeyEvent& key);

// Whether the pointer is over `widget`'s area now, wherever the events have got to.
bool PointerOver(const QWidget& widget) {
    return widget.rect().contains(widget.mapFromGlobal(QCursor::pos()));
}

// The extended mode's own state: the drop and paste handling of the main window and the
// control panel. It lives on the main window, so the mode ends with the windows.
class Mode : public QObject {
public:
    explicit Mode(QObject* parent) : QObject(parent) {}

    // The main window and its picture, whose drops, keys and leaving are watched.
    QWidget* mainWindow = nullptr;
    QWidget* picture = nullptr;
    // The picture in the main window, zoomed and panned, while one is shown.
    PictureView* view = nullptr;

    // A label or box of the "MIX" box as the control panel showed it at start.
    struct StartLabel {
        TLabel* label;
        bool visible;
        QString caption;
        std::optional<TColor> color;
    };
    std::vector<StartLabel> startLabels;
    TColor startMixColor;
    // The "CURRENT COLOR" box as it is at start, before the pointer has read a colour.
    TColor startCurrentColor;
    TColor startCurrentFontColor;

    // The colour whose mix the "MIX" box shows, if any.
    std::optional<TColor> picked;

    // The side of the square of picture pixels a hover or a pick averages, for the run.
    int sampleSide = 1;
    SampleRing* ring = nullptr;
    // The samples at the pointer and on the picked spot, in the picture's own pixels, so
    // that the ring follows them through zoom, pan and a finer decode.
    std::optional<QPointF> hoverSpot;
    std::optional<QPointF> pickedSpot;
    // Where the pick now being shown was made on the picture, in its own pixels as the file has
    // them (not mirrored), for the sheet; none for a pick elsewhere.
    std::optional<QPoint> pickInPicture;
    // Where the keyboard cursor (or the pointer) last read the palette, in bitmap pixels.
    std::optional<QPoint> paletteSpot;
    bool valueView = false;

    // The line at the foot of the main window under the picture: its name and size.
    QLabel* nameLine = nullptr;
    QString nameText;
    // The control panel's frame on the screen (empty while hidden): it stays on top, so the
    // fitted picture and the name keep clear of it.
    QRect panelOnScreen;
    // The picture shown, or the one that gave way to the palette last (the view keeps its
    // pixels and zoom): what the name line calls it, and its file's name (empty for one
    // pasted or dropped as data).
    struct Named {
        QString title;
        QString fileName;
    };
    std::optional<Named> shown;
    std::optional<Named> kept;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == nameLine && event->type() == QEvent::Resize) {
            ElideNameLine();
            return QObject::eventFilter(watched, event);
        }
        // The control panel's controls are watched for the picture's keys only.
        if (event->type() == QEvent::KeyPress && FromControlPanel(watched) &&
            ForwardToPicture(*static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event))) {
            return true;
        }
        if (watched != mainWindow && watched != picture) {
            return QObject::eventFilter(watched, event);
        }
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Accepted on entering and on every move over the window, so that the drop
            // stays offered wherever the pointer is.
            auto* move = static_cast<QDragMoveEvent*>(event);
            if (move->mimeData()->hasUrls() || move->mimeData()->hasImage()) {
                move->acceptProposedAction();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            drop->acceptProposedAction();
            // The message box of a failure must not show while the drag source still
            // waits for the drop to end.
            auto data = std::make_shared<QMimeData>();
            for (const QString& format : drop->mimeData()->formats()) {
                data->setData(format, drop->mimeData()->data(format));
            }
            QTimer::singleShot(0, this, [data] { OpenPictureData(*data, Source::Dropped); });
            return true;
        }
        case QEvent::KeyPress:
            if (ring && watched == ring->parentWidget() &&
                CursorKey(*static_cast<QKeyEvent*>(event))) {
                return true;
            }
            return QObject::eventFilter(watched, event);
        case QEvent::Leave:
            // A menu closing or a grab can bring a leave while the pointer stays over the
            // picture: the spot it reads is kept then, so that the keyboard cursor starts there.
            if (ring && watched == ring->parentWidget() && !PointerOver(*ring->parentWidget())) {
                hoverSpot.reset();
                ring->SetHover(std::nullopt);
            }
            return QObject::eventFilter(watched, event);
        default:
            return QObject::eventFilter(watched, event);
        }
    }

public:
    // The name line's text, cut in the middle where the window is too narrow for it all; in
    // the wider part of the line beside the control panel where the panel stands over it.
    void ElideNameLine() {
        int from = 0;
        int to = nameLine->contentsRect().width();
        const QRect panel(nameLine->mapFromGlobal(panelOnScreen.topLeft()), panelOnScreen.size());
        if (panel.intersects(nameLine->rect())) {
            if (panel.left() >= to - panel.right() - 1) {
                to = panel.left();
            } else {
                from = panel.right() + 1;
            }
        }
        nameLine->setIndent(from);
        const int room = std::max(0, to - from - 2 * nameLine->margin());
        nameLine->setText(nameLine->fontMetrics().elidedText(nameText, Qt::ElideMiddle, room));
    }
};

QPointer<Mode> mode;

// Shows or hides the name line; the view's area gives up its height to the line, so that the
// line never covers the picture, at once (the view takes the new size before it draws).
void NameLineShown(bool on) {
    if (mode->nameLine->isHidden() == on) {
        mode->nameLine->setVisible(on);
        Form1->clientArea->activate();
    }
}

// The name line tells the picture shown: "EveningGlow.jpg · 6000 × 4000".
void NameLineTells(const QString& title) {
    const QSize size = mode->view->Full();
    mode->nameText = QString::fromStdString(
        workspace::NameLine(title.toStdString(), size.width(), size.height()));
    mode->nameLine->setAccessibleName(mode->nameText);
    mode->nameLine->setToolTip(mode->nameText);
    mode->ElideNameLine();
    // The view's area was made lower while the palette's larger bitmap was in it, which showed
    // its scroll bars; the picture now fits, and the area hides them at once rather than on
    // its queued call.
    QCoreApplication::sendPostedEvents(Form1->autoScroll, QEvent::MetaCall);
}

bool PictureShown() {
    return mode && mode->view->Showing();
}

// The sample's average at bitmap pixel (x, y): over the picture's own pixels while a picture
// shows, the pixel itself on the palette.
std::optional<TColor> SampleAt(const QImage& bitmap, int x, int y) {
    if (!PictureShown()) {
        return workspace::SampleAverage(
            {bitmap.constBits(), bitmap.width(), bitmap.height(), bitmap.bytesPerLine()}, x, y, 1);
    }
    // On a picture, the sample is what the view shows: side × side view pixels, each the area
    // of the picture under it.
    return mode->view->SampleAt(x, y, mode->sampleSide);
}

// The ring where the samples at the pointer and on the picked spot are in view now.
void UpdateRing() {
    const auto inView = [](const std::optional<QPointF>& spot) -> std::optional<QRect> {
        if (!spot || !PictureShown()) {
            return std::nullopt;
        }
        return mode->view->SampleInView(mode->view->FromFull(*spot), mode->sampleSide);
    };
    mode->ring->SetHover(inView(mode->hoverSpot));
    mode->ring->SetPicked(inView(mode->pickedSpot));
}

// After a zoom or a pan the pointer is over another part of the picture: the readout and its
// ring follow it without waiting for the pointer to move, if it was reading the picture.
void ViewChanged() {
    phototools::ViewChanged();
    TImage* image = Form1->Image1;
    if (mode->hoverSpot && image->underMouse()) {
        const QPoint at = image->mapFromGlobal(QCursor::pos());
        if (image->rect().contains(at)) {
            Form1->Image1MouseMove(QGuiApplication::keyboardModifiers(), at.x(), at.y());
            return;
        }
    }
    UpdateRing();
}

// A large picture is shown from a reduced decode at once. A JPEG's full-size pixels are then
// read in tiles as the zoom needs them, and its whole reduced levels are made on another
// thread in one pass. A large PNG or TIFF is decoded once more there, into a temporary file
// of full-size tiles that the view then reads as it does a JPEG's (where the file cannot be
// written, the view stays on the reduced picture), from its bytes or from its `file` (one
// opened from a file is read from there, not held in memory); another picture is read at
// full size there. Either takes over the view when it is ready, if the view still holds the
// picture (shown, or kept while the palette shows, so that going back finds it).
// A PNG or TIFF photo opens reduced to what a large JPEG's finest whole level takes, so that
// either holds the same while zoomed.
static_assert(pictures::kRowReducedBytes == PictureView::kWholeLevelBytes);
void ReadFullSizeLater(QByteArray encoded, std::shared_ptr<QIODevice> file) {
    const std::uint64_t number = mode->view->PictureNumber();
    QPointer<Mode> target = mode;
    std::shared_ptr<const pictures::JpegTiles> tiles = pictures::JpegTiles::Open(encoded);
    if (tiles) {
        mode->view->SetFullSize(tiles);
        encoded.clear();
    }
    QThreadPool::globalInstance()->start(
        [encoded = std::move(encoded), file = std::move(file), tiles, number, target] {
            // The levels too are made here, so that the view takes them over without a pause.
            PictureView::WholeLevels whole;
            std::shared_ptr<const pictures::TileSource> fileTiles;
            if (tiles) {
                whole = PictureView::ReduceWhole(*tiles, PictureView::kWholeLevelBytes);
            } else if ((fileTiles = file ? pictures::FileTiles::Write(*file)
                                         : pictures::FileTiles::Write(encoded))) {
                // The reduced picture shown already is the whole levels' finest.
            } else if (QImage full = pictures::ReadFullSize(encoded); !full.isNull()) {
                whole = {PictureView::Levels(std::move(full)), 0.0};
            }
            if (whole.levels.empty() && !fileTiles) {
                return;
            }
            QMetaObject::invokeMethod(
                qApp,
                [whole = std::move(whole), fileTiles, number, target]() mutable {
                    if (target && target->view->PictureNumber() == number) {
                        if (fileTiles) {
                            target->view->SetFullSize(fileTiles);
                        }
                        if (!whole.levels.empty()) {
                            target->view->AddPixels(std::move(whole.levels), whole.factor);
                        }
                    }
                },
                Qt::QueuedConnection);
        });
}

// Tells assistive technology what the keyboard cursor reads or what was picked: the picture's
// accessible name changes, which a screen reader announces for the control with the focus.
void Announce(const QString& text) {
    Form1->Image1->setAccessibleName(text);
}

QString ColourText(TColor colour) {
    return QString::fromStdString(mixing::RgbText(colour) + ", " + mixing::HexText(colour));
}

// The view pixel the keyboard cursor is on: where the pointer or the cursor last read, else
// the middle of what is shown.
QPoint CursorPixel() {
    if (PictureShown()) {
        const QPointF spot =
            mode->hoverSpot.value_or(mode->view->PictureAt(QRectF(mode->view->Covered()).center()));
        const QPointF at = mode->view->ViewAt(spot);
        return {int(std::floor(at.x())), int(std::floor(at.y()))};
    }
    return mode->paletteSpot.value_or(QPoint(Form1->ClientWidth() / 2, Form1->ClientHeight() / 2));
}

// The arrow keys move the keyboard cursor over the picture or the palette (Shift: ten steps at
// a time), Enter or Return picks there; the readout, the ring and the mix follow as they do the
// pointer, and the view pans to keep the cursor in sight.
bool CursorKey(const QKeyEvent& key) {
    QPoint direction;
    switch (key.key()) {
    case Qt::Key_Left:
        direction = {-1, 0};
        break;
    case Qt::Key_Right:
        direction = {1, 0};
        break;
    case Qt::Key_Up:
        direction = {0, -1};
        break;
    case Qt::Key_Down:
        direction = {0, 1};
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const QPoint at = CursorPixel();
        Form1->Image1MouseUp(Qt::LeftButton, key.modifiers(), at.x(), at.y());
        return true;
    }
    default:
        return false;
    }
    const int steps = key.modifiers().testFlag(Qt::ShiftModifier) ? 10 : 1;
    QPoint at;
    if (PictureShown()) {
        // A step is one view pixel or one picture pixel, whichever is larger.
        PictureView& view = *mode->view;
        const double pixel = view.ToFull(QPoint(1, 0)).x() - view.ToFull(QPoint(0, 0)).x();
        const double step = std::max(1.0 / view.Scale(), pixel);
        const QPointF from = view.PictureAt(QPointF(CursorPixel()) + QPointF(0.5, 0.5));
        QPointF to = from + QPointF(direction) * (steps * step);
        to = {std::clamp(to.x(), 0.0, view.Full().width() - 1e-6),
              std::clamp(to.y(), 0.0, view.Full().height() - 1e-6)};
        view.Reveal(to);
        const QPointF shown = view.ViewAt(to);
        at = {int(std::floor(shown.x())), int(std::floor(shown.y()))};
    } else {
        at = CursorPixel() + direction * steps;
        at = {std::clamp(at.x(), 0, Form1->ClientWidth() - 1),
              std::clamp(at.y(), 0, Form1->ClientHeight() - 1)};
        Form1->autoScroll->ensureVisible(at.x(), at.y(), 8, 8);
    }
    Form1->Image1MouseMove(key.modifiers(), at.x(), at.y());
    if (!PictureShown()) {
        mode->paletteSpot = at;
        // On the palette only the keyboard cursor is marked: one pixel.
        mode->ring->SetHover(QRect(at, QSize(1, 1)));
    }
    Announce(QStringLiteral("Colour at the cursor: ") + ColourText(Form2->GroupBox2->Color()));
    return true;
}

// Whether a key went to the control panel: to its control with the focus, or to the window
// itself when none has it.
bool FromControlPanel(QObject* receiver) {
    return Form2 && (receiver == Form2->focusWidget() ||
                     (receiver == Form2 && Form2->focusWidget() == nullptr));
}

// The picture's keys work from the control panel too, as they do on the main window: the
// zoom keys (+, =, -, 0) from any of its controls; the arrow keys and Enter from those that
// have no use of their own for them (not the sliders, which they move, nor the selectable
// R G B text). They are handed to the picture itself, which keeps one place for what they do;
// the keyboard stays with the control panel.
bool ForwardToPicture(const QWidget& from, const QKeyEvent& key) {
    if (key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) {
        return false;
    }
    const auto* label = qobject_cast<const QLabel*>(&from);
    const bool ownArrows =
        qobject_cast<const QAbstractSlider*>(&from) ||
        (label && label->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    switch (key.key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus:
    case Qt::Key_0:
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ownArrows) {
            return false;
        }
        break;
    default:
        return false;
    }
    QKeyEvent handed(key.type(), key.key(), key.modifiers(), key.text(), key.isAutoRepeat(),
                     key.count());
    QCoreApplication::sendEvent(Form1->Image1, &handed);
    return true;
}

// The menus' section of the mixing sheet: the colour picked last onto it, and the sheet shown.
void AddSheetSection(QMenu& menu) {
    menu.addSection(QStringLiteral("Mixing sheet"));
    QAction* add = menu.addAction(QStringLiteral("Add to sheet"));
    add->setShortcut(QKeySequence(Qt::Key_A));
    add->setEnabled(mode->picked.has_value());
    QObject::connect(add, &QAction::triggered, mode, &AddToSheet);
    QAction* show = menu.addAction(QStringLiteral("Show the mixing sheet"));
    QObject::connect(show, &QAction::triggered, mode, &sheet::Show);
}

// The palette's menu, once a picture has given way to it: the way back to the picture, and
// the mixing sheet. The right button picks there first, as it does on the palette.
void ShowPaletteMenu(QPoint at) {
    Form1->Image1MouseUp(Qt::RightButton, QGuiApplication::keyboardModifiers(), at.x(), at.y());
    auto* menu = new QMenu(Form1->Image1);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSection(QStringLiteral("Picture"));
    QAction* back = menu->addAction(QStringLiteral("Back to %1").arg(LastPictureTitle()));
    back->setShortcut(QKeySequence(Qt::Key_B));
    QObject::connect(back, &QAction::triggered, mode, &BackToPicture);
    AddSheetSection(*menu);
    // Beside the pixel just picked, which stays in sight.
    menu->popup(Form1->Image1->mapToGlobal(at + QPoint(1, 1)));
}

// The picture's context menu: the sample size and the value view.
void ShowPictureMenu(QPoint at) {
    if (CanGoBack()) {
        ShowPaletteMenu(at);
        return;
    }
    if (!PictureShown()) {
        return;
    }
    auto* menu = new QMenu(Form1->Image1);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSection(QStringLiteral("Sample size"));
    auto* sizes = new QActionGroup(menu);
    for (const int side : workspace::kSampleSides) {
        QAction* action = menu->addAction(side == 1 ? QStringLiteral("1 pixel")
                                                    : QStringLiteral("%1 × %1 pixels").arg(side));
        action->setCheckable(true);
        action->setChecked(side == mode->sampleSide);
        action->setActionGroup(sizes);
        QObject::connect(action, &QAction::triggered, mode, [side] { SetSampleSide(side); });
    }
    AddSheetSection(*menu);
    menu->addSeparator();
    QAction* values = menu->addAction(QStringLiteral("Values in greys (L*)"));
    values->setCheckable(true);
    values->setChecked(mode->valueView);
    QObject::connect(values, &QAction::toggled, mode, &SetValueView);
    menu->addSection(QStringLiteral("Photo tools"));
    QAction* groups = menu->addAction(QStringLiteral("Value groups…"));
    QObject::connect(groups, &QAction::triggered, mode, &phototools::ShowValueGroups);
    QAction* colours = menu->addAction(QStringLiteral("Main colours…"));
    QObject::connect(colours, &QAction::triggered, mode, &phototools::ShowMainColours);
    QAction* grid = menu->addAction(QStringLiteral("Grid…"));
    QObject::connect(grid, &QAction::triggered, mode, &phototools::ShowGrid);
    QAction* mirror = menu->addAction(QStringLiteral("Mirrored left to right"));
    mirror->setShortcut(QKeySequence(Qt::Key_M));
    mirror->setCheckable(true);
    mirror->setChecked(mode->view->Mirrored());
    QObject::connect(mirror, &QAction::toggled, mode, &SetMirrored);
    QAction* marks = menu->addAction(QStringLiteral("Sheet's colours marked"));
    marks->setShortcut(QKeySequence(Qt::Key_R));
    marks->setCheckable(true);
    marks->setChecked(phototools::SheetMarksShown());
    QObject::connect(marks, &QAction::toggled, mode, &phototools::SetSheetMarks);
    menu->addSection(QStringLiteral("Real paints"));
    QAction* paints = menu->addAction(QStringLiteral("Paints…"));
    paints->setShortcut(QKeySequence(Qt::Key_P));
    QObject::connect(paints, &QAction::triggered, mode, &paintswindow::Show);
    menu->popup(Form1->Image1->mapToGlobal(at));
}

// The mix labels as they are at start, before any colour has been picked.
void RememberStartMix(Mode& state) {
    for (TLabel* label : {Form2->Label1, Form2->Label2, Form2->Label3, Form2->Label4, Form2->Label5,
                          Form2->Label6, Form2->Label7, Form2->Label8, Form2->Label11}) {
        // The windows may not be shown yet: what counts is whether the label was hidden.
        state.startLabels.push_back(
            {label, !label->isHidden(), label->Caption(),
             label->HasColor() ? std::optional<TColor>(label->Color()) : std::nullopt});
    }
    state.startMixColor = Form2->GroupBox1->Color();
    state.startCurrentColor = Form2->GroupBox2->Color();
    state.startCurrentFontColor = Form2->GroupBox2->FontColor();
}

// A new picture's colours have nothing to do with those read from the last one: the "MIX" and
// "CURRENT COLOR" boxes go back to how they were at start, until the pointer reads or clicks
// the new picture.
void ClearMix(const Mode& state) {
    Form2->GroupBox2->setColor(state.startCurrentColor);
    Form2->GroupBox2->setFontColor(state.startCurrentFontColor);
    for (const Mode::StartLabel& start : state.startLabels) {
        start.label->setVisible(start.visible);
        start.label->setCaption(start.caption);
        if (start.color) {
            start.label->setColor(*start.color);
        }
    }
    Form2->GroupBox1->setColor(state.startMixColor);
    Form2->Label11->setTextInteractionFlags(Qt::NoTextInteraction);
    sheet::Picked(std::nullopt);
    paintswindow::Picked(std::nullopt);
}

// Tells the user why a picture (or, titled otherwise, the choice of paints) could not be
// opened. The file's name is shown as plain text, whatever it holds.
void Refuse(const QString& what, const QString& reason, const QString& title = kOpenPictureTitle) {
    auto* box =
        new QMessageBox(QMessageBox::Warning, title, QStringLiteral("%1\n\n%2").arg(what, reason),
                        QMessageBox::Ok, Form1);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    // The splash window and the control panel stay on top of other windows; the message
    // must not hide under them (at start it would sit under the splash's lettering). Set
    // after the modality, which gives a message box its window flags anew.
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->show();
}

// Tells why the picture on the command line could not be opened, once the program's windows
// are up and one of them has the focus. A window manager that prevents focus stealing (Openbox
// does) stacks a new dialog whose parent has no focus yet below the windows already shown, the
// splash among them; shown after the focus has arrived, the message comes out on top. Where
// no window takes the focus (no window manager, or the user went elsewhere), it shows anyway
// after a moment.
void RefuseOnceActive(const QString& what, const QString& reason,
                      const QString& title = kOpenPictureTitle) {
    constexpr int kLongestWaitMilliseconds = 1500;
    auto shown = std::make_shared<bool>(false);
    auto show = [shown, what, reason, title] {
        if (!*shown) {
            *shown = true;
            Refuse(what, reason, title);
        }
    };
    if (QGuiApplication::applicationState() == Qt::ApplicationActive) {
        QTimer::singleShot(0, mode, show);
        return;
    }
    auto* waiting = new QObject(mode);
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, waiting,
                     [waiting, show](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive) {
                             show();
                             waiting->deleteLater();
                         }
                     });
    QTimer::singleShot(kLongestWaitMilliseconds, waiting, [waiting, show] {
        show();
        waiting->deleteLater();
    });
}

QString CouldNotOpen(const QString& path) {
    return QStringLiteral("Could not open \"%1\".").arg(QDir::toNativeSeparators(path));
}

// The control panel while a picture shows: the palette-level slider and its two labels give
// way to "Pick color", the way back to the palette.
void PanelForPicture() {
    Form1->Image1->setFocus();
    Form2->TrackBar1->setVisible(false);
    Form2->Label9->setVisible(false);
    Form2->Label10->setVisible(false);
    Form2->BitBtn1->setVisible(true);
}

// Shows an opened picture in place of the palette, called `title` on the name line (its file's
// name, or what it came from), with its file's name `fileName` (empty for data).
void Show(pictures::OpenedPicture&& opened, const QString& title, const QString& fileName) {
    mode->hoverSpot.reset();
    mode->pickedSpot.reset();
    // The picture that gave way to the palette is dropped: one is kept, the last shown.
    mode->kept.reset();
    mode->shown = Mode::Named{title, fileName};
    NameLineShown(true);
    mode->view->Show(opened.decoded, opened.full);
    phototools::PictureChanged();
    ClearMix(*mode);
    mode->picked.reset();
    // A picture from the clipboard or a drop has no name (a file's is given after this).
    sheet::PictureShown(QString());
    if (!opened.encoded.isEmpty() || opened.file) {
        ReadFullSizeLater(std::move(opened.encoded), std::move(opened.file));
    }
    NameLineTells(title);
    phototools::PictureNamed(QString::fromStdString(sheet::SourceName(fileName)));
    PanelForPicture();
}

// Opens a file, returning the reason when it cannot be shown.
QString OpenFile(const QString& path) {
    pictures::OpenedPicture opened = pictures::OpenPictureFile(path);
    if (opened.bitmap.isNull()) {
        return opened.reason;
    }
    const QString fileName = QFileInfo(path).fileName();
    Show(std::move(opened), fileName, fileName);
    // "Open Picture" starts in its folder next time, and a sheet of its colours is offered
    // under its name.
    settings::PictureOpened(path);
    sheet::PictureShown(fileName);
    return {};
}

} // namespace

bool Active() {
    return !mode.isNull();
}

void Start(const QString& picture) {
    if (mode) {
        return;
    }
    mode = new Mode(Form1);
    mode->mainWindow = Form1;
    mode->picture = Form1->Image1;
    // The mode's new windows clear of the control panel, and the panel beside the main window.
    windowplaces::Start(mode, [](const QRect& panel) {
        // The fitted picture beside the panel where the panel stands over the view.
        mode->panelOnScreen = panel;
        mode->view->SetHidden(QRect(Form1->Image1->mapFromGlobal(panel.topLeft()), panel.size()));
        mode->ElideNameLine();
    });
    // The sheet starts with nothing picked, from the palette.
    sheet::Picked(std::nullopt);
    sheet::PictureShown(QString());
    RememberStartMix(*mode);
    mode->view = new PictureView(Form1->Image1, Form1->autoScroll, mode);
    mode->view->onViewChanged = &ViewChanged;
    phototools::Start(mode, Form1->Image1, mode->view);
    mode->ring = new SampleRing(Form1->Image1);
    mode->ring->show();
    // The picture's name and size on a line under it, while a picture shows.
    mode->nameLine = new QLabel(Form1);
    mode->nameLine->setObjectName(QStringLiteral("pictureNameLine"));
    mode->nameLine->setMargin(2);
    mode->nameLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // One line's height whatever it says, so that the view's size never waits on its text.
    mode->nameLine->setText(QStringLiteral("Ág"));
    mode->nameLine->setFixedHeight(mode->nameLine->sizeHint().height());
    // Black on light grey, apart from the white beside a picture.
    QPalette colours = mode->nameLine->palette();
    colours.setColor(QPalette::Window, QColor(0xE4, 0xE4, 0xE4));
    colours.setColor(QPalette::WindowText, Qt::black);
    mode->nameLine->setPalette(colours);
    mode->nameLine->setAutoFillBackground(true);
    mode->nameLine->setBackgroundRole(QPalette::Window);
    mode->nameLine->setForegroundRole(QPalette::WindowText);
    mode->nameLine->hide();
    mode->nameLine->installEventFilter(mode);
    Form1->clientArea->addWidget(mode->nameLine);
    // The picture takes the keys that zoom and pan whenever the main window is active.
    Form1->autoScroll->setFocusPolicy(Qt::NoFocus);
    Form1->Image1->setFocusPolicy(Qt::StrongFocus);
    Form1->Image1->installEventFilter(mode);
    Form1->Image1->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(Form1->Image1, &QWidget::customContextMenuRequested, mode, &ShowPictureMenu);
    // The mix follows the quality slider at once (a palette's mix, too).
    QObject::connect(Form2->TrackBar2, &TTrackBar::OnChange, mode, [] {
        if (mode->picked) {
            ShowMix(*mode->picked);
        }
    });
    Form1->setAcceptDrops(true);
    Form1->installEventFilter(mode);
    Form2->installEventFilter(mode);
    for (QWidget* control : Form2->findChildren<QWidget*>()) {
        control->installEventFilter(mode);
    }
    for (QWidget* window : {static_cast<QWidget*>(Form1), static_cast<QWidget*>(Form2)}) {
        auto* paste = new QShortcut(QKeySequence::Paste, window);
        QObject::connect(paste, &QShortcut::activated, mode, &PastePicture);
        auto* open = new QShortcut(QKeySequence::Open, window);
        QObject::connect(open, &QShortcut::activated, mode, &ChoosePicture);
        auto* add = new QShortcut(QKeySequence(Qt::Key_A), window);
        QObject::connect(add, &QShortcut::activated, mode, &AddToSheet);
        auto* paints = new QShortcut(QKeySequence(Qt::Key_P), window);
        QObject::connect(paints, &QShortcut::activated, mode, &paintswindow::Show);
        // M mirrors a picture; the palette has nothing to mirror.
        auto* mirror = new QShortcut(QKeySequence(Qt::Key_M), window);
        QObject::connect(mirror, &QShortcut::activated, mode, [] {
            if (PictureShown()) {
                SetMirrored(!Mirrored());
            }
        });
        // B goes back from the palette to the picture that gave way to it; R marks the sheet's
        // colours on a picture.
        auto* back = new QShortcut(QKeySequence(Qt::Key_B), window);
        QObject::connect(back, &QShortcut::activated, mode, &BackToPicture);
        auto* marks = new QShortcut(QKeySequence(Qt::Key_R), window);
        QObject::connect(marks, &QShortcut::activated, mode, [] {
            if (PictureShown()) {
                phototools::SetSheetMarks(!phototools::SheetMarksShown());
            }
        });
    }
    // A sheet with unsaved changes is asked about before the main window closes.
    sheet::AskBeforeClosing(Form1);
    // The mode works with measured paints: the terms credit their sources. The help says how
    // to work on a picture of one's own and what a recipe from real paints is.
    Form5->Memo1->appendPlainText(QLatin1Char('\n') +
                                  QString::fromStdString(paints::CreditsText()));
    for (const QString& text : {QStringLiteral(":/texts/help-workspace.txt"),
                                QStringLiteral(":/texts/help-paints.txt")}) {
        Form4->Memo1->appendPlainText(QLatin1Char('\n') + StoredText(text));
    }
    // The painter's tubes, as chosen in an earlier run. A file that holds no choice is told
    // about once, and left as it is until the choice changes.
    const QString problem = tubes::Load(mode);
    paintswindow::Picked(std::nullopt);
    if (!problem.isEmpty()) {
        RefuseOnceActive(QStringLiteral("The choice of paints in \"%1\" could not be read.")
                             .arg(QDir::toNativeSeparators(tubes::SettingsPath())),
                         problem + QStringLiteral("\n\nUntil you choose your tubes in the Paints "
                                                  "window (P), the recipes mix from every tube "
                                                  "of the %1; the file is kept as it is until "
                                                  "then.")
                                       .arg(QString::fromStdString(tubes::Choice().set)),
                         kPaintsTitle);
    }
    const QString folders = settings::LoadFolders(mode);
    if (!folders.isEmpty()) {
        RefuseOnceActive(
            QStringLiteral("The folders remembered in \"%1\" could not be read.")
                .arg(QDir::toNativeSeparators(settings::FoldersPath())),
            folders + QStringLiteral("\n\n\"Open Picture\" starts in your Pictures folder and the "
                                     "mixing sheet in your Documents folder until you open a "
                                     "picture or save a sheet; the file is kept as it is until "
                                     "then."),
            kFoldersTitle);
    }
    if (picture.isEmpty()) {
        return;
    }
    const QString reason = OpenFile(picture);
    if (!reason.isEmpty()) {
        RefuseOnceActive(CouldNotOpen(picture), reason);
    }
}

void ChoosePicture() {
    const QString path = QFileDialog::getOpenFileName(
        Form2, kOpenPictureTitle, settings::PictureFolder(), pictures::OpenDialogNameFilter());
    if (!path.isEmpty()) {
        OpenPictureFile(path);
    }
}

void OpenPictureFile(const QString& path) {
    const QString reason = OpenFile(path);
    if (!reason.isEmpty()) {
        Refuse(CouldNotOpen(path), reason);
    }
}

namespace {

// What the name line calls a picture that came as data, without a file.
QString DataTitle(Source source) {
    return QString::fromStdString(
        workspace::DataPictureTitle(source == Source::Pasted ? workspace::PictureData::Pasted
                                                             : workspace::PictureData::Dropped));
}

} // namespace

void OpenPictureData(const QMimeData& data, Source source) {
    // A file named by the data opens as a file, with the file's own limits and name.
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile()) {
            OpenPictureFile(url.toLocalFile());
            return;
        }
    }
    // Encoded pictures are opened by our own reader, which bounds what a picture may claim;
    // only a picture that comes already decoded (from this program) is taken as it is.
    QString reason = source == Source::Pasted ? QStringLiteral("The clipboard holds no picture.")
                                              : QStringLiteral("What was dropped is no picture.");
    bool encoded = false;
    for (const QString& format : data.formats()) {
        if (!format.startsWith(QLatin1String("image/"))) {
            continue;
        }
        encoded = true;
        pictures::OpenedPicture opened = pictures::OpenPictureBytes(data.data(format));
        if (!opened.bitmap.isNull()) {
            Show(std::move(opened), DataTitle(source), QString());
            return;
        }
        reason = opened.reason;
    }
    if (!encoded && data.hasImage()) {
        pictures::OpenedPicture opened =
            pictures::OpenPictureImage(qvariant_cast<QImage>(data.imageData()));
        if (!opened.bitmap.isNull()) {
            Show(std::move(opened), DataTitle(source), QString());
            return;
        }
        reason = opened.reason;
    }
    Refuse(source == Source::Pasted ? QStringLiteral("Could not paste a picture.")
                                    : QStringLiteral("Could not open what was dropped."),
           reason);
}

PictureView* View() {
    return mode ? mode->view : nullptr;
}

int SampleSide() {
    return mode ? mode->sampleSide : 1;
}

void SetSampleSide(int side) {
    if (!mode) {
        return;
    }
    mode->sampleSide = side;
    UpdateRing();
}

std::optional<TColor> HoverAt(const QImage& bitmap, int x, int y) {
    const std::optional<TColor> colour = SampleAt(bitmap, x, y);
    phototools::Hovered(PictureShown() ? colour : std::nullopt);
    if (mode && !PictureShown() && colour) {
        mode->paletteSpot = QPoint(x, y);
        mode->ring->SetHover(std::nullopt);
    }
    if (PictureShown()) {
        const std::optional<QPoint> pixel = mode->view->PixelAt(x, y);
        mode->hoverSpot = pixel ? std::optional<QPointF>(mode->view->ToFull(*pixel)) : std::nullopt;
        UpdateRing();
    }
    return colour;
}

std::optional<TColor> PickAt(const QImage& bitmap, int x, int y) {
    const std::optional<TColor> colour = SampleAt(bitmap, x, y);
    if (colour && PictureShown()) {
        mode->pickedSpot = mode->view->ToFull(*mode->view->PixelAt(x, y));
        const double across = mode->view->Mirrored()
                                  ? mode->view->Full().width() - mode->pickedSpot->x()
                                  : mode->pickedSpot->x();
        mode->pickInPicture =
            QPoint(int(std::floor(across)), int(std::floor(mode->pickedSpot->y())));
        UpdateRing();
    }
    return colour;
}

void PaletteShown() {
    if (mode) {
        sheet::PictureShown(QString());
        // The view keeps the picture's pixels and zoom, for going back to it.
        if (PictureShown()) {
            mode->kept = std::exchange(mode->shown, std::nullopt);
        }
        mode->view->Clear();
        NameLineShown(false);
        phototools::PictureNamed(QString());
        phototools::PictureChanged();
        mode->hoverSpot.reset();
        mode->pickedSpot.reset();
        UpdateRing();
    }
}

bool CanGoBack() {
    return mode && !PictureShown() && mode->kept.has_value();
}

QString LastPictureTitle() {
    return mode && mode->kept ? mode->kept->title : QString();
}

void BackToPicture() {
    if (!CanGoBack()) {
        return;
    }
    NameLineShown(true);
    if (!mode->view->ShowAgain()) {
        NameLineShown(false);
        return;
    }
    mode->shown = std::exchange(mode->kept, std::nullopt);
    // The samples start afresh: the mix shows what was picked last (on the palette, perhaps),
    // and no ring marks a spot of the picture that it did not come from.
    mode->hoverSpot.reset();
    mode->pickedSpot.reset();
    mode->pickInPicture.reset();
    UpdateRing();
    NameLineTells(mode->shown->title);
    sheet::PictureShown(mode->shown->fileName);
    phototools::PictureNamed(QString::fromStdString(sheet::SourceName(mode->shown->fileName)));
    phototools::PictureChanged();
    PanelForPicture();
}

bool ValueView() {
    return mode && mode->valueView;
}

void SetValueView(bool on) {
    if (mode) {
        mode->valueView = on;
        mode->view->SetValueView(on);
    }
}

bool Mirrored() {
    return mode && mode->view->Mirrored();
}

void SetMirrored(bool on) {
    if (!mode || on == mode->view->Mirrored()) {
        return;
    }
    // The spots the ring marks are in the picture as shown: they turn with it.
    const double width = mode->view->Full().width();
    for (std::optional<QPointF>* spot : {&mode->hoverSpot, &mode->pickedSpot}) {
        if (*spot) {
            (*spot)->setX(width - (*spot)->x());
        }
    }
    mode->view->SetMirrored(on);
    UpdateRing();
}

void MixShown(TColor picked) {
    if (!mode) {
        return;
    }
    mode->picked = picked;
    // A pick on the picture goes onto the sheet with its spot; one of the main colours without.
    sheet::Picked(picked, std::exchange(mode->pickInPicture, std::nullopt));
    const mixing::Recipe recipe = mixing::WorkOut(picked, Form2->TrackBar2->Position(),
                                                  QLocale::system().decimalPoint().toStdString());
    // The heading and the paints' lines, one after another: "Picked R 200, G 120, B 40
    // (#C87828) at quality 10:, primary red: 5 parts, …".
    std::string announced = "Picked " + mixing::RecipeHeading(recipe);
    for (const std::string& line : mixing::PaintLines(recipe)) {
        announced += ", " + line;
    }
    // While the Paints window shows, the recipe from the painter's tubes follows.
    const QString fromTubes = paintswindow::Picked(picked);
    Announce(QString::fromStdString(announced) +
             (fromTubes.isEmpty() ? QString() : QStringLiteral(". ") + fromTubes));
    // Two lines in the corner left of "Help", level with it: the numbers, then the hex.
    TLabel* rgb = Form2->Label11;
    rgb->setCaption(
        QString::fromStdString(mixing::RgbText(picked) + '\n' + mixing::HexText(picked)));
    rgb->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    rgb->adjustSize();
    rgb->move(rgb->x(), Form2->Button1->y());
    rgb->setVisible(true);
}

void AddToSheet() {
    if (mode && mode->picked) {
        sheet::Add(*mode->picked);
    } else if (mode) {
        sheet::Show();
    }
}

bool MayEndProgram() {
    return !mode || sheet::MayEndProgram();
}

void PastePicture() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) {
        Refuse(QStringLiteral("Could not paste a picture."),
               QStringLiteral("The clipboard holds no picture."));
        return;
    }
    OpenPictureData(*data, Source::Pasted);
}

} // namespace extended
