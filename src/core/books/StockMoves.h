#pragma once
// What each audited line moved the stock of a warehouse by, as rows a statement reads. The stock
// ledger and the movement summary (src/inventory/StockLedger.cpp) are made of these rows, so the
// rows of one warehouse over its whole history add up to its stock row (KC), and over a period
// to what its stock moved in it.
//
// A line of a document that moves stock is one row in its warehouse: its quantity signed by its
// direction, its amount what it moved the stock's value by, signed the same way (its cost CBJE
// going out, its cost less its cost variance CBCY coming in), as the posting moves the stock rows
// (core/books/BookPosting.h, TakeOut). A transfer is two rows: out of its sending warehouse CKID,
// into its receiving warehouse CKID2, the receiving side at its cost less its variance (a line
// of negative quantity goes the other way round, and so does its variance). A price adjustment is
// one row of quantity 0 at what it revalued the row by as the books applied it: the posting keeps
// on the line the value before (JE) and after (ZHJE) of the row it revalued, both the same where
// the row held no goods, so ZHJE - JE is what went into the stock row, to the cent.
//
// Every expression reads the header D, its line DL and the line's side X.FX (1 the line's own
// warehouse, 2 a transfer's receiving one), as joined by From().
#include <QString>

namespace kalmor::stockmoves {

// The headers, their lines and each line's sides: "DJ D JOIN DJL DL ... LEFT JOIN (...) X ON ...".
// Every line has side 1; a transfer line has side 2 as well.
QString From();
// The headers that move stock: audited, of a category placed in the order of posting.
QString Headers();
// Their lines that move or revalue stock (the goods lines, money rows left out).
QString Lines();
// Headers() AND Lines().
QString Where();

// The row's warehouse: the line's own, the receiving one on a transfer's side 2.
QString Warehouse();
// A quantity column of the line (DL.SL, DL.FSL) as the row moved it: negative out of the
// warehouse, 0 on a price adjustment.
QString Quantity(const QString &column);
// What the row moved the stock's value by, signed as its quantity (see above).
QString Amount();

}  // namespace kalmor::stockmoves
