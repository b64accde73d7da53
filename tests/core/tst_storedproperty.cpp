// The byte-property framing of window definitions and the declaring of such properties.
#include "outline/StoredProperty.h"

#include <QTest>

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

Q_DECLARE_METATYPE(Bytes)

class StoredPropertyTest : public QObject {
    Q_OBJECT

private slots:
    void framesNameTagCountBytes() {
        const Bytes payload = {0, 0, 0, 0};
        const Bytes expected = {5, 'M', 'a', 's', 'k', '2', 0x0A, 4, 0, 0, 0, 0, 0, 0, 0};
        QCOMPARE(stored::FrameBinaryProperty("Mask2", payload), expected);
    }

    void readsASequenceBack() {
        Bytes framed = stored::FrameBinaryProperty("Mask2", Bytes{1, 2, 3});
        const Bytes second = stored::FrameBinaryProperty("", Bytes{});
        framed.insert(framed.end(), second.begin(), second.end());
        const auto properties = stored::ReadBinaryProperties(framed);
        QVERIFY(properties);
        const std::vector<stored::BinaryProperty> expected = {{"Mask2", {1, 2, 3}}, {"", {}}};
        QCOMPARE(*properties, expected);
    }

    void brokenFramingReadsNothing_data() {
        QTest::addColumn<Bytes>("framed");
        QTest::newRow("name cut short") << Bytes{5, 'M', 'a'};
        QTest::newRow("tag missing") << Bytes{1, 'M'};
        QTest::newRow("other value tag") << Bytes{1, 'M', 0x06, 0, 0, 0, 0};
        QTest::newRow("count cut short") << Bytes{1, 'M', 0x0A, 1, 0};
        QTest::newRow("count beyond the bytes") << Bytes{1, 'M', 0x0A, 2, 0, 0, 0, 7};
        QTest::newRow("huge count") << Bytes{1, 'M', 0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 7};
        QTest::newRow("good, then broken") << Bytes{1, 'M', 0x0A, 1, 0, 0, 0, 7, 1};
    }
    void brokenFramingReadsNothing() {
        QFETCH(Bytes, framed);
        QVERIFY(!stored::ReadBinaryProperties(framed));
    }

    // A component declares its properties once; the reader hands each the bytes stored under
    // its name, the writer stores those that have data, in declared order.
    void declaredPropertiesAreReadAndWritten() {
        std::vector<std::string> read;
        auto declare = [&read](stored::Filer& filer) {
            filer.DefineBinaryProperty(
                "Mask2",
                [&read](std::span<const std::uint8_t> b) {
                    read.push_back("Mask2:" + std::to_string(b.size()));
                },
                [] {
                    return Bytes{9, 9};
                },
                true);
            filer.DefineBinaryProperty(
                "Unused", [&read](std::span<const std::uint8_t>) { read.push_back("Unused"); },
                [] { return Bytes{1}; }, false);
        };

        stored::PropertyWriter writer;
        declare(writer);
        QCOMPARE(writer.Framed(), stored::FrameBinaryProperty("Mask2", Bytes{9, 9}));

        stored::PropertyReader reader(*stored::ReadBinaryProperties(writer.Framed()));
        declare(reader);
        QCOMPARE(read, (std::vector<std::string>{"Mask2:2"}));
    }
};

QTEST_APPLESS_MAIN(StoredPropertyTest)
#include "tst_storedproperty.moc"
