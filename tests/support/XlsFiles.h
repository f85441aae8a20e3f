#pragma once
// Compound files (OLE2) and .xls workbooks (BIFF8 inside one) written byte by byte, for the
// reader tests: the shapes Excel writes (a long text spread over CONTINUE records) and the ones
// other programs leave in the same container (a password-protected .xlsx package).
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace kalmor::test {

// A compound file of 512-byte sectors holding the streams (name, bytes) in its root storage.
// Every stream goes into the regular sectors, so each should be 4096 bytes or more, as the
// format wants of such streams; with `miniStream`, the streams under 4096 bytes go into the mini
// stream instead (64-byte sectors inside the root entry's stream), as the format wants of those.
QByteArray CompoundFileBytes(const QList<QPair<QString, QByteArray>> &streams, bool miniStream = false);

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

// A cell of the first sheet of an .xls workbook, in the record its kind is written as.
struct XlsCell {
    enum Kind {
        Text,      // LABELSST: value a QString, kept in the shared table
        Number,    // NUMBER: value a double
        Formula,   // FORMULA with its last result: value a double, a bool, a QString (in the
                   // STRING record after it, an empty one too), nothing (the empty result of its
                   // own kind) or, with `error` set, an error
        RichText,  // RSTRING: value a QString, its last characters set in another font
        BoolErr,   // BOOLERR: value a bool, or with `error` set an error
    };
    int row;     // from 0
    int column;  // from 0
    Kind kind;
    QVariant value;
    int format = 0;  // numbers: 0 General, 14 the built-in date, 164 the workbook's "yyyy年m月d日"
    int error = -1;  // an error's code: 0x07 #DIV/0!, 0x2A #N/A, ...
};

struct XlsLayout {
    bool miniStream = false;      // a small workbook kept in the mini stream, as Gnumeric keeps it
    bool sharedFormulas = false;  // a SHRFMLA record between each formula and its STRING, as Excel
                                  // writes a formula filled down
    bool date1904 = false;        // dates counted from 1904
};

// A BIFF8 workbook of one sheet holding those cells, with the cell formats (XF) and the number
// format 164 they name. Texts of formulas and rich texts run on in CONTINUE records as Excel
// continues them.
QByteArray XlsWorkbook(const QList<XlsCell> &cells, const XlsLayout &layout = {});

}  // namespace kalmor::test
