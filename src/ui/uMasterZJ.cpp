#include "ui/uMasterZJ.h"

#include "core/db/StoredValues.h"
#include "ui/DateBox.h"
#include "ui/KeyNavigation.h"
#include "ui/LookupEdit.h"
#include "ui/MasterEditors.h"
#include "ui/Messages.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

TfrmMasterZJ::TfrmMasterZJ(const MasterTable &table, QWidget *parent)
    : QDialog(parent), btnQD(new QPushButton(u"确定"_s, this)), btnQX(new QPushButton(u"退出"_s, this)),
      m_table(table), m_grid(new QGridLayout), m_body(new QVBoxLayout(this))
{
    setObjectName(u"frm"_s + table.table + u"ZJ"_s);
    setWindowTitle(table.dialogTitle());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // A dialog of four short boxes is narrower than its title as the window system writes it
    // ("仓库 — Kalmor进销存管理软件"): it is made wide enough not to cut it.
    setMinimumWidth(TitleBarWidth(windowTitle()));
    btnQD->setObjectName(u"btnQD"_s);
    btnQX->setObjectName(u"btnQX"_s);
    btnQD->setAutoDefault(false);
    btnQX->setAutoDefault(false);

    // Long records (employees) lay their editors out in two columns.
    const int perColumn = table.fields.size() > 8 ? (int(table.fields.size()) + 1) / 2 : int(table.fields.size());
    for (int i = 0; i < table.fields.size(); ++i) {
        const MasterField &f = table.fields.at(i);
        QWidget *w = CreateFieldEditor(f, this);
        LimitToColumn(w, table.table, f.field);
        m_editors.insert(f.field.toUpper(), w);
        const int row = i % qMax(1, perColumn);
        const int col = (i / qMax(1, perColumn)) * 2;
        if (f.kind == MasterField::Kind::Check) {
            m_grid->addWidget(w, row, col + 1);
        } else {
            auto *label = new QLabel(f.label, this);
            label->setBuddy(w);
            m_grid->addWidget(label, row, col);
            m_grid->addWidget(w, row, col + 1);
        }
        if (f.doubleClick) {
            if (auto *l = qobject_cast<LookupEdit *>(w))
                connect(l, &LookupEdit::doubleClicked, this, [this, f] { f.doubleClick(this); });
            else
                w->installEventFilter(this);
        }
    }
    if (QWidget *name = editor(table.nameField))
        name->installEventFilter(this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnQD);
    buttons->addWidget(btnQX);
    m_body->addLayout(m_grid);
    m_body->addLayout(buttons);
    connect(btnQD, &QPushButton::clicked, this, &TfrmMasterZJ::btnQDClick);
    connect(btnQX, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmMasterZJ::showEvent(QShowEvent *event)
{
    // Installed on first show so the widgets a derived dialog added take part too.
    if (!m_keysInstalled) {
        InstallEntryKeys(this);
        buttonsLastInTabOrder();
        m_keysInstalled = true;
    }
    QDialog::showEvent(event);
    // The dialog opens in its first box, its text selected, as Tab would enter it.
    if (!event->spontaneous())
        if (QWidget *first = firstBox()) {
            first->setFocus(Qt::TabFocusReason);
            if (auto *e = qobject_cast<QLineEdit *>(first))
                e->selectAll();
        }
}

void TfrmMasterZJ::buttonsLastInTabOrder()
{
    // The buttons were made before the editors: Tab goes through every box (a derived dialog's
    // grid too) before it reaches "确定" and "退出".
    QWidget *last = nullptr;
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (w != btnQD && w != btnQX && w->focusPolicy() != Qt::NoFocus && isAncestorOf(w) && !w->focusProxy())
            last = w;
    if (last)
        SetTabChain({last, btnQD, btnQX});
}

QWidget *TfrmMasterZJ::firstBox() const
{
    for (const MasterField &f : m_table.fields) {
        QWidget *w = editor(f.field);
        const auto *e = qobject_cast<const QLineEdit *>(w);
        if (w && !w->isHidden() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !(e && e->isReadOnly()))
            return w;
    }
    return nullptr;
}

bool TfrmMasterZJ::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched == editor(m_table.nameField))
        m_nameEntered = EditorValue(editor(m_table.nameField)).toString();
    if (event->type() == QEvent::FocusOut && watched == editor(m_table.nameField))
        nameLeft();
    if (event->type() == QEvent::MouseButtonDblClick) {
        const QString field = watched->property("field").toString();
        for (const MasterField &f : m_table.fields)
            if (f.doubleClick && f.field.compare(field, Qt::CaseInsensitive) == 0 &&
                !qobject_cast<LookupEdit *>(watched)) {
                f.doubleClick(this);
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

QVariant TfrmMasterZJ::fieldValue(const QString &field) const
{
    if (QWidget *w = editor(field))
        return EditorValue(w);
    return m_hidden.value(field.toUpper());
}

void TfrmMasterZJ::setFieldValue(const QString &field, const QVariant &value)
{
    if (QWidget *w = editor(field))
        SetEditorValue(w, value);
    else
        m_hidden.insert(field.toUpper(), value);
}

QVariantMap TfrmMasterZJ::values() const
{
    QVariantMap v = m_hidden;
    for (auto it = m_editors.begin(); it != m_editors.end(); ++it)
        v.insert(it.key(), EditorValue(it.value()));
    // A blank mnemonic is made from the name when the row is saved.
    if (v.value(u"ZJM"_s).toString().trimmed().isEmpty())
        v.remove(u"ZJM"_s);
    return v;
}

void TfrmMasterZJ::fill(const QVariantMap &values)
{
    m_hidden.clear();
    for (QWidget *w : std::as_const(m_editors))
        SetEditorValue(w, QVariant());
    for (auto it = values.begin(); it != values.end(); ++it)
        setFieldValue(it.key(), it.value());
}

void TfrmMasterZJ::BeginInsert(const QVariantMap &defaults)
{
    m_id = 0;
    m_loaded = RecordStamp();
    b_Insert = true;
    fill(defaults);
    startRow(0);
}

void TfrmMasterZJ::BeginInsert()
{
    BeginInsert(m_table.newDefaults ? m_table.newDefaults() : QVariantMap());
}

void TfrmMasterZJ::BeginEdit(qint64 id, const QVariantMap &row)
{
    m_id = id;
    b_Insert = false;
    // Loaded before the editors are filled, so they never show more than the stamp holds.
    m_loaded = loadRecord(id);
    QVariantMap shown = row;
    const QVariantMap stored = m_loaded.row();
    for (auto it = stored.begin(); it != stored.end(); ++it)
        shown.insert(it.key(), it.value());
    fill({});
    for (auto it = shown.begin(); it != shown.end(); ++it)
        if (QWidget *w = editor(it.key()))
            SetEditorValue(w, it.value());
    startRow(id);
}

RecordStamp TfrmMasterZJ::loadRecord(qint64 id)
{
    QStringList columns;
    for (const MasterField &f : m_table.fields)
        columns << f.field;
    return TakeRowStamp(m_table.table, id, columns);
}

void TfrmMasterZJ::startRow(qint64) {}

RecordResult TfrmMasterZJ::saveRow(qint64 id, const QVariantMap &values)
{
    return m_table.save ? m_table.save(id, values, m_loaded) : RecordResult::refused(kDuplicateOrInvalid);
}

void TfrmMasterZJ::nameLeft()
{
    if (!m_table.nameLeft)
        return;
    QVariantMap v = values();
    const QVariantMap before = v;
    // A short name the name filled in (its first 8 characters) follows a corrected name; one the
    // operator typed stays.
    const QString name = v.value(m_table.nameField.toUpper()).toString();
    if (editor(u"JC"_s) && name != m_nameEntered && !m_nameEntered.isEmpty() &&
        v.value(u"JC"_s).toString() == FirstCharacters(m_nameEntered, 8))
        v[u"JC"_s] = QVariant();
    m_table.nameLeft(v);
    for (auto it = v.begin(); it != v.end(); ++it)
        if (before.value(it.key()) != it.value())
            setFieldValue(it.key(), it.value());
}

void TfrmMasterZJ::btnQDClick()
{
    // A date that does not exist, or a name in a lookup box that names nothing, is said so in
    // the box's own words, not saved as none ("地区不能为空值" for a box holding "xyz").
    for (const MasterField &f : m_table.fields) {
        QWidget *w = editor(f.field);
        if (auto *d = qobject_cast<DateBox *>(w); d && d->refuseInvalidText())
            return;
        if (auto *l = qobject_cast<LookupEdit *>(w); l && l->refuseUnmatchedText())
            return;
    }
    // Every value must fit its column, whatever the engine would let through.
    QList<LabelledField> labels;
    for (const MasterField &f : m_table.fields)
        labels << LabelledField{f.field, f.label};
    const QVariantMap v = values();
    const RecordResult bad = CheckStoredValues(m_table.table, v, labels);
    const RecordResult r = bad.ok ? saveRow(m_id, v) : bad;
    if (ShowRefusal(r, this)) {
        if (QWidget *w = editor(r.field))
            w->setFocus();
        return;
    }
    b_Ret = true;
    m_lastSaved = r.id;
    if (!b_Insert) {
        accept();
        return;
    }
    BeginInsert(m_table.nextDefaults ? m_table.nextDefaults() : QVariantMap());
    if (QWidget *name = editor(m_table.nameField))
        name->setFocus();
}

}  // namespace kalmor::ui
