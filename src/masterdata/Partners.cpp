/*
 * Describes customers and suppliers as one kind of master record, told apart by dwlb: 2 for
 * suppliers, otherwise customers. PartnerTable holds the columns, fields and queries of both
 * kinds, and the edit dialog and the picker are built from it. Categories are kept in a shared
 * list per kind, regions in one list for both; the constructors reload these, and a double-click
 * in the edit dialog reloads them again after its tree picker closes. The picker adds a category
 * box to the common search strip and puts its value into the query.
 */
#include "masterdata/Partners.h"

#include "masterdata/CategoryPick.h"
#include "masterdata/uDQ.h"
#include "masterdata/uGYSFL.h"
#include "masterdata/uKHFL.h"
#include "masterdata/uGYS.h"
#include "masterdata/uKH.h"
#include "ui/LookupColumns.h"
#include "ui/LookupEdit.h"
#include "ui/LookupSource.h"
#include "ui/MoveButtons.h"
#include "ui/PickerRoutines.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// Builds the description of one kind. The lambdas capture dwlb by value because they are stored in
// the table and run long after this call has returned.
ui::MasterTable makeTable(int dwlb)
{
    using namespace ui;
    const bool supplier = dwlb == 2;
    MasterTable t = MasterTableOf(supplier ? MasterKind::GYS : MasterKind::KH);
    t.caption = supplier ? u"供应商"_s : u"客户"_s;
    t.formName = supplier ? u"GYS"_s : u"KH"_s;
    const auto categories = PartnerCategories(dwlb);
    const auto regions = LookupSource::shared(u"DQ"_s);
    const GridColumn dh = TextColumn(u"DH"_s, u"电话"_s, 100), lxr = TextColumn(u"LXR"_s, u"联系人"_s, 80);
    // Suppliers list the telephone before the contact, customers the other way round; the number
    // of columns stays the same, on which the indexes below depend.
    t.listColumns = {TextColumn(u"ID"_s, u"ID"_s, 40, false),
                     TextColumn(u"DWBH"_s, u"单位编号"_s, 80),
                     TextColumn(u"DWMC"_s, u"单位名称"_s, 180),
                     TextColumn(u"JC"_s, u"简称"_s, 90),
                     TextColumn(u"ZJM"_s, u"助记码"_s, 80),
                     supplier ? dh : lxr,
                     supplier ? lxr : dh,
                     TextColumn(u"DZ"_s, u"地址"_s, 180),
                     TextColumn(u"SH"_s, u"税号"_s, 120, false),
                     TextColumn(u"KHYH"_s, u"开户银行"_s, 120, false),
                     TextColumn(u"YHZH"_s, u"银行账号"_s, 120, false),
                     LookupColumn(u"DQID"_s, u"地区"_s, regions, u"FLMC"_s),
                     TextColumn(u"BZ"_s, u"备注"_s, 160),
                     LookupColumn(u"FLID"_s, u"单位分类"_s, categories, u"FLMC"_s)};
    // Counted from 0, 11 is DQID and 13 is FLID. A column inserted before them shifts both
    // numbers, and the wrong columns would be hidden.
    t.listColumns[11].visible = false;
    t.listColumns[13].visible = false;
    t.pickerColumns = {TextColumn(u"ID"_s, u"ID"_s, 40, false), TextColumn(u"DWBH"_s, u"单位编号"_s, 80),
                       TextColumn(u"DWMC"_s, u"单位名称"_s, 180), TextColumn(u"ZJM"_s, u"助记码"_s, 80),
                       LookupColumn(u"FLID"_s, u"单位分类"_s, categories, u"FLMC"_s)};
    // These casts are unchecked, so a dialog created for this table must derive from TPartnerZJ.
    auto dblFL = [](TfrmMasterZJ *d) { static_cast<TPartnerZJ *>(d)->cbbFLIDDblClick(); };
    auto dblDQ = [](TfrmMasterZJ *d) { static_cast<TPartnerZJ *>(d)->cbbDQIDDblClick(); };
    t.fields = {TextField(u"DWBH"_s, u"单位编号"_s),
                TextField(u"DWMC"_s, u"单位名称"_s),
                TextField(u"JC"_s, u"简        称"_s),
                TextField(u"ZJM"_s, u"助  记  码"_s),
                LookupField(u"FLID"_s, u"单位分类"_s, categories, u"FLMC"_s, ui::CategoryDropColumns(), dblFL),
                TextField(u"DH"_s, u"电        话"_s),
                TextField(u"LXR"_s, u"联  系  人"_s),
                TextField(u"DZ"_s, u"地        址"_s),
                TextField(u"SH"_s, u"税        号"_s),
                TextField(u"KHYH"_s, u"开户银行"_s),
                TextField(u"YHZH"_s, u"银行账号"_s),
                LookupField(u"DQID"_s, u"地        区"_s, regions, u"FLMC"_s, ui::RegionDropColumns(), dblDQ),
                TextField(u"BZ"_s, u"备        注"_s)};
    // Continuous entry starts every row in the kind's root category and the root region again.
    t.nextDefaults = t.newDefaults;
    // A partner's rows, tree and search stay within the kind.
    t.searchSql = [dwlb](const SearchTexts &texts) { return PartnerPickerSQL(dwlb, 0, texts); };
    t.categorySql = BoundSql{u"SELECT * FROM WLDWFL WHERE DWLB=? ORDER BY ID"_s, {dwlb}};
    t.categoryColumns = {TextColumn(u"FLMC"_s, u"分类名称"_s, 180)};
    // Choosing a tree node passes its ID with empty search texts, whereas searchSql above passes
    // the texts with category 0: neither query combines the two.
    t.categoryFilterSql = [dwlb](qint64 id) { return PartnerPickerSQL(dwlb, id, SearchTexts{}); };
    t.activate = [dwlb] {
        ReopenSharedList(u"DQ"_s);
        ReopenKindCategories(dwlb);
    };
    // Documents' partner boxes list the kind: a partner added in a picker must reach them.
    t.afterPickerSave = [dwlb] { OpenPartnerList(dwlb); };
    if (supplier)
        t.createDialog = [](QWidget *parent) { return new TfrmGYSZJ(parent); };
    else
        t.createDialog = [](QWidget *parent) { return new TfrmKHZJ(parent); };
    return t;
}

}  // namespace

// Both tables are built on the first call that reaches them and live until the program ends, so
// the returned reference stays valid for dialogs and pickers.
const ui::MasterTable &PartnerTable(int dwlb)
{
    static const ui::MasterTable customers = makeTable(1);
    static const ui::MasterTable suppliers = makeTable(2);
    return dwlb == 2 ? suppliers : customers;
}

// The kind is part of the key: 1 gives WLDWFL1 and 2 gives WLDWFL2, so the two category lists do
// not overwrite each other.
std::shared_ptr<ui::LookupSource> PartnerCategories(int dwlb)
{
    return ui::LookupSource::shared(u"WLDWFL%1"_s.arg(dwlb));
}

// Loads into the shared source, so boxes already bound to it need no new source. The result is the
// one load() gives.
bool ReopenKindCategories(int dwlb)
{
    return PartnerCategories(dwlb)->load(u"SELECT * FROM WLDWFL WHERE DWLB=? ORDER BY ID"_s, {dwlb});
}

// The caller owns the picker. Its Qt parent places the dialog; when the pointer goes out of scope
// the picker is destroyed and leaves the parent's children, so it is not deleted twice.
std::unique_ptr<ui::TfrmTreeXZ> NewPartnerCategoryPicker(int dwlb, QWidget *parent)
{
    if (dwlb == 2)
        return std::make_unique<TfrmGYSFLXZ>(parent);
    return std::make_unique<TfrmKHFLXZ>(parent);
}

// --- dialog

TPartnerZJ::TPartnerZJ(int dwlb, QWidget *parent) : TfrmMasterZJ(PartnerTable(dwlb), parent), i_DWLB(dwlb)
{
    ui::ReopenSharedList(u"DQ"_s);
    ReopenKindCategories(dwlb);
    // Colours the labels of these four fields blue. A label is found by its buddy, so the base
    // constructor must have made the editors and linked the labels before this runs.
    for (const QString &f : {u"DWBH"_s, u"DWMC"_s, u"FLID"_s, u"DQID"_s})
        for (QLabel *l : findChildren<QLabel *>())
            if (l->buddy() == editor(f))
                l->setStyleSheet(u"color: blue"_s);
}

// The list is reloaded even when the picker is cancelled, as a category may have been added before
// that. The reload comes before the new value is set, and an ID of 0 leaves the box as it was.
void TPartnerZJ::cbbFLIDDblClick()
{
    const auto picker = NewPartnerCategoryPicker(i_DWLB, this);
    const qint64 id = RunTreePicker(*picker, fieldValue(u"FLID"_s).toLongLong(), true);
    // A category added in the picker must be known to the box.
    ReopenKindCategories(i_DWLB);
    if (id != 0)
        setFieldValue(u"FLID"_s, id);
}

// Same steps as for the category, but with one region list that customers and suppliers share.
void TPartnerZJ::cbbDQIDDblClick()
{
    TfrmDQXZ picker(this);
    const qint64 id = RunTreePicker(picker, fieldValue(u"DQID"_s).toLongLong(), true);
    ui::ReopenSharedList(u"DQ"_s);
    if (id != 0)
        setFieldValue(u"DQID"_s, id);
}

// --- picker

ui::LookupEdit *NewCategoryFilterBox(QWidget *parent, std::function<int()> kind)
{
    auto *box = new ui::LookupEdit(parent);
    box->setObjectName(u"cbbDWFLID"_s);
    // The list is bound once, to the kind at this moment, while the double-click below asks kind()
    // again each time it opens a picker.
    box->setSource(PartnerCategories(kind()), u"FLMC"_s, ui::CategoryDropColumns());
    QObject::connect(box, &ui::LookupEdit::doubleClicked, parent, [box, parent, kind] {
        const auto picker = NewPartnerCategoryPicker(kind(), parent);
        // The add buttons are hidden here, and the list is not reloaded afterwards. A cancelled
        // picker returns 0 and leaves the filter unchanged.
        if (const qint64 id = RunTreePicker(*picker, box->value().toLongLong(), false))
            box->setValue(id);
    });
    return box;
}

// NewCategoryFilterBox calls the lambda at once, so i_DWLB must already hold its value. Members
// are initialised in the order of their declaration, not of this list: i_DWLB has to be declared
// before cbbDWFLID.
TPartnerXZ::TPartnerXZ(int dwlb, QWidget *parent)
    : TfrmMasterXZ(PartnerTable(dwlb), parent), i_DWLB(dwlb),
      cbbDWFLID(NewCategoryFilterBox(this, [this] { return i_DWLB; }))
{
    ui::ReopenSharedList(u"DQ"_s);
    ReopenKindCategories(dwlb);
    QHBoxLayout *bar = searchLayout();
    // Both widgets go in at the search button's old index. The label is inserted second and pushes
    // the box along, which gives label, box, button.
    const int at = bar->indexOf(btnCX);
    bar->insertWidget(at, cbbDWFLID);
    bar->insertWidget(at, new QLabel(u"单位分类"_s, this));
    ui::SearchWhileTyping(this, {cbbDWFLID}, [this] { btnCX->click(); });
}

// An empty category box converts to 0, the value makeTable also passes when it searches without a
// category. Here category and texts apply together.
BoundSql TPartnerXZ::searchSql() const
{
    return PartnerPickerSQL(i_DWLB, cbbDWFLID->value().toLongLong(),
                            SearchTexts{dtCode->text(), dtName->text(), dtZJM->text()});
}

}  // namespace kalmor
