/*
 * Builds the descriptions that master windows work from and runs the steps they share for
 * refusals, deletion and reloading lookup lists. The field builders all start from TextField and
 * change only what their kind needs. MasterTableOf ties one kind to the record rules through
 * callbacks, whose results later pass through ShowRefusal.
 */
#include "ui/MasterTable.h"

#include "ui/LookupSource.h"
#include "ui/Messages.h"

using namespace Qt::StringLiterals;

namespace kalmor::ui {

MasterField TextField(const QString &field, const QString &label)
{
    MasterField f;
    f.field = field;
    f.label = label;
    return f;
}

MasterField ComboField(const QString &field, const QString &label, const QStringList &items)
{
    MasterField f = TextField(field, label);
    f.kind = MasterField::Kind::Combo;
    f.items = items;
    return f;
}

MasterField LookupField(const QString &field, const QString &label, std::shared_ptr<LookupSource> source,
                        const QString &displayField, const QList<GridColumn> &dropColumns,
                        std::function<void(TfrmMasterZJ *)> doubleClick)
{
    MasterField f = TextField(field, label);
    f.kind = MasterField::Kind::Lookup;
    f.lookup = std::move(source);
    f.lookupDisplay = displayField;
    f.dropColumns = dropColumns;
    f.doubleClick = std::move(doubleClick);
    return f;
}

MasterField DateField(const QString &field, const QString &label)
{
    MasterField f = TextField(field, label);
    f.kind = MasterField::Kind::Date;
    return f;
}

MasterField CheckField(const QString &field, const QString &label)
{
    MasterField f = TextField(field, label);
    f.kind = MasterField::Kind::Check;
    return f;
}

MasterTable MasterTableOf(MasterKind kind)
{
    const MasterKindInfo &i = MasterInfo(kind);
    MasterTable t;
    t.table = i.table;
    t.codeField = i.codeField;
    t.nameField = i.nameField;
    t.tag = i.tag;
    t.codeLabel = i.codeLabel;
    t.nameLabel = i.nameLabel;
    // The callbacks capture the kind by value, so they stay valid after this function returns and
    // in copies of the table.
    t.searchSql = [kind](const SearchTexts &texts) { return MasterSearchSQL(kind, texts); };
    t.newDefaults = [kind] { return NewMasterDefaults(kind); };
    // The code is asked for at each call, not when the table is built, and is the map's only
    // entry.
    t.nextDefaults = [kind] {
        QVariantMap v;
        v[MasterInfo(kind).codeField] = NewMasterCode(kind);
        return v;
    };
    t.nameLeft = [kind](QVariantMap &values) { ApplyNameDefaults(kind, values); };
    t.save = [kind](qint64 id, const QVariantMap &values, const RecordStamp &loaded) {
        return SaveMasterRecord(kind, id, values, loaded);
    };
    t.checkDelete = [kind](qint64 id) { return CheckMasterDelete(kind, id); };
    t.deleteRecord = [kind](qint64 id) { return DeleteMasterRecord(kind, id); };
    return t;
}

bool ShowRefusal(const RecordResult &r, QWidget *parent)
{
    if (r.ok)
        return false;
    if (!r.message.isEmpty())
        ShowMessage(r.message, parent);
    // Still a refusal when the message was empty, so callers stop even though nothing was shown
    // here.
    return true;
}

bool ConfirmAndDelete(QWidget *parent, const std::function<RecordResult()> &check,
                      const std::function<RecordResult()> &remove)
{
    // Checking first means a refused row never raises the question. False covers a refusal at
    // either step as well as a declined question, so callers cannot tell them apart.
    if (ShowRefusal(check(), parent))
        return false;
    if (!ConfirmDestructive(u"确实删除该数据？"_s, u"删除"_s, parent))
        return false;
    // ShowRefusal is true on failure, hence the negation: ok gives false there and true here.
    return !ShowRefusal(remove(), parent);
}

bool ReopenSharedList(const QString &table)
{
    // A table name cannot be bound as a parameter, so it is put into the text: "CK" gives SELECT *
    // FROM CK ORDER BY ID. Never pass user input here. A failed load keeps the old rows.
    return LookupSource::shared(table)->load(u"SELECT * FROM %1 ORDER BY ID"_s.arg(table), {});
}

}  // namespace kalmor::ui
