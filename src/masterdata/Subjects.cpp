/*
 * Builds the description of the flat subject lists from MasterTableOf(kind) and adds the rule that
 * locks system rows; callers such as FYLXTable supply createDialog.
 */
#include "masterdata/Subjects.h"

using namespace Qt::StringLiterals;

namespace kalmor {

ui::MasterTable SubjectTable(MasterKind kind, const QString &formName, const QString &caption,
                             const QString &dialogCaption)
{
    using namespace ui;
    MasterTable t = MasterTableOf(kind);
    t.formName = formName;
    t.caption = caption;
    t.dialogCaption = dialogCaption;
    // The mnemonic column starts hidden here, though the dialog still offers an editor for it.
    t.listColumns = {TextColumn(u"ID"_s, u"ID"_s, 40, false), TextColumn(u"KMBH"_s, u"科目编号"_s, 90),
                     TextColumn(u"KMMC"_s, u"科目名称"_s, 180), TextColumn(u"ZJM"_s, u"助记码"_s, 80, false),
                     TextColumn(u"BZ"_s, u"备注"_s, 200)};
    t.fields = {TextField(u"KMBH"_s, u"科目编号"_s), TextField(u"KMMC"_s, u"科目名称"_s),
                TextField(u"ZJM"_s, u"助  记  码"_s), TextField(u"BZ"_s, u"备        注"_s)};
    // Every new row, continuous entry too, starts with the kind, XTKM 0 and the kind's next code.
    t.nextDefaults = t.newDefaults;
    // A missing or null XTKM counts as unlocked, like 0; a value of 1 locks the row.
    t.rowLocked = [](const QVariantMap &row) {
        const QVariant x = row.value(u"XTKM"_s);
        return !x.isNull() && x.toInt() != 0;
    };
    return t;
}

}  // namespace kalmor
