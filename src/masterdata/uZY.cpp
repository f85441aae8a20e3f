/*
 * Describes the employee table once and builds the list, dialog and picker on it. Departments are
 * stored as an id in BMID and shown by name through the shared source "BM", which the list column
 * and the dialog field both use. That source is therefore reopened by the table's activate hook
 * and by the dialog's constructor. A double-click on the department field leads from the table
 * back into the dialog, which runs the department picker.
 */
#include "masterdata/uZY.h"

#include "masterdata/SimpleTable.h"
#include "masterdata/uBM.h"
#include "ui/LookupColumns.h"
#include "ui/LookupSource.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmZY *frmZY = nullptr;

const ui::MasterTable &ZYTable()
{
    using namespace ui;
    static const MasterTable t = [] {
        MasterTable t = SimpleTable(MasterKind::ZY, u"职员"_s, u"职员"_s, u"查询(&F)"_s);
        // One shared source serves the column and the field, so a single reopening of "BM"
        // refreshes the names for both.
        const auto departments = LookupSource::shared(u"BM"_s);
        t.listColumns = {TextColumn(u"ID"_s, u"ID"_s, 40, false),
                         TextColumn(u"ZYBH"_s, u"职员编号"_s, 90),
                         TextColumn(u"ZYXM"_s, u"职员姓名"_s, 100),
                         TextColumn(u"ZJM"_s, u"助记码"_s, 80),
                         TextColumn(u"XB"_s, u"性别"_s, 50),
                         LookupColumn(u"BMID"_s, u"所在部门"_s, departments, u"BMMC"_s),
                         TextColumn(u"CSRQ"_s, u"出生日期"_s, 90),
                         TextColumn(u"SJ"_s, u"手机号"_s, 100),
                         TextColumn(u"RZRQ"_s, u"入职日期"_s, 90),
                         TextColumn(u"SFZ"_s, u"身份证号"_s, 140, false),
                         TextColumn(u"XL"_s, u"学历"_s, 60, false),
                         TextColumn(u"JG"_s, u"籍贯"_s, 80, false),
                         TextColumn(u"ZZ"_s, u"住址"_s, 160, false),
                         TextColumn(u"YHZH"_s, u"银行帐号"_s, 140, false),
                         TextColumn(u"BZ"_s, u"备注"_s, 160),
                         CheckColumn(u"ZT"_s, u"离职"_s)};
        // The BMID handler casts the dialog to TfrmZYZJ without a check, so createDialog below has
        // to keep returning that class or one derived from it.
        t.fields = {TextField(u"ZYBH"_s, u"职员编号"_s),
                    TextField(u"ZYXM"_s, u"职员姓名"_s),
                    TextField(u"ZJM"_s, u"助  记  码"_s),
                    ComboField(u"XB"_s, u"性        别"_s, {u"男"_s, u"女"_s}),
                    LookupField(u"BMID"_s, u"所在部门"_s, departments, u"BMMC"_s, DepartmentDropColumns(),
                                [](TfrmMasterZJ *d) { static_cast<TfrmZYZJ *>(d)->cbbBMIDDblClick(); }),
                    DateField(u"CSRQ"_s, u"出生日期"_s),
                    TextField(u"SJ"_s, u"手        机"_s),
                    DateField(u"RZRQ"_s, u"入职日期"_s),
                    TextField(u"SFZ"_s, u"身份证号"_s),
                    TextField(u"XL"_s, u"学        历"_s),
                    TextField(u"JG"_s, u"籍        贯"_s),
                    TextField(u"ZZ"_s, u"住        址"_s),
                    TextField(u"YHZH"_s, u"银行帐号"_s),
                    TextField(u"BZ"_s, u"备        注"_s),
                    CheckField(u"ZT"_s, u"离职"_s)};
        // The department column and box show names from the shared department list.
        t.activate = [] { ReopenSharedList(u"BM"_s); };
        // Only stored here; TfrmZYZJ calls ZYTable(), which must have finished initialising before
        // a dialog is made.
        t.createDialog = [](QWidget *parent) { return new TfrmZYZJ(parent); };
        return t;
    }();
    return t;
}

TfrmZY::TfrmZY(QWidget *parent) : TfrmMasterList(ZYTable(), parent)
{
    ui::TrackReference(this, frmZY);
}

TfrmZYZJ::TfrmZYZJ(QWidget *parent) : TfrmMasterZJ(ZYTable(), parent)
{
    // The dialog reopens the departments itself and so does not depend on the activate hook having
    // run.
    ui::ReopenSharedList(u"BM"_s);
}

// The picker starts from the current department, with an empty BMID passed as 0. If RunPicker
// returns false, the field keeps its value. The picker lives on the stack, so its result is copied
// into the field before it goes away.
void TfrmZYZJ::cbbBMIDDblClick()
{
    TfrmBMXZ picker(this);
    if (ui::RunPicker(picker, fieldValue(u"BMID"_s).toLongLong(), true))
        setFieldValue(u"BMID"_s, picker.i_BMID);
}

TfrmZYXZ::TfrmZYXZ(QWidget *parent) : TfrmMasterXZ(ZYTable(), parent) {}

}  // namespace kalmor
