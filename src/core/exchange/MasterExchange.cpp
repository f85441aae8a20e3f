/*
 * Moves employees, customers, suppliers and goods between the database, a grid and Excel
 * workbooks. One table of sheets drives it all: its column lists fix the workbook headings, the
 * cell kinds and the position of each value in a row, so reading, showing, checking and exporting
 * share the same indexes. A workbook is read into rows after its headings match, and chosen rows
 * then go to the import, which checks the add right and runs one attempt inside an action: take
 * locks, check, write, commit. The SQL for each entity is reached through the exchange routines,
 * picked by switches on the entity.
 */
#include "core/exchange/MasterExchange.h"

#include "core/db/Action.h"
#include "core/db/ActionLocks.h"
#include "core/db/Database.h"
#include "core/exchange/ExchangeRules.h"
#include "core/access/Rights.h"
#include "core/exchange/Workbook.h"

#include <QLocale>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

using K = ExchangeCellKind;

ExchangeColumn col(const QString &heading, const QString &field, K kind = K::Text, const QString &caption = {})
{
    // The struct takes the caption before the kind, the reverse of the parameters. Width 0 leaves
    // the column at the sheet's own width.
    return ExchangeColumn{heading, field, caption.isEmpty() ? heading : caption, kind, 0};
}

// A column whose values run long (names, telephone, identity card and account numbers).
ExchangeColumn wide(const QString &heading, const QString &field, int width)
{
    ExchangeColumn c = col(heading, field);
    c.width = width;
    return c;
}

// The order here is the order of cells in every row and of headings in the workbook. Moving,
// adding or renaming a column makes ReadExchangeWorkbook refuse workbooks saved with the former
// headings.
QList<ExchangeColumn> employeeColumns()
{
    // "银行帐号" with 帐, as the employee sheets have always had it.
    return {col(u"职员编号"_s, u"ZYBH"_s),       col(u"职员姓名"_s, u"ZYXM"_s),       col(u"助记码"_s, u"ZJM"_s),
            col(u"性别"_s, u"XB"_s),             col(u"部门编号"_s, u"BMBH"_s),       col(u"出生日期"_s, u"CSRQ"_s, K::Date),
            wide(u"手机号"_s, u"SJ"_s, 110),     col(u"入职日期"_s, u"RZRQ"_s, K::Date), wide(u"身份证号"_s, u"SFZ"_s, 160),
            col(u"学历"_s, u"XL"_s),             col(u"籍贯"_s, u"JG"_s),             wide(u"住址"_s, u"ZZ"_s, 180),
            wide(u"银行帐号"_s, u"YHZH"_s, 160), wide(u"备注"_s, u"BZ"_s, 140)};
}

QList<ExchangeColumn> partnerColumns()
{
    // The grid calls the category column "单位分类"; the sheet's heading is "分类编号".
    return {col(u"单位编号"_s, u"DWBH"_s),       wide(u"单位名称"_s, u"DWMC"_s, 180),
            col(u"简称"_s, u"JC"_s),             col(u"助记码"_s, u"ZJM"_s),
            col(u"分类编号"_s, u"FLBH"_s, K::Text, u"单位分类"_s),
            col(u"联系人"_s, u"LXR"_s),          wide(u"电话"_s, u"DH"_s, 110),
            wide(u"地址"_s, u"DZ"_s, 180),       wide(u"税号"_s, u"SH"_s, 150),
            wide(u"开户银行"_s, u"KHYH"_s, 140), wide(u"银行账号"_s, u"YHZH"_s, 160),
            col(u"地区编号"_s, u"DQBH"_s),       wide(u"备注"_s, u"BZ"_s, 140)};
}

// Builds 33 columns: 7 general ones (0 to 6), the base unit's 7 (7 to 13), 8 for each auxiliary
// unit (14 to 21 and 22 to 29) and 3 closing ones (30 to 32). Code that addresses goods cells by
// index depends on this layout.
QList<ExchangeColumn> goodsColumns()
{
    QList<ExchangeColumn> c{col(u"货品编号"_s, u"HPBH"_s), col(u"货品名称"_s, u"HPMC"_s), col(u"简称"_s, u"JC"_s),
                            col(u"助记码"_s, u"ZJM"_s),   col(u"规格"_s, u"GG"_s),      col(u"型号"_s, u"XH"_s),
                            col(u"产地"_s, u"CD"_s)};
    // Both arrays are indexed by the same slot, so their orders must agree: slot 1 gives the
    // heading "辅助单位1条码" and the field "TM_FZ1".
    const QString slotNames[] = {u"基本单位"_s, u"辅助单位1"_s, u"辅助单位2"_s};
    const QString suffix[] = {u"_JB"_s, u"_FZ1"_s, u"_FZ2"_s};
    for (int s = 0; s < 3; ++s) {
        c << col(slotNames[s] + u"编号"_s, u"DWBH"_s + suffix[s]);
        // The base unit has no relation column, which makes its block one column shorter than the
        // others; a fixed stride of 8 from column 7 would miss.
        if (s > 0)
            c << col(slotNames[s] + u"关系"_s, u"DWGX"_s + suffix[s], K::Number);
        c << col(slotNames[s] + u"零售价"_s, u"LSJ"_s + suffix[s], K::Number)
          << col(slotNames[s] + u"最低售价"_s, u"ZDSJ"_s + suffix[s], K::Number)
          << col(slotNames[s] + u"预设售价1"_s, u"YSSJ1"_s + suffix[s], K::Number)
          << col(slotNames[s] + u"预设售价2"_s, u"YSSJ2"_s + suffix[s], K::Number)
          << col(slotNames[s] + u"预设售价3"_s, u"YSSJ3"_s + suffix[s], K::Number)
          << col(slotNames[s] + u"条码"_s, u"TM"_s + suffix[s]);
    }
    c << col(u"副单位编号"_s, u"FDWBH"_s) << col(u"备注"_s, u"BZ"_s) << col(u"分类编号"_s, u"FLBH"_s);
    return c;
}

const QList<ExchangeSheet> &sheets()
{
    // Built on first use and kept for the life of the program, so references handed out by
    // ExchangeSheetOf stay valid. The first entry doubles as that function's fallback.
    static const QList<ExchangeSheet> list{
        {ExchangeEntity::ZY, u"职员"_s, u"职员导入"_s, u"显示职员数据"_s, 6106, true, 90, employeeColumns()},
        {ExchangeEntity::KH, u"客户"_s, u"客户导入"_s, u"显示单位数据"_s, 6102, true, 90, partnerColumns()},
        {ExchangeEntity::GYS, u"供应商"_s, u"供应商导入"_s, u"显示单位数据"_s, 6101, true, 90, partnerColumns()},
        {ExchangeEntity::HP, u"货品"_s, u"货品导入"_s, u"显示货品数据"_s, 6103, false, 121, goodsColumns()},
    };
    return list;
}

// Partner kind of the two partner entities.
int kindOf(ExchangeEntity e) { return e == ExchangeEntity::KH ? 1 : 2; }

QVariant gridValue(ExchangeCellKind kind, const QVariant &cell)
{
    switch (kind) {
    case K::Number: {
        // A blank number cell becomes null and not an empty text, so it counts as nothing and not
        // as a bad number.
        if (CellBlank(cell))
            return QVariant();
        const QVariant n = exchange::NumberValue(cell);
        // The type test keeps other cell types from passing as numbers even if they convert: a
        // boolean TRUE in a price column stays the text "TRUE".
        return n.isValid() && (cell.typeId() == QMetaType::Double || cell.typeId() == QMetaType::QString)
                   ? n
                   : QVariant(CellText(cell));  // kept as typed; the import's checks name it
    }
    default: return CellText(cell);
    }
}

// What an import that wrote nothing says: a database that could not be written is said as such
// and once (the statement that met it may have said it already), never as the import's failure.
QString failedMessage()
{
    // Pending is moved to Shown as its text is returned, so a second call for the same failure
    // gives an empty message. Without a storage failure the general import failure is reported.
    switch (CurrentStorageFailure()) {
    case StorageFailure::None: break;
    case StorageFailure::Pending: SetStorageFailure(StorageFailure::Shown); return kStorageFailed;
    case StorageFailure::Shown: return QString();
    }
    return kExchangeFailed;
}

// One attempt of an import. The checks run inside the transaction after the codes of the table
// (and the barcodes) are locked, so no other workstation takes a code or a barcode between the
// checks and the writes, and the tables the rows name keep their rows.
ExchangeImport importOnce(Action &a, ExchangeEntity entity, const ExchangeRows &rows, const QList<int> &rowNumbers,
                          const QList<int> &sheetRows)
{
    ExchangeImport out;
    const bool began = a.begin();
    LockSet &locks = a.locks();
    switch (entity) {
    case ExchangeEntity::ZY:
        locks.allCodes(u"ZY"_s);
        locks.table(u"BM"_s, false);
        break;
    case ExchangeEntity::KH:
    case ExchangeEntity::GYS:
        locks.allCodes(u"WLDW"_s);
        locks.table(u"WLDWFL"_s, false);
        locks.table(u"DQ"_s, false);
        break;
    case ExchangeEntity::HP:
        locks.allCodes(u"HP"_s);
        locks.allCodes(u"DDW"_s);
        locks.table(u"DW"_s, false);
        locks.table(u"HPFL"_s, false);
        break;
    }
    // The locks named above are asked for together here, and not at all if the transaction did not
    // begin.
    if (!began || !locks.take()) {
        out.message = failedMessage();
        return out;
    }
    bool ok = true;
    switch (entity) {
    case ExchangeEntity::ZY: out.lines = exchange::CheckEmployees(rows, &ok); break;
    case ExchangeEntity::KH:
    case ExchangeEntity::GYS: out.lines = exchange::CheckPartners(kindOf(entity), rows, &ok); break;
    case ExchangeEntity::HP: out.lines = exchange::CheckGoods(rows, &ok); break;
    }
    // A failed statement is kept apart from findings: lines gathered before it are incomplete, so
    // they are dropped and the message alone is returned.
    if (!ok) {
        out.lines.clear();
        out.message = failedMessage();
        return out;
    }
    if (!out.lines.isEmpty()) {
        // The checks count the rows passed; the operator finds a row by the number the grid shows,
        // and in the spreadsheet by its row there.
        const bool numbered = rowNumbers.size() == rows.size(), inSheet = sheetRows.size() == rows.size();
        // A number list is used if it has one entry per row; the empty defaults therefore leave
        // the lines as the checks wrote them.
        if (numbered || inSheet) {
            static const QRegularExpression at(u"^第(\\d+)行"_s);
            for (QString &line : out.lines) {
                const QRegularExpressionMatch m = at.match(line);
                const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
                // A line without the leading row number gives n = 0 and stays as it is; the upper
                // bound protects the two look-ups below.
                if (n < 1 || n > rows.size())
                    continue;
                QString place = u"第%1行"_s.arg(numbered ? rowNumbers.at(n - 1) : n);
                if (inSheet)
                    place += u"（工作表第%1行）"_s.arg(sheetRows.at(n - 1));
                // Just the matched start is replaced, the finding after it stays. With rowNumbers
                // {3, 7} and sheetRows {4, 9}, "第2行，…" becomes "第7行（工作表第9行），…".
                line.replace(0, m.capturedLength(), place);
            }
        }
        return out;
    }
    // Set after the checks have reported the duplicates they found, so a unique violation during
    // the writes is counted as a clash and not as an ordinary failed statement.
    a.countUniqueViolationsAsClashes();
    switch (entity) {
    case ExchangeEntity::ZY: ok = exchange::WriteEmployees(rows); break;
    case ExchangeEntity::KH:
    case ExchangeEntity::GYS: ok = exchange::WritePartners(kindOf(entity), rows); break;
    case ExchangeEntity::HP: ok = exchange::WriteGoods(rows); break;
    }
    // The commit is tried after successful writes alone, and its own failure is reported like
    // theirs; the count is filled in once it has succeeded.
    if (!ok || !a.commit()) {
        out.message = failedMessage();
        return out;
    }
    out.ok = true;
    out.imported = int(rows.size());
    out.message = ExchangeImportedMessage(out.imported);
    return out;
}

}  // namespace

const ExchangeSheet &ExchangeSheetOf(ExchangeEntity entity)
{
    for (const ExchangeSheet &s : sheets())
        if (s.entity == entity)
            return s;
    // Reached for a value outside the enumeration, as each of the four entities has its entry.
    return sheets().first();
}

QString ExchangeImportedMessage(int n) { return u"数据导入结束，有%1条记录引入。"_s.arg(n); }
QString ExchangeExportedMessage(int n) { return u"数据导出结束，有%1条记录引出。"_s.arg(n); }
QString ExchangeNoRightMessage(ExchangeEntity entity)
{
    return u"您没有新增%1的权限，不能导入。"_s.arg(ExchangeSheetOf(entity).word);
}

bool LoadExchangeRows(ExchangeEntity entity, ExchangeRows &rows)
{
    rows.clear();
    switch (entity) {
    case ExchangeEntity::ZY: return exchange::LoadEmployees(rows);
    case ExchangeEntity::KH:
    case ExchangeEntity::GYS: return exchange::LoadPartners(kindOf(entity), rows);
    case ExchangeEntity::HP: return exchange::LoadGoods(rows);
    }
    return false;
}

// Cells are matched to columns by position, so the rows must follow the sheet's column order. The
// grid's pixel widths are not passed on; 0 lets the writer choose from the heading.
bool ExportExchangeRows(ExchangeEntity entity, const QString &path, const ExchangeRows &rows, QString *error)
{
    const ExchangeSheet &sheet = ExchangeSheetOf(entity);
    QList<SheetColumn> columns;
    for (const ExchangeColumn &c : sheet.columns) {
        SheetColumn s{c.heading, SheetFormat::Text, QString(), 0};
        if (c.kind == K::Number)
            s.format = SheetFormat::Number;
        else if (c.kind == K::Date)
            s.format = SheetFormat::Date;
        columns << s;
    }
    return WriteSheet(path, sheet.word, columns, rows, error);
}

ExchangeRead ReadExchangeWorkbook(ExchangeEntity entity, const QString &path)
{
    ExchangeRead out;
    QVector<SheetRow> cells;
    const ExchangeSheet &sheet = ExchangeSheetOf(entity);
    // The columns after the last heading are never looked at, so they are not even kept.
    if (!ReadFirstSheet(path, cells, &out.error, int(sheet.columns.size()))) {
        out.outcome = ExchangeRead::Unreadable;
        return out;
    }
    const int n = int(sheet.columns.size());
    // An empty sheet ends here as WrongHeadings, before its missing first row is touched. Headings
    // must match in text and position once outer blanks are trimmed.
    for (int c = 0; c < n; ++c)
        if (cells.isEmpty() || CellText(SheetCell(cells.first(), c)).trimmed() != sheet.columns.at(c).heading) {
            out.outcome = ExchangeRead::WrongHeadings;
            return out;
        }
    for (int r = 1; r < cells.size(); ++r) {
        ExchangeRow row(n);
        bool any = false;
        for (int c = 0; c < n; ++c) {
            // Rows end at their last filled cell, so SheetCell supplies an invalid value for the
            // rest and every grid row still gets all n columns.
            const QVariant cell = SheetCell(cells.at(r), c);
            any = any || !CellBlank(cell);
            row[c] = gridValue(sheet.columns.at(c).kind, cell);
        }
        if (any) {  // a row left empty between records is no record
            out.rows << row;
            // The index counts from 0 and the sheet from 1. With records at indexes 1 and 3 and a
            // blank row between, sheetRows is {2, 4}.
            out.sheetRows << r + 1;
        }
    }
    out.outcome = ExchangeRead::Read;
    return out;
}

ExchangeImport ImportExchangeRows(ExchangeEntity entity, const ExchangeRows &rows, const QList<int> &rowNumbers,
                                  const QList<int> &sheetRows)
{
    ExchangeImport out;
    if (rows.isEmpty()) {
        out.message = kExchangeNoRow;
        return out;
    }
    // Refused before any transaction or lock is taken, using the permission number of the entity's
    // sheet.
    if (!HasRight(u"XZ"_s, ExchangeSheetOf(entity).tag)) {
        out.message = ExchangeNoRightMessage(entity);
        return out;
    }
    // Given up after clashes: the runner said so already.
    return RunAction([&](Action &a) { return importOnce(a, entity, rows, rowNumbers, sheetRows); },
                     [] { return ExchangeImport(); });
}

}  // namespace kalmor
