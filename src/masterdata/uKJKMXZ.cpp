#include "masterdata/uKJKMXZ.h"

#include "masterdata/Subjects.h"

#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {
const ui::MasterTable &pickerTable()
{
    static const ui::MasterTable t = [] {
        ui::MasterTable t = SubjectTable(MasterKind::YHZH, u"KJKM"_s, u"会计科目"_s, u"会计科目"_s);
        t.pickerSearchCaption = u"查询(&F)"_s;
        t.pickerColumns = {ui::TextColumn(u"ID"_s, u"ID"_s, 40, false), ui::TextColumn(u"KMBH"_s, u"科目编号"_s, 90),
                           ui::TextColumn(u"KMMC"_s, u"科目名称"_s, 180), ui::TextColumn(u"ZJM"_s, u"助记码"_s, 80)};
        return t;
    }();
    return t;
}
}  // namespace

TfrmKJKMXZ::TfrmKJKMXZ(QWidget *parent) : TfrmMasterXZ(pickerTable(), parent)
{
    // No opener offers adding here: the kind a new row would get is not the picker's to choose.
    btnAdd->hide();
}

BoundSql TfrmKJKMXZ::searchSql() const
{
    return SubjectPickerSQL(i_DJLB, SearchTexts{dtCode->text(), dtName->text(), dtZJM->text()});
}

}  // namespace kalmor
