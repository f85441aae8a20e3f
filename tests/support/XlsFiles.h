#pragma once
// Compound files (OLE2) and .xls workbooks (BIFF8 inside one) written byte by byte, for the
// reader tests: the shapes Excel writes (a long text spread over CONTINUE records) and the ones
// other programs leave in the same container (a password-protected .xlsx package).
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace kalmor::test {

// A compound file of 512-byte sectors holding the streams (name, bytes) in its root storage.
// Every stream goes into the regular sectors, so each should be 4096 bytes or more, as the
// format wants of such streams.
QByteArray CompoundFileBytes(const QList<QPair<QString, QByteArray>> &streams);

// A text cell of an .xls sheet: its text goes into the workbook's shared table.
struct XlsTextCell {
    int row;     // from 0
    int column;  // from 0
    QString text;
};

// An .xls workbook of two sheets holding text cells only. The shared table holds every distinct
// text once, in order of first use, split over CONTINUE records as Excel splits it: no record
// past 8224 bytes, a text's head never split, its characters going on in the next record after
// a byte that says how wide they are. Texts of characters up to U+00FF are kept one byte a
// character, others two; with `narrowTails`, a text's continuation whose characters all fit one
// byte is kept one byte a character too, as Excel may do.
QByteArray XlsWithTexts(const QList<XlsTextCell> &firstSheet, const QList<XlsTextCell> &secondSheet = {},
                        bool narrowTails = false);

}  // namespace kalmor::test
