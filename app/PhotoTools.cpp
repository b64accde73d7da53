#include "app/PhotoTools.h"

#include "app/GridOverlay.h"
#include "app/GridWindow.h"
#include "app/MainColoursWindow.h"
#include "app/PictureView.h"
#include "app/SampleRing.h"
#include "app/SheetWindow.h"
#include "app/Unit1.h"
#include "app/ValueGroupsWindow.h"
#include "platform/TImage.h"

#include <QEvent>
#include <QPointer>

namespace phototools {

namespace {

// The tools of the run, kept on the extended mode's state so that they end with the windows.
class State : public QObject {
public:
    State(QObject* owner, TImage* picture, PictureView* pictureView)
        : QObject(owner), image(picture), view(pictureView) {}

    TImage* image;
    PictureView* view;
    QPointer<ValueGroupsWindow> valueGroups;
    QPointer<MainColoursWindow> mainColours;
    QPointer<GridWindow> grid;
    QPointer<GridOverlay> overlay;

protected:
    // The picture shows its value groups while their window does.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == valueGroups &&
            (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
            ShowGroups();
        }
        return QObject::eventFilter(watched, event);
    }

public:
    void ShowGroups() {
        view->SetValueGroups(valueGroups && valueGroups->isVisible()
                                 ? std::optional<std::vector<double>>(valueGroups->Thresholds())
                                 : std::nullopt);
    }
};

QPointer<State> state;

void Raise(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void Start(QObject* owner, TImage* picture, PictureView* view) {
    state = new State(owner, picture, view);
}

void ShowValueGroups() {
    if (!state->valueGroups) {
        state->valueGroups = new ValueGroupsWindow(Form1);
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
        PictureChanged();
    }
    Raise(state->mainColours);
}

void ShowGrid() {
    if (!state->overlay) {
        // Made once asked for, as a window over the picture changes what is under the pointer;
        // under the sample ring, which must show over the grid.
        state->overlay = new GridOverlay(state->image, state->view);
        if (auto* ring =
                state->image->findChild<SampleRing*>(QString(), Qt::FindDirectChildrenOnly)) {
            state->overlay->stackUnder(ring);
        }
    }
    if (!state->grid) {
        state->grid = new GridWindow(Form1);
        QObject::connect(state->grid, &GridWindow::Changed, state,
                         [](const GridLook& look) { state->overlay->SetLook(look); });
        state->overlay->SetLook(state->grid->Look());
    }
    Raise(state->grid);
}

void PictureChanged() {
    if (!state) {
        return;
    }
    if (state->mainColours) {
        state->mainColours->SetPicture(state->view->Showing() ? state->view->Pixels() : QImage());
    }
    ViewChanged();
}

void ViewChanged() {
    if (state && state->overlay) {
        state->overlay->ViewChanged();
    }
}

void Hovered(std::optional<TColor> color) {
    if (state && state->valueGroups) {
        state->valueGroups->ShowHovered(color);
    }
}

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

} // namespace phototools
