// The shaped-window component on its own and in the splash window: placement, the lower-case
// position and size, the stored outline, picture changes, and which presses move the window.
#include "StartUp.h"
#include "splash/RegionConversion.h"
#include "splash/ShapedForm.h"
#include "ui_ShapedFormFixture.h"

#include <QFile>
#include <QMouseEvent>
#include <QTest>

#include <memory>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

namespace {

// The payload of the committed lettering resource.
Bytes StoredLettering() {
    QFile file(QStringLiteral(":/splash/ShapedForm1.Mask2"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray framed = file.readAll();
    const auto properties =
        stored::ReadBinaryProperties({reinterpret_cast<const std::uint8_t*>(framed.constData()),
                                      static_cast<std::size_t>(framed.size())});
    if (!properties || properties->size() != 1) {
        return {};
    }
    return properties->front().bytes;
}

QRegion RegionOf(const Bytes& payload) {
    const auto region = regiondata::ReadPayload(payload);
    return region ? splash::ToQRegion(*region) : QRegion();
}

// Records the window moves that presses start, in place of the system's move.
class RecordingShapedForm : public TShapedForm {
public:
    using TShapedForm::TShapedForm;
    int moves = 0;

protected:
    bool MoveParentWindow() override {
        ++moves;
        return true;
    }
};

// Counts the mouse presses that reach a widget.
class PressCounter : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick) {
            ++presses;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class ShapedFormTest : public QObject {
    Q_OBJECT

private slots:
    void constructedWithoutRegion() {
        TShapedForm shaped;
        QVERIFY(shaped.Mask());
        QCOMPARE(shaped.Mask()->OwnerControl, &shaped);
        QVERIFY(!shaped.Mask()->RegionHandle);
        QVERIFY(shaped.Draggable());
        QCOMPARE(shaped.Align(), QStringLiteral("alClient"));
        QCOMPARE(shaped.WriteRegionStream(), Bytes(4, 0));
        QCOMPARE(shaped.WriteDefinedProperties(),
                 stored::FrameBinaryProperty("Mask2", Bytes(4, 0)));
    }

    // A form loses its border and the control fills it from 0, 0; a parent that is not a
    // form keeps its own look but the control is still pinned at 0, 0.
    void placement_data() {
        QTest::addColumn<bool>("onForm");
        QTest::addColumn<bool>("formShown");
        QTest::newRow("form") << true << false;
        QTest::newRow("shown form") << true << true;
        QTest::newRow("plain widget") << false << false;
    }
    void placement() {
        QFETCH(bool, onForm);
        QFETCH(bool, formShown);
        TForm form;
        form.resize(300, 200);
        if (formShown) {
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
        }
        QWidget* panel = new QWidget(&form);
        panel->setGeometry(10, 10, 120, 80);

        auto* shaped = new TShapedForm;
        shaped->setAlign(QStringLiteral("alNone"));
        shaped->move(40, 50);
        shaped->setParent(onForm ? static_cast<QWidget*>(&form) : panel);
        QCOMPARE(shaped->pos(), QPoint(0, 0));
        QCOMPARE(form.BorderStyle(),
                 onForm ? QStringLiteral("bsNone") : QStringLiteral("bsSizeable"));
        if (formShown) {
            QVERIFY(form.windowFlags().testFlag(Qt::FramelessWindowHint));
            QVERIFY(form.isVisible());
        }
        // Placement alone gives no outline.
        QVERIFY(form.mask().isEmpty());

        shaped->move(40, 50);
        shaped->setParent(nullptr);
        QCOMPARE(shaped->pos(), QPoint(0, 0));
        delete shaped;
    }

    void topAndLeftStayZeroSizeFollowsTheParent() {
        TForm form;
        form.resize(300, 200);
        auto* shaped = new TShapedForm(&form);
        QCOMPARE(shaped->geometry(), QRect(0, 0, 300, 200));

        QVERIFY(shaped->setProperty("top", 25));
        QVERIFY(shaped->setProperty("left", -7));
        QCOMPARE(shaped->pos(), QPoint(0, 0));
        QCOMPARE(shaped->property("top").toInt(), 0);

        // The value is passed on, then the alignment fills the client area again.
        shaped->ChangeWidth(50);
        shaped->ChangeHeight(60);
        QCOMPARE(shaped->size(), QSize(300, 200));
        // A hidden form's resize reaches its controls when it is shown.
        form.show();
        form.resize(320, 240);
        QCOMPARE(shaped->size(), QSize(320, 240));

        shaped->setAlign(QStringLiteral("alNone"));
        shaped->ChangeWidth(50);
        shaped->ChangeHeight(60);
        QCOMPARE(shaped->geometry(), QRect(0, 0, 50, 60));

        TShapedForm alone;
        alone.ChangeWidth(70);
        QCOMPARE(alone.width(), 70);
    }

    // The definition places the control first, then reads its properties, "Mask2" last.
    void definitionGivesTheFormItsOutline() {
        TForm form;
        Ui::ShapedFormFixture ui;
        ui.setupUi(&form);
        QCOMPARE(form.BorderStyle(), QStringLiteral("bsNone"));
        QCOMPARE(ui.ShapedForm1->geometry(), QRect(0, 0, 700, 120));
        QVERIFY(!ui.ShapedForm1->Draggable());
        const Bytes stored = StoredLettering();
        QVERIFY(!stored.empty());
        QCOMPARE(form.mask(), RegionOf(stored));
        QCOMPARE(ui.ShapedForm1->RegionByteCount(), static_cast<std::int32_t>(stored.size() - 4));
        // Written back, byte for byte, under the same name.
        QCOMPARE(ui.ShapedForm1->WriteDefinedProperties(),
                 stored::FrameBinaryProperty("Mask2", stored));
    }

    void regionRead_data() {
        QTest::addColumn<bool>("designing");
        QTest::addColumn<bool>("withParent");
        QTest::addColumn<bool>("applied");
        QTest::newRow("run time") << false << true << true;
        QTest::newRow("design mode") << true << true << false;
        QTest::newRow("no parent") << false << false << false;
    }
    void regionRead() {
        QFETCH(bool, designing);
        QFETCH(bool, withParent);
        QFETCH(bool, applied);
        TForm form;
        form.resize(700, 120);
        auto* shaped = new TShapedForm(withParent ? &form : nullptr);
        std::unique_ptr<TShapedForm> orphan(withParent ? nullptr : shaped);
        shaped->setDesigning(designing);
        const Bytes stored = StoredLettering();
        shaped->ReadRegionStream(stored);
        QVERIFY(shaped->Mask()->RegionHandle);
        QCOMPARE(form.mask(), applied ? RegionOf(stored) : QRegion());
        QCOMPARE(shaped->WriteRegionStream(), stored);
    }

    void unreadableRegionAppliesNothing_data() {
        QTest::addColumn<Bytes>("payload");
        QTest::newRow("length 0") << Bytes(4, 0);
        QTest::newRow("negative length") << Bytes{0xF0, 0xFF, 0xFF, 0xFF, 1, 2, 3};
        QTest::newRow("length beyond the bytes") << Bytes{0x30, 0, 0, 0, 32, 0, 0, 0};
        QTest::newRow("nothing at all") << Bytes{};
    }
    void unreadableRegionAppliesNothing() {
        QFETCH(Bytes, payload);
        TForm form;
        auto* shaped = new TShapedForm(&form);
        shaped->ReadRegionStream(payload);
        QVERIFY(!shaped->Mask()->RegionHandle);
        QVERIFY(form.mask().isEmpty());
        QCOMPARE(shaped->WriteRegionStream(), Bytes(4, 0));
        QVERIFY(shaped->RegionBytes().size() <= payload.size());
    }

    void pictureChangeDropsTheRegionNotTheOutline() {
        TForm form;
        form.resize(700, 120);
        auto* shaped = new TShapedForm(&form);
        const Bytes stored = StoredLettering();
        shaped->ReadRegionStream(stored);
        const QRegion outline = form.mask();
        QVERIFY(!outline.isEmpty());
        shaped->setPicture(QString());
        QVERIFY(!shaped->Mask()->RegionHandle);
        QCOMPARE(form.mask(), outline);
        QCOMPARE(shaped->WriteRegionStream(), Bytes(4, 0));
    }

    void assignedHolderIsUsedNotApplied() {
        TForm form;
        auto* shaped = new TShapedForm(&form);
        TRegionType* original = shaped->Mask();
        shaped->SetMask(nullptr);
        QCOMPARE(shaped->Mask(), original);

        auto holder = std::make_unique<TRegionType>();
        holder->RegionHandle = regiondata::Region{{{1, 1, 4, 2}}};
        TRegionType* assigned = holder.get();
        shaped->SetMask(std::move(holder));
        QCOMPARE(shaped->Mask(), assigned);
        QCOMPARE(assigned->OwnerControl, shaped);
        QVERIFY(form.mask().isEmpty());
        QCOMPARE(shaped->WriteRegionStream(), regiondata::WritePayload(assigned->RegionHandle));
    }

    // A left press or double-click moves the parent window unless Draggable is off; other
    // buttons do nothing. No press goes on to the parent, whatever the button.
    void pressesThatMoveTheWindow_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("draggable");
        QTest::addColumn<int>("moves");
        const int press = QEvent::MouseButtonPress;
        const int doubleClick = QEvent::MouseButtonDblClick;
        QTest::newRow("left press") << press << int(Qt::LeftButton) << true << 1;
        QTest::newRow("left double-click") << doubleClick << int(Qt::LeftButton) << true << 1;
        QTest::newRow("right press") << press << int(Qt::RightButton) << true << 0;
        QTest::newRow("middle press") << press << int(Qt::MiddleButton) << true << 0;
        QTest::newRow("right double-click") << doubleClick << int(Qt::RightButton) << true << 0;
        QTest::newRow("left press, not draggable") << press << int(Qt::LeftButton) << false << 0;
    }
    void pressesThatMoveTheWindow() {
        QFETCH(int, type);
        QFETCH(int, button);
        QFETCH(bool, draggable);
        QFETCH(int, moves);
        TForm form;
        form.resize(200, 100);
        auto* shaped = new RecordingShapedForm(&form);
        shaped->setDraggable(draggable);
        PressCounter parentPresses;
        form.installEventFilter(&parentPresses);

        const auto mouseButton = static_cast<Qt::MouseButton>(button);
        QMouseEvent event(static_cast<QEvent::Type>(type), QPointF(5, 5), QPointF(5, 5),
                          mouseButton, mouseButton, Qt::NoModifier);
        QApplication::sendEvent(shaped, &event);
        QCOMPARE(shaped->moves, moves);
        QCOMPARE(parentPresses.presses, 0);
    }

    // The splash window as the program creates it.
    void splashWindow() {
        StartUp startUp;
        QVERIFY(Form6);
        QCOMPARE(Form6->pos(), QPoint(39, 114));
        QCOMPARE(Form6->size(), QSize(756, 341));
        QVERIFY(Form6->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(Form6->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(Form6->isVisible());
        QCOMPARE(Form6->ShapedForm1->geometry(), QRect(0, 0, 756, 341));
        QVERIFY(!Form6->ShapedForm1->isVisible());
        QVERIFY(Form6->ShapedForm1->Draggable());
        QVERIFY(Form6->ShapedForm1->Bitmap().isNull());
        const QRegion outline = RegionOf(StoredLettering());
        QCOMPARE(Form6->mask(), outline);
        QCOMPARE(outline.boundingRect(), QRect(QPoint(14, 28), QPoint(616, 63)));
    }
};

QTEST_MAIN(ShapedFormTest)
#include "tst_shapedform.moc"
