/*
 * Describes the goods table and supplies its list window and picker. HPTable sets the columns,
 * defaults, delete checks and category filter, and hands the SQL and record work to the goods
 * functions of the core. The list uses that description as it is, while TfrmHPXZ adds a category
 * box and overrides searchSql so that the chosen category joins the three search texts. Category,
 * unit and brand names come from shared lookup lists, which reopenGoodsLookups reloads.
 */
#include "masterdata/uHP.h"

#include "core/masters/GoodsRecord.h"
#include "masterdata/CategoryPick.h"
#include "masterdata/uHPFL.h"
#include "masterdata/uHPZJ.h"
#include "ui/LookupColumns.h"
#include "ui/LookupEdit.h"
#include "ui/LookupSource.h"
#include "ui/MoveButtons.h"
#include "ui/PickerRoutines.h"
#include "ui/WindowRegistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmHP *frmHP = nullptr;

namespace {
// The shared lists behind the goods columns and editors.
void reopenGoodsLookups()
{
    for (const QString &t : {u"HPFL"_s, u"DW"_s, u"PP"_s})
        ui::ReopenSharedList(t);
}
}  // namespace

const ui::MasterTable &HPTable()
{
    using namespace ui;
    static const MasterTable t = [] {
        MasterTable t;
        t.table = u"HP"_s;
        t.codeField = u"HPBH"_s;
        t.nameField = u"HPMC"_s;
        t.tag = 6103;
        t.caption = u"货品"_s;
        t.codeLabel = u"货品编号"_s;
        t.nameLabel = u"货品名称"_s;
        const auto categories = LookupSource::shared(u"HPFL"_s);
        t.listColumns = {TextColumn(u"ID"_s, u"ID"_s, 40, false),
                         TextColumn(u"HPBH"_s, u"货品编号"_s, 90),
                         TextColumn(u"HPMC"_s, u"货品名称"_s, 160),
                         TextColumn(u"JC"_s, u"简称"_s, 90),
                         TextColumn(u"ZJM"_s, u"助记码"_s, 80),
                         TextColumn(u"GG"_s, u"规格"_s, 80),
                         TextColumn(u"XH"_s, u"型号"_s, 80, false),
                         LookupColumn(u"PPID"_s, u"品牌"_s, LookupSource::shared(u"PP"_s), u"PPMC"_s),
                         TextColumn(u"CD"_s, u"产地"_s, 80, false),
                         TextColumn(u"BZ"_s, u"备注"_s, 160),
                         LookupColumn(u"FDWID"_s, u"副单位"_s, LookupSource::shared(u"DW"_s), u"DWMC"_s, 70),
                         LookupColumn(u"FLID"_s, u"货品分类"_s, categories, u"FLMC"_s)};
        // Hidden by position, as these lookup columns are built without a visibility argument: 7
        // is PPID and 10 is FDWID, counting from 0. Inserting a column before them means changing
        // both numbers.
        t.listColumns[7].visible = false;
        t.listColumns[10].visible = false;
        t.pickerColumns = {TextColumn(u"ID"_s, u"ID"_s, 40, false), TextColumn(u"HPBH"_s, u"货品编号"_s, 90),
                           TextColumn(u"HPMC"_s, u"货品名称"_s, 160), TextColumn(u"JC"_s, u"简称"_s, 90),
                           TextColumn(u"ZJM"_s, u"助记码"_s, 80),
                           LookupColumn(u"FLID"_s, u"货品分类"_s, categories, u"FLMC"_s)};
        // The first argument is the category, and 0 means none; the picker passes its box's value
        // there instead.
        t.searchSql = [](const SearchTexts &texts) { return GoodsSearchSQL(0, texts); };
        t.newDefaults = [] { return NewGoodsDefaults(); };
        t.nextDefaults = t.newDefaults;
        t.nameLeft = [](QVariantMap &v) { ApplyGoodsNameDefaults(v); };
        t.checkDelete = [](qint64 id) { return CheckGoodsDelete(id); };
        t.deleteRecord = [](qint64 id) { return DeleteGoods(id); };
        t.activate = reopenGoodsLookups;
        // A goods item added in the picker must reach the documents' goods columns.
        t.afterPickerSave = [] { OpenGoodsList(); };
        // TfrmHPZJ works on its own copy of this description with the editors added, which is why
        // no fields are set here.
        t.createDialog = [](QWidget *parent) { return new TfrmHPZJ(parent); };
        t.categorySql = BoundSql{u"SELECT * FROM HPFL ORDER BY ID"_s, {}};
        t.categoryColumns = {TextColumn(u"FLMC"_s, u"分类名称"_s, 180)};
        t.categoryFilterSql = [](qint64 id) { return GoodsOfCategorySQL(id); };
        return t;
    }();
    return t;
}

TfrmHP::TfrmHP(QWidget *parent) : TfrmMasterList(HPTable(), parent)
{
    ui::TrackReference(this, frmHP);
}

TfrmHPXZ::TfrmHPXZ(QWidget *parent) : TfrmMasterXZ(HPTable(), parent), cbbHPFLID(new ui::LookupEdit(this))
{
    // Reloaded for each new picker, so that its category box and column name the current
    // categories.
    reopenGoodsLookups();
    cbbHPFLID->setObjectName(u"cbbHPFLID"_s);
    cbbHPFLID->setSource(ui::LookupSource::shared(u"HPFL"_s), u"FLMC"_s, ui::CategoryDropColumns());
    // The strip ends with btnCX and a stretch: the category box goes before the button.
    QHBoxLayout *bar = searchLayout();
    // Both inserts use the same index, so the label, inserted last, pushes the box to its right.
    // With the button at 6, the box goes to 6, then the label takes 6, leaving the box at 7 and
    // the button at 8.
    const int at = bar->indexOf(btnCX);
    bar->insertWidget(at, cbbHPFLID);
    bar->insertWidget(at, new QLabel(u"货品分类"_s, this));
    // Going through the button's click gives a changed category the same search as pressing the
    // button.
    ui::SearchWhileTyping(this, {cbbHPFLID}, [this] { btnCX->click(); });
    connect(cbbHPFLID, &ui::LookupEdit::doubleClicked, this, [this] {
        TfrmHPFLXZ picker(this);
        // An id of 0 means nothing was picked, and the box keeps its value.
        if (const qint64 id = RunTreePicker(picker, cbbHPFLID->value().toLongLong(), false))
            cbbHPFLID->setValue(id);
    });
}

BoundSql TfrmHPXZ::searchSql() const
{
    // A null box value converts to 0, which searches all categories. The texts must stay in the
    // order code, name, mnemonic.
    return GoodsSearchSQL(cbbHPFLID->value().toLongLong(), SearchTexts{dtCode->text(), dtName->text(), dtZJM->text()});
}

}  // namespace kalmor
