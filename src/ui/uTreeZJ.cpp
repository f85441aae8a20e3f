/*
 * Fits the general record dialog to category trees. dialogTable describes a tree's four fields and
 * defaults as a MasterTable for TfrmMasterZJ, and saveRow adds the parent when a record is stored.
 * AddTreeNode and EditTreeNode each run one such dialog to its end and hand back only the outcome.
 */
#include "ui/uTreeZJ.h"

#include "core/masters/PinYin.h"
#include "ui/Modal.h"

using namespace Qt::StringLiterals;

namespace kalmor::ui {

namespace {
// The dialog's editors and rules as a master table.
MasterTable dialogTable(const TreeTable &t)
{
    const TreeKindInfo &i = t.info();
    MasterTable m;
    m.table = i.table;
    m.codeField = i.codeField;
    m.nameField = i.nameField;
    m.tag = i.tag;
    m.caption = t.dialogTitle();
    m.codeLabel = t.codeLabel;
    m.nameLabel = t.nameLabel;
    m.fields = {TextField(i.codeField, t.codeLabel), TextField(i.nameField, t.nameLabel),
                TextField(u"ZJM"_s, u"助  记  码"_s), TextField(u"BZ"_s, u"备        注"_s)};
    // Copied so the lambdas hold it by value: they live on in the returned table, when a reference
    // to t or i could be gone.
    const TreeKind kind = t.kind;
    m.newDefaults = [kind] { return QVariantMap{{TreeInfo(kind).codeField, NewTreeCode(kind)}}; };
    // The same function again, so every further record of continuous entry calls NewTreeCode anew.
    m.nextDefaults = m.newDefaults;
    // Replaces the ZJM value each time, including one typed by hand.
    m.nameLeft = [kind](QVariantMap &v) { v[u"ZJM"_s] = GetPYCode(v.value(TreeInfo(kind).nameField).toString()); };
    return m;
}
}  // namespace

TfrmTreeZJ::TfrmTreeZJ(const TreeTable &table, QWidget *parent)
    : TfrmMasterZJ(dialogTable(table), parent), i_DWLB(table.info().dwlb), m_tree(table)
{
    setObjectName(u"frm"_s + table.info().table + u"ZJ"_s);
}

// The parent is set before the entry starts and stays for the records that follow.
void TfrmTreeZJ::BeginInsertUnder(qint64 parentId)
{
    m_parent = parentId;
    BeginInsert();
}

RecordResult TfrmTreeZJ::saveRow(qint64 id, const QVariantMap &values)
{
    // In an edit m_parent is still 0, because only BeginInsertUnder sets it.
    return SaveTreeNode(m_tree.kind, id, m_parent, values, loaded());
}

qint64 AddTreeNode(QWidget *parent, const TreeTable &table, qint64 parentId)
{
    TfrmTreeZJ dlg(table, parent);
    dlg.b_Ret = false;
    dlg.BeginInsertUnder(parentId);
    ExecModal(&dlg);
    // After three nodes in one continuous entry this is the ID of the third; 0 tells the caller
    // nothing was saved.
    return dlg.b_Ret ? dlg.lastSavedId() : 0;
}

bool EditTreeNode(QWidget *parent, const TreeTable &table, qint64 id, const QVariantMap &row)
{
    TfrmTreeZJ dlg(table, parent);
    dlg.b_Ret = false;
    dlg.BeginEdit(id, row);
    ExecModal(&dlg);
    return dlg.b_Ret;
}

}  // namespace kalmor::ui
