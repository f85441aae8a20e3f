#pragma once
// Spreadsheet packages written part by part, the way spreadsheet programs (or someone forging a
// file) write them, for the reader tests.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace kalmor::test {

// A zip of the given parts (name, bytes), deflated.
bool WriteZip(const QString &path, const QList<QPair<QString, QByteArray>> &parts);

// The parts of a zip, in their order; empty when it cannot be read.
QList<QPair<QString, QByteArray>> ReadZip(const QString &path);

// The smallest workbook a reader accepts: the package and workbook relationships, a workbook
// part (the plain one when empty) naming one sheet, that sheet, and shared strings when given.
bool WriteMinimalXlsx(const QString &path, const QByteArray &sheetXml, const QByteArray &sharedStrings = {},
                      const QByteArray &workbookXml = {});

// A worksheet part around rows ("<row r=\"1\">...</row>...").
QByteArray SheetXml(const QByteArray &rows);

}  // namespace kalmor::test
