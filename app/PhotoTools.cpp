/*
 * Makes the photo tools when they are first asked for and passes on to them what happens to the
 * picture. Start sets up one State that holds them all, and it must run before ShowValueGroups,
 * ShowMainColours or ShowGrid, which use the state unchecked. Those functions make their window
 * once, connect it and raise it. News of the picture, its view, the sheet and the pointer goes to
 * whichever tools exist by then, so a new tool is first given the current state.
 */
#include "app/PhotoTools.h"

#include "app/GridOverlay.h"
#include "app/GridWindow.h"
#include "app/MainColoursWindow.h"
#include "app/PictureView.h"
#include "app/SampleRing.h"
#include "app/SheetMarks.h"
#include "app/SheetWindow.h"
#include "app/Unit1.h"
#include "app/ValueGroupsWindow.h"
#include "platform/TImage.h"

#include <QEvent>
#include <QPointer>
#include <QString>

#include <cstddef>
#include <vector>

namespace phototools {

namespace {

// The tools of the run, kept on the extended mode's state so that they end with the windows.
class State : public QObject {
public:
    State(QObject* owner, TImage* picture, PictureView* pictureView)
        : QObject(owner), image(picture), view(pictureView) {}

    // Image and view are borrowed and must live as long as the state does.
    TImage* image;
    PictureView* view;
    // These pointers go null when a window or overlay is deleted, and the next request makes it
    // again.
    QPointer<ValueGroupsWindow> valueGroups;
    QPointer<MainColoursWindow> mainColours;
    QPointer<GridWindow> grid;
    QPointer<GridOverlay> overlay;
    QPointer<SheetMarks> marks;
    // What was asked for, kept apart from the widget's own isVisible(), which is also false while
    // a parent is hidden.
    bool marksOn = false;
    // The name the sheet keeps with colours picked on the picture shown.
    QString pictureName;

protected:
    // The picture shows its value groups while their window does.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Just watches: the event goes on to the base class either way.
        if (watched == valueGroups &&
            (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
            ShowGroups();
        }
        return QObject::eventFilter(watched, event);
    }

public:
    // isVisible() already has its new value when show() or hide() sends its event, so one method
    // serves both as well as a change of the thresholds. An empty value gives the picture its
    // colours back.
    void ShowGroups() {
        view->SetValueGroups(valueGroups && valueGroups->isVisible()
                                 ? std::optional<std::vector<double>>(valueGroups->Thresholds())
                                 : std::nullopt);
    }
};

// Null before Start and again once the owner has deleted the state.
QPointer<State> state;

void Raise(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

// Null when the picture has no ring as a direct child, so callers test it.
SampleRing* Ring() {
    return state->image->findChild<SampleRing*>(QString(), Qt::FindDirectChildrenOnly);
}

// The marks' spots: the sheet's colours picked on the picture shown, numbered by their rows.
void UpdateMarks() {
    if (!state || !state->marks) {
        return;
    }
    std::vector<SheetMarks::Spot> spots;
    const SheetWindow* window = sheet::Window();
    // Without a sheet window or a picture name the list stays empty, and setting it below wipes
    // the old marks.
    if (window && !state->pictureName.isEmpty()) {
        const std::string name = state->pictureName.toStdString();
        const std::vector<workspace::SheetEntry>& entries = window->Sheet().Entries();
        for (std::size_t row = 0; row < entries.size(); ++row) {
            // The number is the row in the whole sheet, so it can skip: with rows 0 and 2 picked
            // on this picture and row 1 on another, the marks read 1 and 3.
            if (entries[row].source && entries[row].source->picture == name) {
                spots.push_back(
                    {int(row) + 1, QPoint(entries[row].source->x, entries[row].source->y)});
            }
        }
    }
    state->marks->SetSpots(std::move(spots));
}

} // namespace

void Start(QObject* owner, TImage* picture, PictureView* view) {
    state = new State(owner, picture, view);
}

void ShowValueGroups() {
    if (!state->valueGroups) {
        state->valueGroups = new ValueGroupsWindow(Form1);
        // Installed before the first Raise, so that the first show already turns the greys on.
        state->valueGroups->installEventFilter(state);
        QObject::connect(state->valueGroups, &ValueGroupsWindow::Changed, state,
                         [] { state->ShowGroups(); });
    }
    Raise(state->valueGroups);
}

void ShowMainColours() {
    if (!state->mainColours) {
        state->mainColours = new MainColoursWindow(Form1);
        QObject::connect(state->mainColours, &MainColoursWindow::Picked, state,
                         [](TColor color) { ShowMix(color); });
        QObject::connect(state->mainColours, &MainColoursWindow::AllToSheet, state,
                         [](const std::vector<TColor>& colors) {
                             for (const TColor color : colors) {
                                 sheet::Add(color);
                             }
                         });
        // The window missed the pictures shown before it was made; this hands it the present one.
        PictureChanged();
    }
    Raise(state->mainColours);
}

void ShowGrid() {
    if (!state->overlay) {
        // Made once asked for, as a window over the picture changes what is under the pointer;
        // under the sample ring, which must show over the grid.
        state->overlay = new GridOverlay(state->image, state->view);
        if (SampleRing* ring = Ring()) {
            state->overlay->stackUnder(ring);
        }
        // The sheet's rings and numbers show over the grid's lines.
        if (state->marks) {
            state->overlay->stackUnder(state->marks);
        }
    }
    if (!state->grid) {
        state->grid = new GridWindow(Form1);
        QObject::connect(state->grid, &GridWindow::Changed, state,
                         [](const GridLook& look) { state->overlay->SetLook(look); });
        // Changed tells of later edits, so the first look is passed on by hand. The overlay has
        // been made above by then.
        state->overlay->SetLook(state->grid->Look());
    }
    Raise(state->grid);
}

// Turning the marks off before they were ever on makes nothing and just keeps the flag.
void SetSheetMarks(bool on) {
    if (!state) {
        return;
    }
    if (on && !state->marks) {
        state->marks = new SheetMarks(state->image, state->view);
        // Directly under the ring is also above a grid overlay made earlier, which lies under the
        // ring too.
        if (SampleRing* ring = Ring()) {
            state->marks->stackUnder(ring);
        }
        // The marks follow the sheet: its additions, removals, moves, undo and redo.
        sheet::OnChange(state->marks, &UpdateMarks);
        // Fills in the colours the sheet already holds.
        UpdateMarks();
    }
    state->marksOn = on;
    if (state->marks) {
        state->marks->setVisible(on);
    }
}

bool SheetMarksShown() {
    return state && state->marksOn;
}

// Comes apart from PictureChanged; the marks are chosen by this name, so they are worked out again
// at once.
void PictureNamed(const QString& sourceName) {
    if (state) {
        state->pictureName = sourceName;
        UpdateMarks();
    }
}

void PictureChanged() {
    if (!state) {
        return;
    }
    if (state->mainColours) {
        // While the view shows no picture, a null image tells the window so.
        state->mainColours->SetPicture(state->view->Showing() ? state->view->Pixels() : QImage());
    }
    // A new picture lies differently in the view, so the overlays must follow as after a zoom.
    ViewChanged();
}

void ViewChanged() {
    if (state && state->overlay) {
        state->overlay->ViewChanged();
    }
    if (state && state->marks) {
        state->marks->ViewChanged();
    }
}

void Hovered(std::optional<TColor> color) {
    if (state && state->valueGroups) {
        state->valueGroups->ShowHovered(color);
    }
}

// Like the getters below, null until the tool is made and after it is deleted.
ValueGroupsWindow* ValueGroups() {
    return state ? state->valueGroups.data() : nullptr;
}

MainColoursWindow* MainColours() {
    return state ? state->mainColours.data() : nullptr;
}

GridWindow* Grid() {
    return state ? state->grid.data() : nullptr;
}

GridOverlay* Overlay() {
    return state ? state->overlay.data() : nullptr;
}

SheetMarks* Marks() {
    return state ? state->marks.data() : nullptr;
}

} // namespace phototools
