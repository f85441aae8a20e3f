// The customer and supplier sheet: 13 text columns; the category (of the partner's own kind) and
// the region by their codes. Codes are unique per kind: a customer may carry a supplier's code.
#include "core/db/BulkInsert.h"
#include "core/exchange/ExchangeRules.h"
#include "core/masters/PinYin.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kalmor::exchange {

namespace {
enum Col { DWBH, DWMC, JC, ZJM, FLBH, LXR, DH, DZ, SH, KHYH, YHZH, DQBH, BZ, kCount };

// The region of a partner imported without one: the root region, which a partner added in its
// dialog starts with too.
constexpr qint64 kRootRegion = 1;
}  // namespace

bool LoadPartners(int dwlb, ExchangeRows &rows)
{
    QSqlQuery q;
    if (!OpenSQL(q, u"SELECT W.DWBH, W.DWMC, W.JC, W.ZJM, WF.FLBH, W.LXR, W.DH, W.DZ, W.SH, W.KHYH, W.YHZH, "
                    "Q.FLBH, W.BZ FROM WLDW W LEFT JOIN WLDWFL WF ON WF.ID=W.FLID LEFT JOIN DQ Q ON Q.ID=W.DQID "
                    "WHERE W.DWLB=? ORDER BY W.ID"_s,
                 {dwlb}))
        return false;
    while (q.next()) {
        ExchangeRow row(kCount);
        for (int c = 0; c < kCount; ++c)
            row[c] = q.value(c).isNull() ? QString() : q.value(c).toString();
        rows << row;
    }
    return true;
}

QStringList CheckPartners(int dwlb, const ExchangeRows &rows, bool *ok)
{
    CodeCheck codes;  // a customer may carry a supplier's code: codes are unique per kind
    CodeIndex categories, regions;
    if (!(*ok = codes.load(rows, DWBH, u"WLDW"_s, u"DWBH"_s, u"DWLB=?"_s, {dwlb}) &&
                categories.load(u"WLDWFL"_s, u"FLBH"_s, u"DWLB"_s, dwlb) && regions.load(u"DQ"_s, u"FLBH"_s)))
        return {};

    const StoredCellCheck stored(dwlb == 1 ? ExchangeEntity::KH : ExchangeEntity::GYS, u"WLDW"_s);
    QStringList lines;
    for (int i = 0; i < rows.size(); ++i) {
        const ExchangeRow &r = rows.at(i);
        const int n = i + 1;
        codes.check(lines, n, r, u"单位编号"_s, DWMC, u"单位名称"_s);
        const QString category = Text(r, FLBH).trimmed();
        if (category.isEmpty())
            lines << Line(n, u"分类编号"_s + Bracketed(Text(r, FLBH)) + u"为空"_s);
        if (!categories.contains(category))  // a category of the other kind does not count
            lines << Line(n, u"分类编号"_s + Bracketed(Text(r, FLBH)) + u"不存在"_s);
        const QString region = Text(r, DQBH).trimmed();
        if (!region.isEmpty() && !regions.contains(region))
            lines << Line(n, u"地区编号"_s + Bracketed(Text(r, DQBH)) + u"不存在"_s);
        stored.check(lines, n, r);
    }
    return lines;
}

bool WritePartners(int dwlb, const ExchangeRows &rows)
{
    CodeIndex categories, regions;
    if (!categories.load(u"WLDWFL"_s, u"FLBH"_s, u"DWLB"_s, dwlb) || !regions.load(u"DQ"_s, u"FLBH"_s))
        return false;
    BulkInsert ins(u"WLDW"_s, {u"DWBH"_s, u"DWMC"_s, u"JC"_s, u"ZJM"_s, u"FLID"_s, u"LXR"_s, u"DH"_s, u"DZ"_s,
                              u"SH"_s, u"KHYH"_s, u"YHZH"_s, u"DQID"_s, u"BZ"_s, u"DWLB"_s});
    for (const ExchangeRow &r : rows) {
        const QString name = Text(r, DWMC);
        const QString zjm = Text(r, ZJM);
        const QString region = Text(r, DQBH).trimmed();
        if (!ins.add({Text(r, DWBH).trimmed(), name, Text(r, JC), zjm.trimmed().isEmpty() ? GetPYCode(name) : zjm,
                      categories.find(Text(r, FLBH).trimmed()), Text(r, LXR), Text(r, DH), Text(r, DZ), Text(r, SH),
                      Text(r, KHYH), Text(r, YHZH), region.isEmpty() ? kRootRegion : regions.find(region),
                      Text(r, BZ), dwlb}))
            return false;
    }
    return ins.finish();
}

}  // namespace kalmor::exchange
