#pragma once
// The store held against the reference of the costing rule (ReferenceBook.h): the reference's
// input read from the database, what the store holds that differs from what the reference
// gives, and what must hold of any books, read from the store alone.
#include "ReferenceBook.h"

#include <QStringList>

namespace kalmor::test {

// The audited lines of the books (DJL rows with a place SHXH), each with its base quantity:
// SL times the ratio DWGX of its goods' unit slot carrying the line's unit (the higher slot where
// two carry it; 1 where none does).
QList<RefLine> ReadRefLines();

// What the store holds that differs from the reference posted over ReadRefLines(), to the cent
// (quantities to 4 decimals): every line's CBJE and CBCY (NULL where 0); a line coming in at its
// own amount holding its discounted amount; the lines priced at their cost (8, 9, 13, 1101)
// showing it (JE, ZHJE, JSHJ; DJ, ZHDJ, HSDJ its unit; ZK 1, no tax), and the totals of their
// documents 8 and 9; the price
// adjustments' SL, DJ, JE and ZHJE; every stock row's SL, JE and latest incoming line ZJLID. And
// lines whose place is not their document's (audited documents of posting categories carry one on
// every line, others none). Empty when they agree.
// With `only`, of those goods (and every document's places and totals); with `books`, the
// reference's books it compared with.
QStringList StoreDiffersFromReference(const QList<qint64> &only = {}, RefBooks *books = nullptr);

// What must hold of any books, from the stored rows alone: every stock row equals its lines (a
// line coming in moves it by CBJE - CBCY, one going out by CBJE, a price adjustment by ZHJE - JE);
// a row at 0 is worth 0; no line goes out at a negative cost; a row holding goods is worth
// between the least and the most unit cost that came into the goods (the lines costed from their
// own amount and the price adjustments' new unit values; 0 too where goods went out before any
// came in), give or take a cent for each line of the row (the rounding of its moves). Empty when
// all hold. With `only`, of those goods.
QStringList BookPropertiesFailing(const QList<qint64> &only = {});

}  // namespace kalmor::test
