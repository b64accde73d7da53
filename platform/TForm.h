#pragma once

#include "common/TColor.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

// A top-level window built from a stored window definition. The definition gives, besides
// the controls, what the window manager needs to know: the frame's position, the kind of
// border and its buttons, whether the window stays on top, and whether it shows as soon as
// it has been created. The concrete form calls Loaded() once its controls exist.
class TForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE setLeft)
    Q_PROPERTY(int Top READ Top WRITE setTop)
    Q_PROPERTY(QString Color READ ColorName WRITE setColor)
    Q_PROPERTY(QString BorderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(QString BorderIcons READ BorderIcons WRITE setBorderIcons)
    Q_PROPERTY(QString FormStyle READ FormStyle WRITE setFormStyle)
    Q_PROPERTY(bool ShowOnCreate READ ShowOnCreate WRITE setShowOnCreate)

public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    // Position of the frame's top-left corner on the screen.
    int Left() const { return left_; }
    int Top() const { return top_; }
    void setLeft(int left) { left_ = left; }
    void setTop(int top) { top_ = top; }

    QString ColorName() const { return colorName_; }
    void setColor(const QString& name);
    void setColor(TColor color);

    // "bsSizeable" (the default), "bsSingle", "bsDialog", "bsToolWindow" or "bsNone".
    // A change takes effect at ApplyBorderStyle().
    QString BorderStyle() const { return borderStyle_; }
    void setBorderStyle(const QString& style) { borderStyle_ = style; }
    // A comma-separated set of "biSystemMenu", "biMinimize" and "biMaximize".
    QString BorderIcons() const { return borderIcons_; }
    void setBorderIcons(const QString& icons) { borderIcons_ = icons; }
    // "fsNormal" (the default) or "fsStayOnTop".
    QString FormStyle() const { return formStyle_; }
    void setFormStyle(const QString& style) { formStyle_ = style; }

    bool ShowOnCreate() const { return showOnCreate_; }
    void setShowOnCreate(bool show) { showOnCreate_ = show; }

    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }

    // Queues the window's destruction; it happens when the event loop next handles the
    // queue, so a handler of the window itself may release it.
    void Release();

    // Gives the window the frame, buttons and stacking that BorderStyle, BorderIcons and
    // FormStyle describe; a shown window is shown again with them.
    void ApplyBorderStyle();

    // The creation handler; runs once the window's global has been assigned.
    virtual void FormCreate() {}

    // Called when the window is destroyed, so that the global that refers to it is cleared.
    void setOnDestroy(std::function<void()> onDestroy) { onDestroy_ = std::move(onDestroy); }

protected:
    // Applies what the stored definition says of the window as a whole. Called by the
    // concrete form right after its controls have been built; until then the window is
    // loading (platform/WindowLoading.h).
    void Loaded();

    // Closing a window only hides it, and a window without a system menu refuses to close.
    // (The application object ends the program when its main window is closed.)
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int left_ = 0;
    int top_ = 0;
    QString colorName_;
    QString borderStyle_ = QStringLiteral("bsSizeable");
    QString borderIcons_ = QStringLiteral("biSystemMenu,biMinimize,biMaximize");
    QString formStyle_ = QStringLiteral("fsNormal");
    bool showOnCreate_ = false;
    std::function<void()> onDestroy_;
};
