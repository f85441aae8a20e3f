// .xls files are read by the reader process: whatever the file does to it (crash, loop, eat
// memory, write without end or write garbage), the read ends in a refusal with a reason and
// this process goes on. Byte-flipped copies of the fixture show it against the real reader;
// stand-in readers (a shell made to misbehave) show each limit on its own. Workbooks written
// here byte by byte show the texts the library cannot read whole, read whole, and the
// password-protected .xlsx told apart from a damaged file. And the reader never outlives the
// program that started it, nor its own time.
#include "XlsFiles.h"
#include "core/exchange/Workbook.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace kalmor;
using namespace Qt::StringLiterals;
using workbook_detail::XlsReader;
using workbook_detail::XlsReaderSetup;

namespace {

const QString kFixture = QStringLiteral(KALMOR_SOURCE_DIR "/tests/data/zy.xls");
const QString kBroken = u"读取时出错，文件可能已损坏"_s;
const QString kDamaged = u"文件已损坏或不是Excel文件"_s;
const QString kPassword = u"文件有密码保护，请先在Excel中取消密码"_s;

// Texts long enough to cross several records of the shared table, each character telling
// its place, so a piece lost, doubled or shifted shows.
QString asciiText(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'A' + i % 26 + (i / 26 % 2) * (u'a' - u'A'));
    return s;
}
QString cjkText(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(char16_t(0x4E00 + i % 5000));
    return s;
}

// The reader process that is a child of `parent`, 0 while there is none.
pid_t readerChildOf(qint64 parent)
{
    QDirIterator it(u"/proc"_s, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        QFile stat(it.next() + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ...": the name may hold blanks, so count from its ")".
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> after = line.mid(close + 2).split(' ');
        if (close > 0 && after.size() > 1 && after[1].toLongLong() == parent &&
            line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1) == "kalmor-xlsread")
            return pid_t(it.fileName().toInt());
    }
    return 0;
}

// Waits for a child (one of ours, or an orphan that came to us) to end; false past the time.
bool reaped(pid_t pid, int &status, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return true;
        QThread::msleep(20);
    }
    return false;
}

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

    // Copies of the fixture, and of a workbook of the cells the reader reads itself (formulas,
    // rich texts, booleans and errors; in regular sectors and in the mini stream), with one to
    // four bytes changed anywhere (a fixed seed: the same copies every run). None may take this
    // process down; each is read or refused with a reason.
    void byteFlippedCopies_data()
    {
        QTest::addColumn<QByteArray>("original");
        using test::XlsCell;
        const QList<XlsCell> cells{{0, 0, XlsCell::Text, u"货品编号"_s},
                                   {0, 1, XlsCell::Text, u"货品名称"_s},
                                   {1, 0, XlsCell::Formula, u"F001"_s},
                                   {1, 1, XlsCell::RichText, u"雪糕大"_s},
                                   {1, 2, XlsCell::Formula, 45352.0, 164},
                                   {1, 3, XlsCell::Formula, true},
                                   {1, 4, XlsCell::BoolErr, {}, 0, 0x07},
                                   {2, 0, XlsCell::Formula, cjkText(5000)},
                                   {2, 1, XlsCell::Number, 3.15}};
        QTest::newRow("the fixture") << fixture();
        QTest::newRow("formulas") << test::XlsWorkbook(cells, {false, true, false});
        QTest::newRow("formulas, small") << test::XlsWorkbook(cells.mid(0, 7), {true, false, false});
    }
    void byteFlippedCopies()
    {
        QFETCH(QByteArray, original);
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

    // Texts longer than the library follows over the shared table's records come whole, in
    // their cells, beside the short ones; the cells keep their places whatever the texts'
    // order in the table.
    void longTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("narrowTails");
        QTest::addColumn<bool>("moreLongTexts");  // on both sheets, before and after it in the table
        QTest::newRow("20,000 one-byte characters") << asciiText(20000) << false << false;
        QTest::newRow("8,210 Chinese characters") << cjkText(8210) << false << false;
        QTest::newRow("32,767 Chinese characters, the most a cell holds") << cjkText(32767) << false << true;
        QTest::newRow("Chinese, then one-byte characters kept one byte wide")
            << cjkText(3000) + asciiText(20000) << true << true;
        // The library's own reading, as before.
        QTest::newRow("over one seam only") << cjkText(5000) << false << false;
        QTest::newRow("short") << u"职员姓名"_s << false << false;
    }
    void longTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, narrowTails);
        QFETCH(bool, moreLongTexts);
        QList<test::XlsTextCell> first{{0, 0, u"职员编号"_s}, {0, 1, u"职员姓名"_s}, {1, 0, u"E001"_s},
                                       {1, 1, text},          {1, 2, u"之后"_s},    {3, 0, u"E002"_s},
                                       {3, 1, text}};
        QList<test::XlsTextCell> second{{2, 1, u"E001"_s}};
        if (moreLongTexts) {
            second.prepend({0, 0, cjkText(9000) + u"第二张"_s});
            first.prepend({5, 0, asciiText(17000)});
        }
        const QString path = dir.filePath(u"long.xls"_s);
        QVERIFY(writeFile(path, test::XlsWithTexts(first, second, narrowTails)));
        QVector<SheetRow> rows;
        QString error;
        QVERIFY2(ReadFirstSheet(path, rows, &error), qPrintable(error));
        QCOMPARE(rows.size(), moreLongTexts ? 6 : 4);
        QCOMPARE(rows[0], (SheetRow{u"职员编号"_s, u"职员姓名"_s}));
        QCOMPARE(SheetCell(rows[1], 1).toString().size(), text.size());
        QCOMPARE(rows[1], (SheetRow{u"E001"_s, text, u"之后"_s}));
        QVERIFY(rows[2].isEmpty());
        QCOMPARE(rows[3], (SheetRow{u"E002"_s, text}));
        if (moreLongTexts)
            QCOMPARE(rows[5], SheetRow{asciiText(17000)});
    }

    // A damaged table or cell still reads as damaged, not as a workbook without sheets; also
    // where the reader reads the table itself (a long text, here on the other sheet), never as
    // a sheet whose cell is silently empty.
    void damagedTexts_data()
    {
        QTest::addColumn<bool>("longText");
        QTest::newRow("the library's table") << false;
        QTest::newRow("the reader's own table") << true;
    }
    void damagedTexts()
    {
        QFETCH(bool, longText);
        QList<test::XlsTextCell> second;
        if (longText)
            second << test::XlsTextCell{0, 0, cjkText(9000)};
        QByteArray book = test::XlsWithTexts({{0, 0, u"甲"_s}, {0, 1, u"乙"_s}}, second);
        // The first sheet's second cell points past the table.
        const QByteArray label("\xFD\x00\x0A\x00", 4);
        const qsizetype cell = book.indexOf(label, book.indexOf(label) + 1);
        QVERIFY(cell > 0);
        QCOMPARE(book.mid(cell + 4, 4), QByteArray("\x00\x00\x01\x00", 4));  // row 0, column 1
        book[cell + 4 + 6] = 99;
        const QString path = dir.filePath(u"badindex.xls"_s);
        QVERIFY(writeFile(path, book));
        QVector<SheetRow> rows;
        QString error;
        QVERIFY(!ReadFirstSheet(path, rows, &error));
        QCOMPARE(error, kDamaged);
    }

    // A password-protected .xlsx is a compound file holding the encrypted package: it says so,
    // whatever its name; a Word document is no Excel file; a compound file holding neither a
    // workbook nor a package nor a document is damaged.
    void passwordProtectedPackage_data()
    {
        QTest::addColumn<QStringList>("streams");
        QTest::addColumn<QString>("error");
        QTest::newRow("encrypted package") << QStringList{u"EncryptionInfo"_s, u"EncryptedPackage"_s} << kPassword;
        QTest::newRow("names in other case") << QStringList{u"encryptioninfo"_s, u"ENCRYPTEDPACKAGE"_s} << kPassword;
        QTest::newRow("Word document") << QStringList{u"WordDocument"_s} << u"不是Excel文件(.xls或.xlsx)"_s;
        QTest::newRow("something else") << QStringList{u"Contents"_s} << kDamaged;
    }
    void passwordProtectedPackage()
    {
        QFETCH(QStringList, streams);
        QFETCH(QString, error);
        QList<QPair<QString, QByteArray>> parts;
        for (const QString &s : streams)
            parts << qMakePair(s, QByteArray(8192, char(0x5A)));
        for (const QString name : {u"locked.xlsx"_s, u"locked.xls"_s}) {
            const QString path = dir.filePath(name);
            QVERIFY(writeFile(path, test::CompoundFileBytes(parts)));
            QVector<SheetRow> rows;
            QString why;
            QVERIFY(!ReadFirstSheet(path, rows, &why));
            QCOMPARE(why, error);
        }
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

    // Killed with kill -9 while the reader reads (here it waits on a pipe nobody writes to, as
    // long as a slow file would take), the program leaves no reader behind: the reader is
    // killed with it. It comes to this process as an orphan, which tells how it ended.
    void endsWithTheProgram()
    {
        const QString fifo = dir.filePath(u"slow.xls"_s);
        QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        QVERIFY(prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);
        const auto notReaper = qScopeGuard([] { prctl(PR_SET_CHILD_SUBREAPER, 0); });
        QProcess program;
        program.start(QCoreApplication::applicationFilePath(), {u"--read-as-program"_s, fifo});
        QVERIFY(program.waitForStarted());
        pid_t reader = 0;
        QTRY_VERIFY_WITH_TIMEOUT((reader = readerChildOf(program.processId())) != 0, 10000);
        ::kill(pid_t(program.processId()), SIGKILL);
        QVERIFY(program.waitForFinished());
        int status = 0;
        const bool ended = reaped(reader, status, 10000);
        if (!ended) {
            ::kill(reader, SIGKILL);
            reaped(reader, status, 5000);
        }
        QVERIFY2(ended, "the reader outlived the program");
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGKILL);
    }

    // On its own, the reader keeps its own time and processor time, and ends when it is up.
    void keepsItsOwnTime()
    {
        const QString fifo = dir.filePath(u"stuck.xls"_s);
        QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        QProcess reader;
        reader.start(QCoreApplication::applicationDirPath() + u"/kalmor-xlsread"_s, {u"--seconds"_s, u"3"_s, fifo});
        QVERIFY(reader.waitForStarted());
        const QString limits = u"/proc/%1/limits"_s.arg(reader.processId());
        const auto cpuLimit = [&] {
            QFile f(limits);
            if (!f.open(QIODevice::ReadOnly))
                return QByteArray();
            for (const QByteArray &line : f.readAll().split('\n'))
                if (line.startsWith("Max cpu time"))
                    return line.simplified();
            return QByteArray();
        };
        QTRY_COMPARE_WITH_TIMEOUT(cpuLimit(), QByteArray("Max cpu time 3 4 seconds"), 2500);
        QVERIFY(reader.waitForFinished(15000));
        QCOMPARE(reader.exitStatus(), QProcess::CrashExit);
        QCOMPARE(reader.exitCode(), SIGALRM);
    }
};

// Run with --read-as-program FILE, this is the program in endsWithTheProgram: it reads the file
// through the reader process, and is killed meanwhile.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--read-as-program") == 0) {
        QVector<SheetRow> rows;
        QString error;
        workbook_detail::SheetBuilder sheet(rows, 0);
        workbook_detail::ReadXls(QString::fromLocal8Bit(argv[2]), sheet, &error);
        return 0;
    }
    TestXlsReader test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_xlsreader.moc"
