// The first worksheet of an .xls file (BIFF in an OLE2 compound file). The format is read by
// FreeXL, which trusts the file it reads: a damaged file can crash it, make it loop or allocate
// without end. So it never runs inside the program: the reader process kalmor-xlsread does the
// reading under a memory limit and a time limit, and hands the cells over on a pipe. Whatever
// becomes of that process, the program reads what came (within a size limit) and goes on; and
// whatever becomes of the program, the reader ends with it.
#include "core/exchange/Workbook.h"
#include "core/exchange/XlsFrames.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <climits>
#include <cstring>
#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kalmor::workbook_detail {

namespace {

using namespace xlsframes;

QString failureText(XlsFailure why)
{
    switch (why) {
    case XlsFailure::NotFound: return u"文件不存在或不能读取"_s;
    case XlsFailure::Password: return u"文件有密码保护，请先在Excel中取消密码"_s;
    case XlsFailure::NoSheet: return kNoSheet;
    case XlsFailure::OutOfMemory: return u"读取所需的内存超过限制，文件可能已损坏"_s;
    case XlsFailure::NotWorkbook: return kNotExcel;
    case XlsFailure::Damaged: break;
    }
    return kDamaged;
}

// The value of a cell as the reader gave it. FreeXL already turns numbers under a date format
// into date texts, and every text into UTF-8; a number the reader read itself comes with its
// format, read here as the .xlsx reader reads it.
struct ReaderCell {
    CellKind kind = CellKind::Number;
    double number = 0;
    bool yes = false;
    bool date1904 = false;
    std::uint16_t formatId = 0;
    QString text;  // a text, or a FormattedNumber's format code
};

QVariant cellValue(const ReaderCell &cell)
{
    const QString &text = cell.text;
    switch (cell.kind) {
    case CellKind::Number: return cell.number;
    case CellKind::Bool: return cell.yes;
    case CellKind::FormattedNumber: {
        const DateKind kind = NumberFormatDateKind(cell.formatId, text);
        return kind == DateKind::None ? QVariant(cell.number) : SerialToDate(cell.number, cell.date1904, kind);
    }
    case CellKind::Text: return text;
    case CellKind::Date: {
        const QDate d = QDate::fromString(text, u"yyyy-MM-dd"_s);
        return d.isValid() ? QVariant(d) : QVariant(text);
    }
    case CellKind::DateTime: {
        const QDateTime dt = QDateTime::fromString(text, u"yyyy-MM-dd hh:mm:ss"_s);
        if (!dt.isValid())
            return text;
        return dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
    }
    case CellKind::Time: {
        const QTime t = QTime::fromString(text, u"hh:mm:ss"_s);
        return t.isValid() ? QVariant(t) : QVariant(text);
    }
    }
    return QVariant();
}

// Reads the records of the reader's output into the sheet. Finished: an end or a failure record
// was reached, or a limit of the sheet was passed (error set but for the end); otherwise the
// output stopped early or is garbled.
struct Decoded {
    bool finished = false;
    QString error;
};

Decoded decode(const QByteArray &out, SheetBuilder &sheet)
{
    Decoded d;
    const char *p = out.constData();
    const char *const end = p + out.size();
    const auto take = [&](void *to, size_t n) {
        if (size_t(end - p) < n)
            return false;
        std::memcpy(to, p, n);
        p += n;
        return true;
    };
    while (p < end) {
        const char tag = *p++;
        if (tag == kEnd) {
            d.finished = p == end;
            return d;
        }
        if (tag == kFailure) {
            std::uint8_t why = 0;
            d.finished = take(&why, 1);
            d.error = failureText(XlsFailure(why));
            return d;
        }
        std::uint32_t row = 0;
        std::uint16_t column = 0;
        std::uint8_t kind = 0;
        if (tag != kCell || !take(&row, sizeof row) || !take(&column, sizeof column) || !take(&kind, 1) ||
            kind < std::uint8_t(CellKind::Number) || kind > std::uint8_t(CellKind::FormattedNumber))
            return d;
        ReaderCell cell;
        cell.kind = CellKind(kind);
        if (cell.kind == CellKind::Number || cell.kind == CellKind::FormattedNumber) {
            if (!take(&cell.number, sizeof cell.number))
                return d;
        }
        if (cell.kind == CellKind::FormattedNumber) {
            std::uint8_t system = 0;
            if (!take(&system, 1) || !take(&cell.formatId, sizeof cell.formatId))
                return d;
            cell.date1904 = system != 0;
        }
        if (cell.kind == CellKind::Bool) {
            std::uint8_t yes = 0;
            if (!take(&yes, 1))
                return d;
            cell.yes = yes != 0;
        } else if (cell.kind != CellKind::Number) {
            std::uint32_t length = 0;
            if (!take(&length, sizeof length) || size_t(end - p) < length)
                return d;
            if (sheet.keeps(column))  // the cells further right are passed over unread
                cell.text = QString::fromUtf8(p, qsizetype(length));
            p += length;
        }
        if (!sheet.put(int(qMin<std::uint32_t>(row, INT_MAX)), column, cellValue(cell))) {
            d.finished = true;
            d.error = sheet.error();
            return d;
        }
    }
    return d;
}

QString readerProgram()
{
    const QString configured = XlsReader().program;
    return configured.isEmpty() ? QCoreApplication::applicationDirPath() + u"/kalmor-xlsread"_s : configured;
}

}  // namespace

XlsReaderSetup &XlsReader()
{
    static XlsReaderSetup setup;
    return setup;
}

bool ReadXls(const QString &path, SheetBuilder &sheet, QString *error)
{
    const XlsReaderSetup &setup = XlsReader();
    QProcess reader;
    reader.setProgram(readerProgram());
    // The reader's own limit, a little past ours: it only counts once we are gone.
    const QString seconds = QString::number((setup.timeLimitMs + 999) / 1000 + 2);
    reader.setArguments(setup.leadingArguments + QStringList{u"--seconds"_s, seconds, path});
    reader.setStandardInputFile(QProcess::nullDevice());
    reader.setStandardErrorFile(QProcess::nullDevice());
    const rlim_t memory = rlim_t(setup.memoryLimit);
    const pid_t parent = getpid();
    reader.setChildProcessModifier([memory, parent] {
        // In the child, before the reader starts: only calls that are safe after a fork.
        // Killed with us, however we end (kill -9 included); and if we ended before this line
        // ran, the reader is already an orphan and must not start at all.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        const rlimit space{memory, memory};
        setrlimit(RLIMIT_AS, &space);
        const rlimit noCore{0, 0};  // a crash leaves no core file behind
        setrlimit(RLIMIT_CORE, &noCore);
    });
    reader.start(QIODevice::ReadOnly);
    if (!reader.waitForStarted(10000)) {
        *error = u"不能启动读取程序kalmor-xlsread，请重新安装本程序"_s;
        return false;
    }

    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    bool late = false, tooMuch = false;
    while (reader.state() != QProcess::NotRunning) {
        const qint64 left = setup.timeLimitMs - clock.elapsed();
        if (left <= 0) {
            late = true;
            break;
        }
        reader.waitForReadyRead(int(qMin<qint64>(left, 200)));
        out += reader.readAllStandardOutput();
        if (out.size() > setup.outputLimit) {
            tooMuch = true;
            break;
        }
    }
    if (reader.state() != QProcess::NotRunning) {
        reader.kill();
        reader.waitForFinished(5000);
    }
    if (late) {
        *error = u"读取超时，文件可能已损坏"_s;
        return false;
    }
    if (tooMuch) {
        *error = TooBigMessage(u"读出的内容超过%1MB"_s.arg(setup.outputLimit >> 20));
        return false;
    }
    out += reader.readAllStandardOutput();

    const Decoded d = decode(out, sheet);
    if (!sheet.error().isEmpty()) {  // a limit passed: whatever the reader did after it
        *error = sheet.error();
        return false;
    }
    if (!d.finished || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        // A reader that crashed, was stopped by its memory limit or stopped writing halfway.
        *error = u"读取时出错，文件可能已损坏"_s;
        return false;
    }
    if (!d.error.isEmpty()) {
        *error = d.error;
        return false;
    }
    return true;
}

}  // namespace kalmor::workbook_detail
