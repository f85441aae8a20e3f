#pragma once
#include "core/masters/CategoryTree.h"
#include "core/masters/MasterRecords.h"
#include "core/db/Sql.h"

#include <QDate>
#include <QList>
#include <QString>

namespace kalmor {

// Statements of the lists, searches and pickers. Each comes with its values as bound
// parameters; search texts are trimmed, matched anywhere in the column, case-insensitively,
// with % and _ taken literally. An empty search text adds no condition.
struct BoundSql {
    QString sql;
    Params params;
};

// The three search boxes every master list and picker has: code, name, mnemonic.
struct SearchTexts {
    QString code;
    QString name;
    QString zjm;
};

// Appends " AND COALESCE(column,'') LIKE ? ESCAPE '\'" (Dialect::ilike(): the ASCII letters in
// either case, alike on both engines) with the trimmed text bound, when the text is not blank.
void AppendLikeCondition(BoundSql &s, const QString &column, const QString &text);
// " AND column IN (?,?,...)" with the IDs bound; " AND 1=0" for an empty list.
void AppendInCondition(BoundSql &s, const QString &column, const QList<qint64> &ids);

// The goods list with category, unit and secondary-unit names, ordered by ID (the data
// module's goods lookup): ID, HPBH, HPMC, JC, ZJM, FLMC, GG, XH, CD, DWMC_JB, DWMC_FZ1,
// DWGX_FZ1, DWMC_FZ2, DWGX_FZ2, FDWID, FDWMC, BZ.
QString GetGoodsListSQL();

// "|"-joined ID lists of the multi-select pickers (s_HPID, s_KMID).
//   IsInIDList("5|12|7", "12") is true, IsInIDList("5|12|7", "1") false; an empty list holds
//   only the empty item.
bool IsInIDList(const QString &list, const QString &item);
// The IDs of such a list in order; pieces that are not numbers are skipped.
QList<qint64> ParseIDList(const QString &list);

// The partners of one kind (1 customers, 2 suppliers), ordered by ID (OpenPartnerList).
BoundSql PartnerListSQL(int dwlb);

// Search of a flat master list or its picker (warehouses, units, brands, departments,
// employees, subjects of one kind, partners of one kind), ordered by ID. Subjects and
// partners are limited to the kind.
BoundSql MasterSearchSQL(MasterKind kind, const SearchTexts &texts);

// Partner picker of one kind (TfrmGYSXZ, TfrmKHXZ): its kind, the category filter (0: none;
// else that category and its descendants) and the three texts.
BoundSql PartnerPickerSQL(int dwlb, qint64 categoryId, const SearchTexts &texts);
// The picker over both kinds (TfrmWLDWXZ): all partners with their category name FLMC,
// customers before suppliers; with `byKind` only the chosen kind, and a category filter.
BoundSql AnyPartnerPickerSQL(bool byKind, int dwlb, qint64 categoryId, const SearchTexts &texts);

// Goods list or picker search: category filter (0: none) and the three texts.
BoundSql GoodsSearchSQL(qint64 categoryId, const SearchTexts &texts);

// Rows of one category and its descendants (a click on a tree node of the goods or partner
// list): table "HP" with tree HPFL, or "WLDW" with the partner-category tree of the kind.
BoundSql GoodsOfCategorySQL(qint64 categoryId);
BoundSql PartnersOfCategorySQL(qint64 categoryId);

// The subject picker's rows for the opener's document category (TfrmKJKMXZ, i_DJLB):
//   1, 4, 17, 18   money accounts (LB 1)
//   2, 3, 15       money accounts and subject 2 (advance paid)
//   5, 6, 16       money accounts and subject 3 (advance received)
//   1701           income types (LB 2)
//   1801           expense types (LB 3)
// narrowed by the three texts over the combined rows. Another category offers nothing.
BoundSql SubjectPickerSQL(int djlb, const SearchTexts &texts);

// The settlement picker of a payment (15: purchase receipts and returns) or receipt (16: sales
// and sales returns): audited documents with an open amount, amounts signed as the settlement
// lines carry them (returns negated): ID, DJRQ, DJBH, DJLB_C (the category's name), DWID, DWBH,
// DWMC, BZ, JE, YJSJE, WJSJE; ordered by ID. Each filter applies when given (the range only when
// byDate; a number matched anywhere, literally).
struct SettlementFilter {
    bool byDate = false;
    QDate begin, end;
    qint64 partner = 0;
    QString number;
};
BoundSql SettlementPickerSQL(int djlb, const SettlementFilter &filter);

// The rows of a tree window (all nodes of the tree, ordered by ID) and its search strip.
BoundSql TreeSearchSQL(TreeKind kind, const SearchTexts &texts);
// The tree picker: nodes whose name contains the text (all when blank), ordered by ID.
BoundSql TreePickerSQL(TreeKind kind, const QString &name);

}  // namespace kalmor
