// The "Main colours" window on its own: a picture's dominant colours listed with their shares,
// a click or Enter on one picking it, and all of them sent to the mixing sheet at once.
#include "app/MainColoursWindow.h"

#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

Q_DECLARE_METATYPE(TColor)
Q_DECLARE_METATYPE(std::vector<TColor>)

namespace {

// Four flat blocks of 40, 30, 20 and 10 % of the picture, and their colours.
const TColor kBlocks[] = {TColor::FromRgb(30, 60, 140), TColor::FromRgb(200, 170, 90),
                          TColor::FromRgb(110, 20, 30), TColor::FromRgb(250, 250, 245)};

QImage Blocks() {
    QImage image(100, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 100; ++x) {
            const TColor c = kBlocks[x < 40 ? 0 : x < 70 ? 1 : x < 90 ? 2 : 3];
            image.setPixel(x, y, qRgb(c.Red(), c.Green(), c.Blue()));
        }
    }
    return image;
}

} // namespace

class TestMainColours : public QObject {
    Q_OBJECT

private slots:
    void listedPickedAndSent() {
        MainColoursWindow window;
        window.show();
        QVERIFY(!window.AllToSheetButton->isEnabled());
        window.SetPicture(Blocks());
        const QStringList expected = {
            "#1E3C8C, 40 % of the picture", "#C8AA5A, 30 % of the picture",
            "#6E141E, 20 % of the picture", "#FAFAF5, 10 % of the picture"};
        QCOMPARE(window.ColourList->count(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(window.ColourList->item(i)->text(), expected[i]);
        }

        QSignalSpy picked(&window, &MainColoursWindow::Picked);
        const QRect second = window.ColourList->visualItemRect(window.ColourList->item(1));
        QTest::mouseClick(window.ColourList->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.at(0).at(0).value<TColor>(), kBlocks[1]);
        window.ColourList->setFocus();
        window.ColourList->setCurrentRow(2);
        QTest::keyClick(window.ColourList, Qt::Key_Return);
        QCOMPARE(picked.count(), 2);
        QCOMPARE(picked.at(1).at(0).value<TColor>(), kBlocks[2]);

        QSignalSpy sent(&window, &MainColoursWindow::AllToSheet);
        QTest::mouseClick(window.AllToSheetButton, Qt::LeftButton);
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(0).value<std::vector<TColor>>(),
                 (std::vector<TColor>{kBlocks[0], kBlocks[1], kBlocks[2], kBlocks[3]}));

        // Without a picture: nothing listed, nothing to send.
        window.SetPicture(QImage());
        QCOMPARE(window.ColourList->count(), 0);
        QVERIFY(!window.AllToSheetButton->isEnabled());
    }

    // The count asked for is what the list holds on a picture of many colours.
    void countFollowsTheBox() {
        QImage image(64, 64, QImage::Format_RGB32);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                image.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
            }
        }
        MainColoursWindow window;
        window.SetPicture(image);
        QCOMPARE(window.ColourList->count(), 8);
        window.CountBox->setValue(12);
        QCOMPARE(window.ColourList->count(), 12);
        window.CountBox->setValue(4);
        QCOMPARE(window.ColourList->count(), 4);
    }
};

QTEST_MAIN(TestMainColours)
#include "tst_maincolours.moc"
