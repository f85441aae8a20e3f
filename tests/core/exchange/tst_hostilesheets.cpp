// Workbooks made to exhaust the reader: each is read in a child process with a time budget (the
// child is stopped when it runs past it) and its peak memory measured against a budget, so a
// reader that blows up fails the test instead of taking it down. What such files must give is a
// refusal with a reason, in time and within memory; what a legitimate file of the same shape
// gives (a few CDATA pieces, entities) is read right.
#include "SheetFiles.h"

#include "core/exchange/Workbook.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kalmor;
using namespace Qt::StringLiterals;

namespace {

// Each row of test data names a kind of workbook; writeFile generates it in a temporary directory,
// readInChild runs ReadFirstSheet on it in a forked process, and the Outcome that comes back is
// held against the row's expected result, message, memory and time. The first test slot covers
// files to be refused, plus one sparse sheet that must pass when few columns are kept; the second
// covers files whose first cell must come out exactly. The messages are compared whole, so a
// change to the reader's wording or its caps must be made here too.
const QString kCellsCap = u"文件太大：工作表超过3000000个单元格"_s;
const QString kTextCap = u"文件中有单元格的文字超过32767个字符"_s;

// What a read in the child gave.
struct Outcome {
    // While this is false the other results keep their defaults and say nothing about the reader,
    // so check it first.
    bool finished = false;  // within the time budget, and the child exited normally
    bool ok = false;
    QString error;
    QVector<SheetRow> rows;  // the first rows, for the legitimate files
    // Peak resident memory of the child less what it already held before the read, so the size of
    // the test program itself doesn't count.
    double peakGrowthMB = 0;
    qint64 ms = 0;
};

// The second field of statm is the resident size in pages; with pages of 4096 bytes, 1000 pages
// give 4000 KB. An unreadable file gives 0, which makes the growth look larger, not smaller.
long residentKB()
{
    QFile f(u"/proc/self/statm"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Reads the file in a forked child and reports through a pipe; the child is killed once it runs
// past the budget. Only computation runs in the child: no thread, no event loop.
Outcome readInChild(const QString &path, int columns, int budgetMs)
{
    Outcome o;
    int fds[2];
    // No pipe, no read: the default Outcome has finished false, so the calling test fails.
    if (pipe(fds) != 0)
        return o;
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    // The child must never return from this branch, or a second copy of the test run would go on;
    // it leaves through _exit, which also skips the exit handlers inherited from the parent.
    if (pid == 0) {
        ::close(fds[0]);
        // Taken before the read, as the baseline. It is in kilobytes, the unit Linux uses for
        // ru_maxrss, so the two can be subtracted and divided by 1024 for megabytes.
        const long before = residentKB();
        QVector<SheetRow> rows;
        QString error;
        const bool ok = ReadFirstSheet(path, rows, &error, columns);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        QByteArray out;
        QDataStream s(&out, QIODevice::WriteOnly);
        // The parent takes these out in the same order and with the same types, so change both
        // ends together. Three rows are enough for the checks and keep the message short.
        s << ok << error << double(usage.ru_maxrss - before) / 1024.0 << rows.mid(0, 3);
        const char *p = out.constData();
        qsizetype left = out.size();
        // A write to a pipe may take only part of the bytes, so the rest is offered again from
        // where it stopped.
        while (left > 0) {
            const ssize_t n = ::write(fds[1], p, size_t(left));
            if (n <= 0)
                break;
            p += n;
            left -= n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray in;
    bool late = false;
    for (;;) {
        // Worked out afresh on each turn, so the budget covers the whole read and not each wait
        // for data.
        const qint64 left = budgetMs - clock.elapsed();
        if (left <= 0) {
            late = true;
            break;
        }
        pollfd pfd{fds[0], POLLIN, 0};
        // Nothing to read yet, or the wait was interrupted: the clock at the top of the loop
        // decides whether to go on.
        if (poll(&pfd, 1, int(left)) <= 0)
            continue;
        char buf[65536];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        // End of data comes once the child has exited, because the parent closed its own copy of
        // the writing end before the loop; with that copy open the read would wait until the
        // budget ran out.
        if (n <= 0)
            break;
        in.append(buf, n);
    }
    ::close(fds[0]);
    // The kill must come before waitpid, which would otherwise wait for as long as the late child
    // kept running.
    if (late)
        ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    o.ms = clock.elapsed();
    // A child that crashed was ended by a signal, so WIFEXITED is false and its output, perhaps
    // cut short, is not decoded.
    o.finished = !late && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (o.finished) {
        QDataStream s(in);
        s >> o.ok >> o.error >> o.peakGrowthMB >> o.rows;
    }
    return o;
}

// The content goes in as it is, unescaped, so that callers can pass bare ampersands, CDATA and
// entity references.
QByteArray inlineCell(const QByteArray &ref, const QByteArray &content)
{
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + content + "</t></is></c>";
}

const QByteArray kWorkbookHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// Kept apart from the head so that a DOCTYPE can go between them. The sheet's name is the
// reference &x;, so the entity is used and not merely declared.
const QByteArray kWorkbookBody =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"&x;\" "
    "sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";

// Each entity from x1 to x9 is ten references to the one before, so x9 stands for 10^9 copies of
// "ha", two billion characters, from a declaration of under a kilobyte. The root must be the name
// of the document's outermost element.
QByteArray billionLaughs(const QByteArray &root)
{
    QByteArray dtd = "<!DOCTYPE " + root + " [<!ENTITY x0 \"ha\">";
    for (int i = 1; i <= 9; ++i)
        dtd += "<!ENTITY x" + QByteArray::number(i) + " \"" + QByteArray("&x" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
    return dtd + "<!ENTITY x \"&x9;\">]>";
}

// The hostile files, by name; each writes `path`.
bool writeFile(const QString &kind, const QString &path)
{
    if (kind == u"sparse XFD"_s) {
        // One number per row in the last column: a 27 KB file.
        QByteArray rows;
        // XFD is column 16384, so with every column kept 5000 rows span 81,920,000 cells, far past
        // the cap of 3,000,000. With 33 columns kept the lone number in each row lies outside
        // them.
        for (int r = 1; r <= 5000; ++r)
            rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"XFD" + QByteArray::number(r) + "\"><v>1</v></c></row>";
        return test::WriteMinimalXlsx(path, test::SheetXml(rows));
    }
    if (kind == u"column AG"_s) {
        QByteArray rows;
        // AG is column 33, the last one kept, so keeping 33 columns leaves nothing out: 100,000
        // rows of 33 cells make 3,300,000, just over the cap.
        for (int r = 1; r <= 100000; ++r)
            rows += "<row><c r=\"AG" + QByteArray::number(r) + "\"><v>1</v></c></row>";
        return test::WriteMinimalXlsx(path, test::SheetXml(rows));
    }
    if (kind == u"shared strings"_s) {
        // 100 MiB of one-letter strings, a few hundred kilobytes packed.
        QByteArray sst = "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        // One entry is 17 bytes, so this makes 6,168,094 strings, over the cap of 1,000,000,
        // although the sheet uses only the first.
        sst += QByteArray("<si><t>a</t></si>").repeated((100 << 20) / 17);
        sst += "</sst>";
        return test::WriteMinimalXlsx(path, test::SheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"), sst);
    }
    if (kind == u"unpacked limit"_s) {
        // The one cell is ordinary; 130 MiB of spaces after it carry the part past the 128MB limit
        // while packing down to very little.
        const QByteArray sheet = test::SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + QByteArray(130 << 20, ' '));
        return test::WriteMinimalXlsx(path, sheet);
    }
    if (kind == u"ampersands"_s)
        return test::WriteMinimalXlsx(path, test::SheetXml("<row r=\"1\">" + inlineCell("A1", QByteArray(4 << 20, '&')) + "</row>"));
    // A million pieces of one letter each: the text passes 32767 characters only when the pieces
    // are counted together, as no single piece is long.
    if (kind == u"CDATA pieces"_s)
        return test::WriteMinimalXlsx(
            path, test::SheetXml("<row r=\"1\">" + inlineCell("A1", QByteArray("<![CDATA[a]]>").repeated(1000000)) + "</row>"));
    if (kind == u"long text"_s)
        return test::WriteMinimalXlsx(path, test::SheetXml("<row r=\"1\">" + inlineCell("A1", QByteArray(40000, 'x')) + "</row>"));
    if (kind == u"billion laughs"_s)
        return test::WriteMinimalXlsx(path, test::SheetXml({}), {}, kWorkbookHead + billionLaughs("workbook") + kWorkbookBody);
    if (kind == u"external entity"_s)
        return test::WriteMinimalXlsx(path, test::SheetXml({}), {},
                                      kWorkbookHead + "<!DOCTYPE workbook [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
                                          kWorkbookBody);
    if (kind == u"entity in the sheet"_s)
        return test::WriteMinimalXlsx(path, kWorkbookHead + billionLaughs("worksheet") +
                                                "<worksheet><sheetData><row r=\"1\">" + inlineCell("A1", "&x;") +
                                                "</row></sheetData></worksheet>");
    // The comment stands between the XML declaration and the DOCTYPE, so the declaration of
    // entities is not the first thing a reader meets.
    if (kind == u"entity in the strings"_s)
        return test::WriteMinimalXlsx(path, test::SheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"),
                                      kWorkbookHead + "<!-- a comment first --><!DOCTYPE sst [<!ENTITY x SYSTEM \"/etc/passwd\">]>"
                                                      "<sst><si><t>&x;</t></si></sst>");
    // An ampersand inside CDATA is plain text, so the cell must read "a&" a thousand times over:
    // 2000 characters, well within the cap.
    if (kind == u"few CDATA pieces"_s)
        return test::WriteMinimalXlsx(
            path, test::SheetXml("<row r=\"1\">" + inlineCell("A1", QByteArray("<![CDATA[a&]]>").repeated(1000)) + "</row>"));
    // Mixes proper references, decimal and hexadecimal ones included, with two broken ones: "&amp"
    // without its semicolon and the empty "&#;". The broken ones must stay in the text as written.
    if (kind == u"references"_s)
        return test::WriteMinimalXlsx(
            path, test::SheetXml("<row r=\"1\">" + inlineCell("A1", "R&amp;D &amp &#20013;&#x6587; &lt;&gt; &#;") + "</row>"));
    // An unknown kind fails the caller's check, so a misspelled name in the test data can't pass
    // unnoticed.
    return false;
}

}  // namespace

class TestHostileSheets : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void hostileFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("columns");  // kept columns, 0 all; 33 is the goods sheet's
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("memoryMB");
        QTest::addColumn<int>("seconds");
        // The columns past the headings are passed over; read all, the sheet is too large.
        QTest::newRow("sparse sheet, column XFD, the import's columns") << u"sparse XFD"_s << 33 << true << QString() << 32 << 10;
        // The same file as the row above: only the number of columns kept turns a good read into a
        // refusal.
        QTest::newRow("sparse sheet, column XFD, every column") << u"sparse XFD"_s << 0 << false << kCellsCap << 200 << 10;
        QTest::newRow("a number per row in column AG") << u"column AG"_s << 33 << false << kCellsCap << 200 << 10;
        QTest::newRow("100 MiB of one-letter shared strings")
            << u"shared strings"_s << 33 << false << u"文件太大：共享文字超过1000000条"_s << 250 << 20;
        QTest::newRow("a part past the unpacked limit")
            << u"unpacked limit"_s << 33 << false << u"文件太大：解压后的内容超过128MB"_s << 200 << 20;
        QTest::newRow("4 MB of & in one cell") << u"ampersands"_s << 33 << false << kTextCap << 100 << 5;
        QTest::newRow("a million CDATA pieces in one cell") << u"CDATA pieces"_s << 33 << false << kTextCap << 100 << 5;
        QTest::newRow("a cell longer than a cell may be") << u"long text"_s << 33 << false << kTextCap << 32 << 5;
        QTest::newRow("billion laughs in the workbook")
            << u"billion laughs"_s << 33 << false << u"文件已损坏或格式不受支持"_s << 32 << 5;
        QTest::newRow("external entity in the workbook")
            << u"external entity"_s << 33 << false << u"文件已损坏或格式不受支持"_s << 32 << 5;
        QTest::newRow("entities declared in the sheet")
            << u"entity in the sheet"_s << 33 << false << u"文件已损坏或格式不受支持"_s << 32 << 5;
        QTest::newRow("external entity in the shared strings")
            << u"entity in the strings"_s << 33 << false << u"文件已损坏或格式不受支持"_s << 32 << 5;
    }
    void hostileFiles()
    {
        QFETCH(QString, kind);
        QFETCH(int, columns);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QFETCH(int, memoryMB);
        QFETCH(int, seconds);
        const QString path = dir.filePath(kind + u".xlsx"_s);
        // The file is named after its kind, and rows of the same kind share it, so it is generated
        // only once.
        if (!QFileInfo::exists(path))
            QVERIFY(writeFile(kind, path));
        QVERIFY(QFileInfo(path).size() < 2 << 20);  // all of them small files
        const Outcome o = readInChild(path, columns, seconds * 1000);
        QVERIFY2(o.finished, qPrintable(u"not done in %1 s, or crashed"_s.arg(seconds)));
        QCOMPARE(o.ok, ok);
        QCOMPARE(o.error, error);
        QVERIFY2(o.peakGrowthMB < memoryMB, qPrintable(u"%1 MB"_s.arg(o.peakGrowthMB, 0, 'f', 1)));
        qInfo().noquote() << kind << columns << u"%1 ms, %2 MB"_s.arg(o.ms).arg(o.peakGrowthMB, 0, 'f', 1);
    }

    // The same shapes, in the sizes real files have, read right.
    void legitimateFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("a1");
        QTest::newRow("CDATA pieces") << u"few CDATA pieces"_s << QVariant(u"a&"_s.repeated(1000));
        QTest::newRow("references and bare ampersands") << u"references"_s << QVariant(u"R&D &amp 中文 <> &#;"_s);
    }
    void legitimateFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QVariant, a1);
        const QString path = dir.filePath(kind + u".xlsx"_s);
        QVERIFY(writeFile(kind, path));
        const Outcome o = readInChild(path, 0, 10000);
        QVERIFY(o.finished);
        QVERIFY2(o.ok, qPrintable(o.error));
        // A missing row gives an empty one here instead of an access out of range, and the
        // comparison then fails in the usual way.
        QCOMPARE(SheetCell(o.rows.value(0), 0), a1);
    }
};

QTEST_GUILESS_MAIN(TestHostileSheets)
#include "tst_hostilesheets.moc"
