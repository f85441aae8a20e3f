/*
 * Builds the drop-down column lists that LookupEdit shows and searches. The private helper puts
 * every list in the same order, code, name and ZJM; master kinds take their fields and captions
 * from MasterInfo, the other lists spell theirs out. Each call returns a fresh list, so a caller
 * may change its own.
 */
#include "ui/LookupColumns.h"

using namespace Qt::StringLiterals;

namespace kalmor::ui {

namespace {

// The code has to stay first: LookupEdit::commitTypedText matches a text left in the box against
// the first column's field and against ZJM by name.
QList<GridColumn> codeNameMnemonic(const QString &code, const QString &codeCaption, const QString &name,
                                   const QString &nameCaption, int nameWidth = 130)
{
    return {TextColumn(code, codeCaption), TextColumn(name, nameCaption, nameWidth), TextColumn(u"ZJM"_s, u"助记码"_s)};
}

}  // namespace

QList<GridColumn> MasterDropColumns(MasterKind kind)
{
    const MasterKindInfo &i = MasterInfo(kind);
    return codeNameMnemonic(i.codeField, i.codeLabel, i.nameField, i.nameLabel);
}

QList<GridColumn> WarehouseDropColumns() { return MasterDropColumns(MasterKind::CK); }
QList<GridColumn> EmployeeDropColumns() { return MasterDropColumns(MasterKind::ZY); }
QList<GridColumn> DepartmentDropColumns() { return MasterDropColumns(MasterKind::BM); }
QList<GridColumn> UnitDropColumns() { return MasterDropColumns(MasterKind::DW); }
QList<GridColumn> BrandDropColumns() { return MasterDropColumns(MasterKind::PP); }

QList<GridColumn> SubjectDropColumns()
{
    // One table for the three kinds of subject; the captions are the subjects' own.
    return codeNameMnemonic(u"KMBH"_s, u"科目编号"_s, u"KMMC"_s, u"科目名称"_s);
}

QList<GridColumn> PartnerDropColumns()
{
    // Customers and suppliers alike: the boxes are captioned by kind, the columns are not.
    return codeNameMnemonic(u"DWBH"_s, u"单位编号"_s, u"DWMC"_s, u"单位名称"_s, 160);
}

QList<GridColumn> GoodsDropColumns(bool withSize)
{
    QList<GridColumn> c = codeNameMnemonic(u"HPBH"_s, u"货品编号"_s, u"HPMC"_s, u"货品名称"_s, 160);
    // GG goes after ZJM, so the code remains the first column.
    if (withSize)
        c << TextColumn(u"GG"_s, u"规格"_s);
    return c;
}

QList<GridColumn> CategoryDropColumns()
{
    return codeNameMnemonic(u"FLBH"_s, u"分类编号"_s, u"FLMC"_s, u"分类名称"_s, 150);
}

QList<GridColumn> RegionDropColumns()
{
    return codeNameMnemonic(u"FLBH"_s, u"地区编号"_s, u"FLMC"_s, u"地区名称"_s);
}

}  // namespace kalmor::ui
