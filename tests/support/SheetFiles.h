#pragma once
// Spreadsheet packages written part by part, the way spreadsheet programs (or someone forging a
// file) write them, for the reader tests.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace kalmor::test {

struct XlsCell;

// A zip of the given parts (name, bytes), deflated.
bool WriteZip(const QString &path, const QList<QPair<QString, QByteArray>> &parts);

// The parts of a zip, in their order; empty when it cannot be read.
QList<QPair<QString, QByteArray>> ReadZip(const QString &path);

// The smallest workbook a reader accepts: the package and workbook relationships, a workbook
// part (the plain one when empty) naming one sheet, that sheet, and shared strings and styles
// when given.
bool WriteMinimalXlsx(const QString &path, const QByteArray &sheetXml, const QByteArray &sharedStrings = {},
                      const QByteArray &workbookXml = {}, const QByteArray &stylesXml = {});

// A styles part of the cell formats (cellXfs) with these number formats, in order: style 0 is
// the first. Number formats from 164 on are the part's own, by their codes.
QByteArray StylesXml(const QList<int> &numFmtIds, const QList<QPair<int, QString>> &ownFormats = {});

// A worksheet part around rows ("<row r=\"1\">...</row>..."), with the columns' element
// ("<col .../>...") when given.
QByteArray SheetXml(const QByteArray &rows, const QByteArray &cols = {});

// The cells of an .xls sheet (XlsWorkbook) as an .xlsx sheet holds them, the way office programs
// save the same sheet: texts inline (a rich text in runs), a formula's result beside its formula
// (a text as t="str", a boolean t="b", an error t="e"), numbers under the styles of StylesXml's
// 0 General, 1 the built-in date and 2 the workbook's "yyyy年m月d日".
bool WriteXlsxCells(const QString &path, const QList<XlsCell> &cells, bool date1904 = false);

}  // namespace kalmor::test
