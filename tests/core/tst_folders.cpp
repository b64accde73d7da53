// The folders the extended mode remembers between runs, as the text it keeps them in, and the
// name a mixing sheet is first offered under.
#include "workspace/Folders.h"

#include <QTest>

#include <string>

using workspace::RememberedFolders;

// Checks the text form of the remembered folders in both directions, the texts that reading
// refuses, and the sheet name derived from a picture's path. Each test takes its rows from the
// slot of the same name ending in _data, which Qt Test runs before it. Texts and messages are
// compared exactly, so a changed word or space in them fails here.
class TestFolders : public QObject {
    Q_OBJECT

private slots:
    void textReadBack_data();
    void textReadBack();
    void damagedTextIsRefused_data();
    void damagedTextIsRefused();
    void sheetNamedAfterThePicture_data();
    void sheetNamedAfterThePicture();
};

void TestFolders::textReadBack_data() {
    QTest::addColumn<QString>("pictures");
    QTest::addColumn<QString>("sheets");
    QTest::addColumn<QByteArray>("text");
    // The folder name runs to the end of its line, so the space in "Mixing sheets" needs no
    // quoting.
    QTest::newRow("both") << "/home/ana/Photos"
                          << "/home/ana/Mixing sheets"
                          << QByteArray("Tintavo folders 1\npictures /home/ana/Photos\n"
                                        "sheets /home/ana/Mixing sheets\n");
    // An empty folder gets no line at all, and other letters are written as UTF-8.
    QTest::newRow("only pictures") << "/srv/café ☀"
                                   << "" << QByteArray("Tintavo folders 1\npictures /srv/café ☀\n");
    QTest::newRow("none") << ""
                          << "" << QByteArray("Tintavo folders 1\n");
}

void TestFolders::textReadBack() {
    QFETCH(QString, pictures);
    QFETCH(QString, sheets);
    QFETCH(QByteArray, text);
    const RememberedFolders folders{pictures.toStdString(), sheets.toStdString()};
    QCOMPARE(QByteArray::fromStdString(workspace::FoldersText(folders)), text);
    const workspace::ReadFolders read = workspace::ReadFoldersText(text.toStdString());
    // Checked before the dereference below; the reader's own problem text explains a failure.
    QVERIFY2(read.folders, read.problem.c_str());
    QVERIFY(*read.folders == folders);
    // Written on Windows, or by a later version with settings of its own: the same folders.
    QByteArray other = text;
    // The line ends are replaced first, so the added line ends in a bare newline and the text
    // mixes both kinds. The unknown "zoom" line must be passed over, not refused.
    other.replace("\n", "\r\n").append("zoom 2\n");
    QVERIFY(workspace::ReadFoldersText(other.toStdString()).folders == folders);
}

void TestFolders::damagedTextIsRefused_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("problem");
    QTest::newRow("empty") << QByteArray() << "It is not a list of folders.";
    QTest::newRow("another file") << QByteArray("Tintavo paints 1\nset acrylics\n")
                                  << "It is not a list of folders.";
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n", 8) << "It is not a list of folders.";
    QTest::newRow("no folder named")
        << QByteArray("Tintavo folders 1\npictures\n") << "Line 2 names no folder.";
    // The heading is valid here, so it is the length that must cause the refusal.
    QTest::newRow("far too long") << QByteArray("Tintavo folders 1\n") + QByteArray(20000, 'x')
                                  << "It is far longer than a list of folders is.";
}

void TestFolders::damagedTextIsRefused() {
    QFETCH(QByteArray, text);
    QFETCH(QString, problem);
    const workspace::ReadFolders read = workspace::ReadFoldersText(text.toStdString());
    // A refusal leaves the folders unset, so no half-read list can be used.
    QVERIFY(!read.folders);
    QCOMPARE(QString::fromStdString(read.problem), problem);
}

void TestFolders::sheetNamedAfterThePicture_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("a photo") << "EveningGlow.jpg"
                             << "EveningGlow.gpl";
    QTest::newRow("a path") << "/home/ana/Photos/EveningGlow.jpg"
                            << "EveningGlow.gpl";
    // The last suffix alone is replaced.
    QTest::newRow("two dots") << "walk.2024.png"
                              << "walk.2024.gpl";
    QTest::newRow("no suffix") << "scan"
                               << "scan.gpl";
    // A dot at the start of the name does not begin a suffix, so the new one is added after it.
    QTest::newRow("only a suffix") << ".jpg"
                                   << ".jpg.gpl";
    // The search for a dot must stop at the last slash, or the folder's name would be cut.
    QTest::newRow("a dot in the folder") << "/home/a.b/sky"
                                         << "sky.gpl";
    // Without a picture there is no name to offer, not a lone ".gpl".
    QTest::newRow("nothing") << ""
                             << "";
}

void TestFolders::sheetNamedAfterThePicture() {
    QFETCH(QString, picture);
    QFETCH(QString, sheet);
    QCOMPARE(QString::fromStdString(workspace::SheetFileNameFor(picture.toStdString())), sheet);
}

QTEST_APPLESS_MAIN(TestFolders)
#include "tst_folders.moc"
