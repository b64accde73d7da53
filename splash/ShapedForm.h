#pragma once

#include "outline/RegionData.h"
#include "outline/StoredProperty.h"
#include "platform/TImage.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class TShapedForm;

// Holds the outline that a shaped form gives its parent window. The outline is kept as its
// own value: the window gets a copy when the outline is applied, so the holder can drop or
// replace its outline at any time without touching the window's.
class TRegionType {
public:
    // The outline; no value means no region.
    std::optional<regiondata::Region> RegionHandle;
    // The component that uses this holder; not owned.
    TShapedForm* OwnerControl = nullptr;
};

// An image control that gives its parent window an outline read from the window definition
// (the byte property "Mask2"), makes a parent form borderless, fills the parent's client
// area from its top-left corner, and moves the parent window when pressed with the left
// button.
class TShapedForm : public TImage {
    Q_OBJECT
    Q_PROPERTY(bool Draggable READ Draggable WRITE setDraggable)
    // The definition's position and size; top and left always stay 0.
    Q_PROPERTY(int top READ y WRITE ChangeTop)
    Q_PROPERTY(int left READ x WRITE ChangeLeft)
    Q_PROPERTY(int width READ width WRITE ChangeWidth)
    Q_PROPERTY(int height READ height WRITE ChangeHeight)
    // "alClient" (fill the parent's client area, the default) or "alNone".
    Q_PROPERTY(QString Align READ Align WRITE setAlign)
    // A resource holding the component's byte properties in the definition's framing.
    Q_PROPERTY(QString DefinedProperties READ DefinedProperties WRITE ReadDefinedProperties)

public:
    explicit TShapedForm(QWidget* parent = nullptr);
    ~TShapedForm() override;

    // The region holder; never null.
    TRegionType* Mask() const { return mask_.get(); }
    // Makes `holder` the component's holder, freeing the one it replaces together with that
    // one's region. A null holder is ignored. Applies nothing to any window.
    void SetMask(std::unique_ptr<TRegionType> holder);

    // Whether a left press moves the parent window.
    bool Draggable() const { return draggable_; }
    void setDraggable(bool draggable) { draggable_ = draggable; }

    QString Align() const;
    void setAlign(const QString& align);

    // In design mode a region that is read stays with the component and is not applied, so
    // the designed form keeps its full rectangle and the region can be written back.
    bool Designing() const { return designing_; }
    void setDesigning(bool designing) { designing_ = designing; }

    virtual void ChangeTop(int value);
    virtual void ChangeLeft(int value);
    virtual void ChangeWidth(int value);
    virtual void ChangeHeight(int value);

    // Declares the byte property "Mask2" with its reader and writer; it always has data.
    virtual void DefineProperties(stored::Filer& filer);

    // Reads the "Mask2" payload; at run time a region it holds becomes the parent's outline.
    void ReadRegionStream(std::span<const std::uint8_t> payload);
    // The "Mask2" payload for the component's region (4 zero bytes when it has none).
    std::vector<std::uint8_t> WriteRegionStream() const;

    // The length field last read from "Mask2", and the region bytes that followed it.
    std::int32_t RegionByteCount() const { return regionByteCount_; }
    const std::vector<std::uint8_t>& RegionBytes() const { return regionBytes_; }

    QString DefinedProperties() const { return definedProperties_; }
    // Reads the framed byte properties stored in `resource` through DefineProperties.
    void ReadDefinedProperties(const QString& resource);
    // The framed byte properties, as a definition stores them.
    std::vector<std::uint8_t> WriteDefinedProperties();

protected:
    // A picture change drops the component's region; the window keeps its outline.
    void HandlePictureChange(const QRect& changed) override;

    // Placement on a new parent, or on none.
    virtual void PlaceOnParent();

    // Lets the system move the parent window with the pointer; true when it started.
    virtual bool MoveParentWindow();

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void MouseDown(Qt::MouseButton button);
    void WatchParent();
    void Realign();

    std::unique_ptr<TRegionType> mask_;
    std::vector<std::uint8_t> regionBytes_;
    std::int32_t regionByteCount_ = 0;
    bool draggable_ = true;
    bool alignClient_ = true;
    bool designing_ = false;
    QString definedProperties_;
    QPointer<QWidget> watchedParent_;
};
