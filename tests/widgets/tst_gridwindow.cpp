// The "Grid" window on its own: off at first, cells or squares, its colour and thickness, and
// every change told.
#include "app/GridWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

// Drives the grid window's controls one after another and checks the look it reports, both from
// Look() and from the GridLook that Changed carries. The steps build on each other in one window,
// so their order matters. The spy keeps signal arguments as QVariant, from which value<GridLook>()
// takes them back.
Q_DECLARE_METATYPE(GridLook)

class TestGridWindow : public QObject {
    Q_OBJECT

private slots:
    void lookFollowsTheControls() {
        GridWindow window;
        window.show();
        GridLook look = window.Look();
        QVERIFY(!look.shown);
        QVERIFY(look.shape.kind == workspace::GridShape::Kind::Cells);
        QCOMPARE(look.shape.columns, 3);
        QCOMPARE(look.color, TColor::FromRgb(0, 0, 0));
        QVERIFY(!window.SideBox->isEnabled());

        // Attached only after the starting look is read, so the count of 1 below belongs to the
        // click alone.
        QSignalSpy changed(&window, &GridWindow::Changed);
        QTest::mouseClick(window.ShowBox, Qt::LeftButton);
        QCOMPARE(changed.count(), 1);
        QVERIFY(changed.last().at(0).value<GridLook>().shown);

        window.RowsBox->setValue(5);
        QCOMPARE(changed.last().at(0).value<GridLook>().shape.rows, 5);
        QTest::mouseClick(window.SquaresButton, Qt::LeftButton);
        look = window.Look();
        QVERIFY(look.shape.kind == workspace::GridShape::Kind::Squares);
        // No step sets the side, so 100 is what the window starts with.
        QCOMPARE(look.shape.side, 100.0);
        QVERIFY(window.SideBox->isEnabled() && !window.ColumnsBox->isEnabled());
        window.ColourBox->setCurrentIndex(2);
        window.ThicknessBox->setValue(3);
        // The last signal came from the thickness, yet it must still hold the red chosen before
        // it: each change tells the whole look.
        look = changed.last().at(0).value<GridLook>();
        QCOMPARE(look.color, TColor::FromRgb(255, 0, 0));
        QCOMPARE(look.thickness, 3);
    }
};

QTEST_MAIN(TestGridWindow)
#include "tst_gridwindow.moc"
