/*
 * Builds the common description of the flat master tables on top of MasterTableOf(kind); callers
 * add what differs, such as createDialog.
 */
#include "masterdata/SimpleTable.h"

using namespace Qt::StringLiterals;

namespace kalmor {

ui::MasterTable SimpleTable(MasterKind kind, const QString &caption, const QString &pickerCaption,
                            const QString &pickerSearchCaption)
{
    using namespace ui;
    // Must come first: the columns, editors and save callbacks below read the table name, the code
    // and name fields and their labels from it.
    MasterTable t = MasterTableOf(kind);
    t.caption = caption;
    t.pickerCaption = pickerCaption;
    t.pickerSearchCaption = pickerSearchCaption;
    t.listColumns = {TextColumn(u"ID"_s, u"ID"_s, 40, false), TextColumn(t.codeField, t.codeLabel, 100),
                     TextColumn(t.nameField, t.nameLabel, 180), TextColumn(u"ZJM"_s, u"助记码"_s, 100),
                     TextColumn(u"BZ"_s, u"备注"_s, 200)};
    t.pickerColumns = {TextColumn(u"ID"_s, u"ID"_s, 40, false), TextColumn(t.codeField, t.codeLabel, 100),
                       TextColumn(t.nameField, t.nameLabel, 180), TextColumn(u"ZJM"_s, u"助记码"_s, 100)};
    t.fields = {TextField(t.codeField, t.codeLabel), TextField(t.nameField, t.nameLabel),
                TextField(u"ZJM"_s, u"助  记  码"_s), TextField(u"BZ"_s, u"备        注"_s)};
    const QString table = t.table;
    // The name is captured by value because the callback runs long after this function's locals
    // are gone.
    t.afterListSave = [table] { ReopenSharedList(table); };
    t.afterPickerSave = t.afterListSave;
    return t;
}

}  // namespace kalmor
