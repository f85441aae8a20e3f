/*
 * Builds the column and filter values that report descriptions are made of. The column builders
 * that read an expression start from Col and then change format, alignment or footer; the filter
 * builders fill in a common ReportFilter that names the box and the column it tests. Each call
 * returns a new value and keeps no state, so a caller can go on changing the result, for example
 * by chaining hidden() or count().
 */
#include "ui/ReportKind.h"

#include "core/db/DocKinds.h"
#include "ui/NumberFormat.h"

using namespace Qt::StringLiterals;

namespace kalmor::ui {

ReportColumn Col(const QString &field, const QString &sql, const QString &caption, int width)
{
    ReportColumn c;
    c.grid = TextColumn(field, caption, width);
    c.sql = sql;
    return c;
}

ReportColumn MoneyCol(const QString &field, const QString &sql, const QString &caption, int width)
{
    ReportColumn c = Col(field, sql, caption, width);
    c.grid.format = kSignedMoneyFormat;
    c.grid.numeric = true;
    c.grid.footer = FooterKind::Sum;
    return c;
}

// The whole-number format goes to the footer alone: cells of 1.2 and 2 stay as read while their
// sum of 3.2 shows as 3.
ReportColumn QtyCol(const QString &field, const QString &sql, const QString &caption, int width)
{
    ReportColumn c = Col(field, sql, caption, width);
    c.grid.numeric = true;
    c.grid.footer = FooterKind::Sum;
    c.grid.footerFormat = kWholeFormat;
    return c;
}

ReportColumn PriceCol(const QString &field, const QString &sql, const QString &caption, int width)
{
    ReportColumn c = Col(field, sql, caption, width);
    c.grid.format = u"0.####"_s;
    c.grid.numeric = true;
    return c;
}

ReportColumn CheckCol(const QString &field, const QString &sql, const QString &caption, int width)
{
    ReportColumn c = Col(field, sql, caption, width);
    c.grid.checkBox = true;
    return c;
}

// The sql member stays empty, which marks the column as computed, so the field name alone decides
// what it shows and must be one of the unit slots.
ReportColumn CalcCol(const QString &field, const QString &caption, int width)
{
    ReportColumn c;
    c.grid = TextColumn(field, caption, width);
    return c;
}

namespace {

// Members not set here keep their defaults: picker on, no argument, no initial item. An empty
// label selects the box's usual one.
ReportFilter filter(FilterBox box, const QString &column, const QString &label = QString())
{
    ReportFilter f;
    f.box = box;
    f.column = column;
    f.label = label;
    return f;
}

}  // namespace

ReportFilter DateRangeFilter(const QString &column) { return filter(FilterBox::DateRange, column); }

ReportFilter PartnerFilter(int partnerKind, const QString &column)
{
    ReportFilter f = filter(FilterBox::Partner, column);
    f.partnerKind = partnerKind;
    return f;
}

ReportFilter EmployeeFilter(const QString &column, const QString &label)
{
    return filter(FilterBox::Employee, column, label);
}

ReportFilter DepartmentFilter(const QString &column) { return filter(FilterBox::Department, column); }

ReportFilter GoodsFilter(const QString &column) { return filter(FilterBox::Goods, column); }

ReportFilter WarehouseFilter(const QString &column, const QString &label, bool picker)
{
    ReportFilter f = filter(FilterBox::Warehouse, column, label);
    f.picker = picker;
    return f;
}

ReportFilter Warehouse2Filter(const QString &column, const QString &label)
{
    return filter(FilterBox::Warehouse2, column, label);
}

ReportFilter SubjectFilter(int subjectKind, const QString &column)
{
    ReportFilter f = filter(FilterBox::Subject, column);
    f.subjectKind = subjectKind;
    return f;
}

ReportFilter NumberFilter(const QString &column) { return filter(FilterBox::Number, column); }

// The item values run opposite to the column: iSH 0 asks for audited rows (D.SH<>0) and 1 for
// unaudited ones (D.SH=0). Neither condition holds a "?", so the value is not bound to the
// statement.
ReportFilter AuditFilter(const QString &column)
{
    // The item index is the argument (iSH), as the return line details receive it.
    return ChoiceFilter(u"cbbSH"_s, u"审核状态"_s,
                        {{u"已审"_s, column + u"<>0"_s, 0}, {u"未审"_s, column + u"=0"_s, 1}}, &ReportArgs::iSH);
}

// The column stays empty because each item brings its own condition.
ReportFilter ChoiceFilter(const QString &name, const QString &label, const QList<ReportChoice> &items,
                          int ReportArgs::*arg, int initialItem)
{
    ReportFilter f = filter(FilterBox::Choice, QString(), label);
    f.name = name;
    f.items = items;
    f.arg = arg;
    f.initialItem = initialItem;
    return f;
}

ReportFilter EndDateFilter(const QString &column, const QString &label)
{
    return filter(FilterBox::EndDate, column, label);
}

ReportFilter CompareFilter(const QString &name, const QString &label, const QString &column)
{
    ReportFilter f = filter(FilterBox::Compare, column, label);
    f.name = name;
    return f;
}

ReportFilter UnitFilter(const QString &column) { return filter(FilterBox::Unit, column); }

QString DocumentWindowClass(int djlb) { return QString::fromLatin1(KindOf(djlb).window); }

}  // namespace kalmor::ui
