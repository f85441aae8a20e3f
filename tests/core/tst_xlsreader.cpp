// .xls files are read by the reader process: whatever the file does to it (crash, loop, eat
// memory, write without end or write garbage), the read ends in a refusal with a reason and
// this process goes on. Byte-flipped copies of the fixture show it against the real reader;
// stand-in readers (a shell made to misbehave) show each limit on its own.
#include "core/Workbook.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;
using workbook_detail::XlsReader;
using workbook_detail::XlsReaderSetup;

namespace {

const QString kFixture = QStringLiteral(KALMOR_SOURCE_DIR "/tests/data/zy.xls");
const QString kBroken = u"读取时出错，文件可能已损坏"_s;

QByteArray fixture()
{
    QFile f(kFixture);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// The reader setup of one test, put back afterwards.
class ReaderOverride {
public:
    ReaderOverride() : m_saved(XlsReader()) {}
    ~ReaderOverride() { XlsReader() = m_saved; }

private:
    XlsReaderSetup m_saved;
};

}  // namespace

class TestXlsReader : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // The fixture through the real reader, as tst_workbook reads it, and a file that is gone.
    void readsTheFixture()
    {
        QVector<SheetRow> rows;
        QString error;
        QVERIFY2(ReadFirstSheet(kFixture, rows, &error), qPrintable(error));
        QCOMPARE(SheetCell(rows.value(1), 0), QVariant(u"E001"_s));
        // Only the columns asked for are kept.
        QVERIFY(ReadFirstSheet(kFixture, rows, &error, 2));
        for (const SheetRow &r : rows)
            QVERIFY(r.size() <= 2);
    }

    // Copies of the fixture with one to four bytes changed anywhere (a fixed seed: the same
    // copies every run). None may take this process down; each is read or refused with a reason.
    void byteFlippedCopies()
    {
        const QByteArray original = fixture();
        QVERIFY(!original.isEmpty());
        ReaderOverride keep;
        XlsReader().timeLimitMs = 5000;
        QRandomGenerator random(20240611);
        const QString path = dir.filePath(u"flipped.xls"_s);
        QElapsedTimer clock;
        clock.start();
        int read = 0, refused = 0;
        QMap<QString, int> reasons;
        for (int i = 0; i < 300; ++i) {
            QByteArray copy = original;
            const int flips = 1 + int(random.bounded(4));
            for (int k = 0; k < flips; ++k)
                copy[int(random.bounded(copy.size()))] = char(random.bounded(256));
            QVERIFY(writeFile(path, copy));
            QVector<SheetRow> rows;
            QString error;
            if (ReadFirstSheet(path, rows, &error)) {
                ++read;
                QVERIFY(error.isEmpty());
            } else {
                ++refused;
                QVERIFY(!error.isEmpty());
                QVERIFY(rows.isEmpty());
                ++reasons[error];
            }
        }
        qInfo() << read << "read," << refused << "refused in" << clock.elapsed() << "ms:" << reasons;
    }

    // Copies of the fixture the library crashes on (found by flipping bytes): the reader dies,
    // the read is refused, and this process goes on.
    void filesThatCrashTheLibrary_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("value");
        QTest::newRow("byte 2602") << 2602 << 0xCF;
        QTest::newRow("byte 2940") << 2940 << 0x53;
    }
    void filesThatCrashTheLibrary()
    {
        QFETCH(int, offset);
        QFETCH(int, value);
        QByteArray copy = fixture();
        copy[offset] = char(value);
        const QString path = dir.filePath(u"broken.xls"_s);
        QVERIFY(writeFile(path, copy));
        QVector<SheetRow> rows;
        QString error;
        QVERIFY(!ReadFirstSheet(path, rows, &error));
        QCOMPARE(error, kBroken);
        QVERIFY(rows.isEmpty());
        // And the next file reads as ever.
        QVERIFY(ReadFirstSheet(kFixture, rows, &error));
    }

    // Each limit on its own, with a shell standing in for the reader.
    void misbehavingReaders_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("error");
        QTest::newRow("crashes") << u"kill -SEGV $$"_s << kBroken;
        QTest::newRow("is killed") << u"kill -KILL $$"_s << kBroken;
        QTest::newRow("hangs") << u"exec sleep 60"_s << u"读取超时，文件可能已损坏"_s;
        // Doubles a text until the memory limit stops it (at 128 MiB, before 256 MiB); without
        // the limit it would end well.
        QTest::newRow("eats memory") << u"a=x; i=0; while [ $i -lt 28 ]; do a=$a$a; i=$((i+1)); done; printf E"_s << kBroken;
        QTest::newRow("writes without end") << u"exec yes"_s << u"文件太大：读出的内容超过16MB"_s;
        QTest::newRow("writes garbage") << u"printf 'Zgarbage'"_s << kBroken;
        QTest::newRow("stops halfway") << u"printf 'C\\001\\000\\000\\000'"_s << kBroken;
        QTest::newRow("ends well but exits badly") << u"printf E; exit 3"_s << kBroken;
        QTest::newRow("says the file is damaged") << u"printf 'F\\002'"_s << u"文件已损坏或不是Excel文件"_s;
        QTest::newRow("says it ran out of memory") << u"printf 'F\\005'"_s << u"读取所需的内存超过限制，文件可能已损坏"_s;
        QTest::newRow("cannot be started") << QString() << u"不能启动读取程序kalmor-xlsread，请重新安装本程序"_s;
    }
    void misbehavingReaders()
    {
        QFETCH(QString, script);
        QFETCH(QString, error);
        ReaderOverride keep;
        XlsReaderSetup &setup = XlsReader();
        setup.program = script.isEmpty() ? dir.filePath(u"no-such-reader"_s) : u"/bin/sh"_s;
        setup.leadingArguments = script.isEmpty() ? QStringList() : QStringList{u"-c"_s, script, u"reader"_s};
        // Long enough for the shell to reach its memory limit on a busy machine, short for the hang.
        setup.timeLimitMs = script.contains(u"sleep"_s) ? 1500 : 20000;
        setup.memoryLimit = qint64(128) << 20;
        setup.outputLimit = qint64(16) << 20;
        QElapsedTimer clock;
        clock.start();
        QVector<SheetRow> rows;
        QString why;
        QVERIFY(!ReadFirstSheet(kFixture, rows, &why));
        QCOMPARE(why, error);
        QVERIFY(rows.isEmpty());
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestXlsReader)
#include "tst_xlsreader.moc"
