// The "Value groups" window on its own: the number of values and their thresholds, kept in
// order, told on every change, and the value of the colour under the pointer with its range.
#include "app/ValueGroupsWindow.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

Q_DECLARE_METATYPE(std::vector<double>)

class TestValueGroups : public QObject {
    Q_OBJECT

private slots:
    void thresholdsFollowTheControls() {
        ValueGroupsWindow window;
        window.show();
        QSignalSpy changed(&window, &ValueGroupsWindow::Changed);
        QCOMPARE(window.ThresholdBoxes().size(), std::size_t{2});
        QCOMPARE(window.ThresholdBoxes()[0]->value(), 33.3);
        QCOMPARE(window.ThresholdBoxes()[1]->value(), 66.7);

        // Typed into the first box: the thresholds follow, and the second box cannot go
        // below it.
        QDoubleSpinBox* first = window.ThresholdBoxes()[0];
        first->selectAll();
        QTest::keyClicks(first, "45");
        QTest::keyClick(first, Qt::Key_Enter);
        QVERIFY(!changed.isEmpty());
        QCOMPARE(changed.last().at(0).value<std::vector<double>>().front(), 45.0);
        QCOMPARE(window.ThresholdBoxes()[1]->minimum(), 45.1);
        QCOMPARE(first->maximum(), 66.6);

        // Five values, split evenly; "Split evenly" undoes a change.
        window.CountBox->setValue(5);
        QCOMPARE(window.Thresholds(), (std::vector<double>{20.0, 40.0, 60.0, 80.0}));
        QCOMPARE(window.ThresholdBoxes().size(), std::size_t{4});
        window.ThresholdBoxes()[2]->setValue(70.0);
        QCOMPARE(window.Thresholds()[2], 70.0);
        QTest::mouseClick(window.EvenButton, Qt::LeftButton);
        QCOMPARE(changed.last().at(0).value<std::vector<double>>(),
                 (std::vector<double>{20.0, 40.0, 60.0, 80.0}));
    }

    void hoveredValue() {
        ValueGroupsWindow window;
        QCOMPARE(window.HoverLabel->text(),
                 QString("Point at the picture to see a colour's value."));
        window.ShowHovered(TColor::FromRgb(119, 119, 119)); // L* 50
        QCOMPARE(window.HoverLabel->text(),
                 QString("Under the pointer: value 2 of 3, L* 33.3 to 66.7"));
        window.ShowHovered(TColor::FromRgb(255, 255, 255));
        QCOMPARE(window.HoverLabel->text(),
                 QString("Under the pointer: value 3 of 3, L* 66.7 to 100"));
        window.CountBox->setValue(2);
        QCOMPARE(window.HoverLabel->text(),
                 QString("Under the pointer: value 2 of 2, L* 50 to 100"));
        window.ShowHovered(std::nullopt);
        QCOMPARE(window.HoverLabel->text(),
                 QString("Point at the picture to see a colour's value."));
    }
};

QTEST_MAIN(TestValueGroups)
#include "tst_valuegroups.moc"
