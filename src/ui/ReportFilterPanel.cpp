/*
 * Builds a report's filter boxes from a list of ReportFilter entries and turns what the user
 * enters into query conditions. The constructor makes one Box per filter and lays it out;
 * reloadLookups fills the lists behind the lookup boxes and setArgs puts the opening values in.
 * Before a query the refuse and tell methods check the input, then conditions walks the same
 * boxes, returns the conditions and records the values used in a ReportArgs. Boxes marked "(无)"
 * are kept in m_without, which setArgs fills and the user's next choice or typing clears.
 */
#include "ui/ReportFilterPanel.h"

#include "core/masters/Pickers.h"
#include "core/db/Sql.h"
#include "ui/KeyNavigation.h"
#include "ui/LookupColumns.h"
#include "ui/LookupEdit.h"
#include "ui/LookupSource.h"
#include "ui/Messages.h"
#include "ui/PickerRoutines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

namespace {

// Each pair takes two grid columns, label and box, so the query button stands in column 8 and the
// stretch in column 9.
constexpr int kPairsPerRow = 4;

QString partnerLabel(int kind)
{
    return kind == 2 ? u"供  应  商"_s : kind == 1 ? u"客        户"_s : u"往来单位"_s;
}

DateBox *dateBox(QWidget *parent, const QString &name, const QString &caption)
{
    auto *d = new DateBox(parent);
    d->setObjectName(name);
    d->setCaption(caption);
    return d;
}

// The source name of the subjects of one kind: report boxes keep their own list, apart from the
// money rows' subjects of the document windows.
QString subjectSource(int kind) { return u"KJKM_LB%1"_s.arg(kind); }

// A box without a chosen entry gives 0, which conditions takes as no restriction.
qint64 boxId(const LookupEdit *box) { return box->value().isNull() ? 0 : box->value().toLongLong(); }

}  // namespace

ReportFilterPanel::ReportFilterPanel(const QList<ReportFilter> &filters, bool datesFollowCheck, QWidget *parent)
    : QWidget(parent), m_datesFollowCheck(datesFollowCheck)
{
    setObjectName(u"pnlFilters"_s);
    auto *g = new QGridLayout(this);
    g->setContentsMargins(6, 6, 6, 6);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(6);
    int slot = 0;
    for (const ReportFilter &f : filters) {
        Box b;
        b.filter = f;
        QWidget *box = makeBox(b);
        // The copy is taken after makeBox, which fills in widget and op. A Unit filter gets no
        // widget but stays in the list, because conditions still has to handle it.
        m_boxes << b;
        if (!box)
            continue;
        if (f.box == FilterBox::DateRange) {
            // The check box and the two dates take the room of two boxes with their labels.
            if (slot % kPairsPerRow == kPairsPerRow - 1)
                ++slot;
            // At slot 2 the range fills columns 4 to 7 of row 0. At slot 3 only one pair is left
            // in the row, so it moves on to slot 4, the start of row 1.
            g->addWidget(box, slot / kPairsPerRow, (slot % kPairsPerRow) * 2, 1, 4, Qt::AlignLeft);
            slot += 2;
            continue;
        }
        // A Choice or Compare filter without a label keeps an empty one, and addPair then leaves
        // the label cell free.
        QString label = f.label;
        if (label.isEmpty()) {
            switch (f.box) {
            case FilterBox::Partner: label = partnerLabel(f.partnerKind); break;
            case FilterBox::Employee: label = u"经  办  人"_s; break;
            case FilterBox::Department: label = u"部        门"_s; break;
            case FilterBox::Goods: label = u"货        品"_s; break;
            case FilterBox::Warehouse: label = u"仓        库"_s; break;
            case FilterBox::Warehouse2: label = u"收货仓库"_s; break;
            case FilterBox::Subject: label = u"科目名称"_s; break;
            case FilterBox::Number: label = u"单据编号"_s; break;
            case FilterBox::EndDate: label = u"结束日期"_s; break;
            default: break;
            }
        }
        addPair(g, slot, label, box);
    }
    btnCX = new QPushButton(u"查询&Q"_s, this);
    btnCX->setObjectName(u"btnCX"_s);
    btnCX->setAutoDefault(false);
    btnCX->setMinimumWidth(90);
    // The button stands beside the last row in use: 4 slots give (4 - 1) / 4 = row 0, 5 slots give
    // row 1. Without any slot it goes to row 0.
    const int row = slot == 0 ? 0 : (slot - 1) / kPairsPerRow;
    g->addWidget(btnCX, row, kPairsPerRow * 2, Qt::AlignLeft);
    g->setColumnStretch(kPairsPerRow * 2 + 1, 1);
    EnterPressesButtons();  // Tab to 查询, Enter runs the query

    if (cxCheckBox1 && datesFollowCheck) {
        connect(cxCheckBox1, &QCheckBox::toggled, this, [this](bool on) {
            dtBegin->setEnabled(on);
            dtEnd->setEnabled(on);
        });
    }
}

void ReportFilterPanel::addPair(QGridLayout *g, int &slot, const QString &label, QWidget *box)
{
    // Slot 5 is row 1 with the label in column 2 and the box in column 3.
    const int row = slot / kPairsPerRow, col = (slot % kPairsPerRow) * 2;
    if (auto *lookup = qobject_cast<LookupEdit *>(box))
        lookup->setCaption(QString(label).remove(u' '));  // "经办人[张三]不存在"
    if (!label.isEmpty()) {
        auto *l = new QLabel(label, this);
        l->setBuddy(box);
        g->addWidget(l, row, col, Qt::AlignRight);
    }
    g->addWidget(box, row, col + 1);
    ++slot;
}

LookupEdit *ReportFilterPanel::lookupBox(const ReportFilter &f, const QString &name, const QString &source,
                                         const QString &display, const QList<GridColumn> &drop)
{
    auto *box = new LookupEdit(this);
    box->setObjectName(f.name.isEmpty() ? name : f.name);
    box->setSource(LookupSource::shared(source), display, drop);
    box->setMinimumWidth(130);
    // Choosing or typing ends a "(无)" the window was opened with.
    const auto chosen = [this, box] {
        m_without.remove(box);
        box->setPlaceholderText(QString());
    };
    connect(box, &LookupEdit::valueChanged, this, chosen);
    connect(box, &QLineEdit::textEdited, this, chosen);
    return box;
}

// Creates the widgets of one filter and returns the one to put in the grid, or null for Unit.
// b.widget is the one read later and can differ: for Compare the grid gets the holder of operator
// and number, while b.widget is the number's line edit. Apart from Choice, Compare and Unit, the
// kinds keep their box in a single member, so a filter list should hold each of them once;
// DateRange and EndDate share dtEnd and exclude each other.
QWidget *ReportFilterPanel::makeBox(Box &b)
{
    const ReportFilter &f = b.filter;
    LookupEdit *lookup = nullptr;
    switch (f.box) {
    case FilterBox::DateRange: {
        auto *w = new QWidget(this);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        cxCheckBox1 = new QCheckBox(f.label.isEmpty() ? u"时间范围"_s : f.label, w);
        cxCheckBox1->setObjectName(u"cxCheckBox1"_s);
        dtBegin = dateBox(w, u"dtBegin"_s, u"开始日期"_s);
        dtEnd = dateBox(w, u"dtEnd"_s, u"结束日期"_s);
        h->addWidget(cxCheckBox1);
        h->addWidget(dtBegin);
        h->addWidget(new QLabel(u"-"_s, w));
        h->addWidget(dtEnd);
        b.widget = w;
        return w;
    }
    case FilterBox::EndDate:
        dtEnd = dateBox(this, f.name.isEmpty() ? u"dtEnd"_s : f.name, f.label.isEmpty() ? u"结束日期"_s : f.label);
        // setArgs writes the dates only where there is a check box, so a lone end date gets its
        // starting value here.
        dtEnd->setDate(QDate::currentDate());
        return b.widget = dtEnd;
    case FilterBox::Partner:
        lookup = cbbDWID = lookupBox(f, u"cbbDWID"_s, u"WLDW"_s, u"DWMC"_s, PartnerDropColumns());
        // The kind is copied into the lambda because f refers to the constructor's local Box,
        // which is gone by the time of a double click.
        if (f.picker)
            connect(lookup, &LookupEdit::doubleClicked, this, [this, kind = f.partnerKind] {
                if (kind == 2)
                    PickSupplierForFilter(cbbDWID, this);
                else if (kind == 1)
                    PickCustomerForFilter(cbbDWID, this);
                else
                    PickPartnerForFilter(cbbDWID, this);
            });
        break;
    case FilterBox::Employee:
        lookup = cbbJBRID = lookupBox(f, u"cbbJBRID"_s, u"ZY"_s, u"ZYXM"_s, EmployeeDropColumns());
        if (f.picker)
            connect(lookup, &LookupEdit::doubleClicked, this, [this] { PickEmployeeForFilter(cbbJBRID, this); });
        break;
    case FilterBox::Department:
        lookup = cbbBMID = lookupBox(f, u"cbbBMID"_s, u"BM"_s, u"BMMC"_s, DepartmentDropColumns());
        if (f.picker)
            connect(lookup, &LookupEdit::doubleClicked, this, [this] { PickDepartmentForFilter(cbbBMID, this); });
        break;
    case FilterBox::Goods:
        lookup = cbbHPID = lookupBox(f, u"cbbHPID"_s, u"HP"_s, u"HPMC"_s, GoodsDropColumns());
        if (f.picker)
            connect(lookup, &LookupEdit::doubleClicked, this, [this] { PickGoodsForFilter(cbbHPID, this); });
        break;
    case FilterBox::Warehouse:
    case FilterBox::Warehouse2: {
        const bool second = f.box == FilterBox::Warehouse2;
        lookup = lookupBox(f, second ? u"cbbCKID2"_s : u"cbbCKID"_s, u"CK"_s, u"CKMC"_s, WarehouseDropColumns());
        (second ? cbbCKID2 : cbbCKID) = lookup;
        // The lambda keeps this very box, since the two warehouse kinds share the code but not the
        // member.
        if (f.picker)
            connect(lookup, &LookupEdit::doubleClicked, this, [this, lookup] { PickWarehouseForFilter(lookup, this); });
        break;
    }
    case FilterBox::Subject:
        lookup = cbbKMID = lookupBox(f, u"cbbKMID"_s, subjectSource(f.subjectKind), u"KMMC"_s, SubjectDropColumns());
        if (f.picker)
            connect(lookup, &LookupEdit::doubleClicked, this,
                    [this, kind = f.subjectKind] { PickSubjectForFilter(cbbKMID, kind == 2 ? 1701 : 1801, this); });
        break;
    case FilterBox::Number:
        dtDJBH = new QLineEdit(this);
        dtDJBH->setObjectName(f.name.isEmpty() ? u"dtDJBH"_s : f.name);
        dtDJBH->setMinimumWidth(130);
        return b.widget = dtDJBH;
    case FilterBox::Choice: {
        auto *c = new QComboBox(this);
        c->setObjectName(f.name);
        // A box that may choose nothing starts with an empty item to go back to.
        if (f.initialItem < 0)
            c->addItem(QString());
        for (const ReportChoice &item : f.items)
            c->addItem(item.text);
        c->setCurrentIndex(f.initialItem < 0 ? 0 : f.initialItem);
        c->setMinimumWidth(100);
        return b.widget = c;
    }
    case FilterBox::Compare: {
        auto *w = new QWidget(this);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        b.op = new QComboBox(w);
        b.op->setObjectName(u"cbb"_s + f.name);
        b.op->addItems({u">"_s, u"<"_s, u"="_s});
        auto *value = new QLineEdit(w);
        value->setObjectName(u"dt"_s + f.name);
        auto *v = new QDoubleValidator(value);
        // The C locale makes the point the decimal sign whatever the system uses. conditions
        // parses with the same locale; if the two differed, text accepted here could be unreadable
        // there.
        v->setLocale(QLocale::c());
        value->setValidator(v);
        h->addWidget(b.op);
        h->addWidget(value, 1);
        b.widget = value;
        return w;
    }
    case FilterBox::Unit:
        return nullptr;
    }
    return b.widget = lookup;
}

// Turns the combo index into an index of filter.items, or -1 for the empty item. With a leading
// empty item index 0 gives -1 and index 3 gives item 2; without one the two are equal. The cast is
// unchecked, so b must be a Choice box.
int ReportFilterPanel::choiceItem(const Box &b) const
{
    const auto *c = static_cast<const QComboBox *>(b.widget);
    const int item = c->currentIndex() - (b.filter.initialItem < 0 ? 1 : 0);
    return item >= 0 && item < b.filter.items.size() ? item : -1;
}

QComboBox *ReportFilterPanel::choice(const QString &name) const
{
    for (const Box &b : m_boxes)
        if (b.filter.box == FilterBox::Choice && b.widget->objectName() == name)
            return static_cast<QComboBox *>(b.widget);
    return nullptr;
}

// Looks for the filter's own name, without the "dt" that the line edit's object name starts with.
QLineEdit *ReportFilterPanel::compareValue(const QString &name) const
{
    for (const Box &b : m_boxes)
        if (b.filter.box == FilterBox::Compare && b.filter.name == name)
            return static_cast<QLineEdit *>(b.widget);
    return nullptr;
}

// Ids follow one code here and in conditions: above 0 is a chosen entry, 0 an empty box, and below
// 0 "(无)", rows without such an id. Arguments recorded by conditions can therefore be handed back
// to open a panel in the same state.
void ReportFilterPanel::setArgs(const ReportArgs &a)
{
    const auto setId = [this](LookupEdit *box, qint64 id) {
        if (!box)
            return;
        // The value goes in before the mark: a valueChanged it sets off runs the handler of
        // lookupBox, which would take the box out of m_without again.
        box->setValue(id <= 0 ? QVariant() : QVariant(id));
        if (id < 0) {
            m_without.insert(box);
            box->setPlaceholderText(u"(无)"_s);
        }
    };
    if (cxCheckBox1) {
        cxCheckBox1->setChecked(a.bCh);
        // A date the caller left invalid becomes today.
        dtBegin->setDate(a.tBegin.isValid() ? a.tBegin : QDate::currentDate());
        dtEnd->setDate(a.tEnd.isValid() ? a.tEnd : QDate::currentDate());
        // toggled is not emitted when setChecked leaves the state as it was, so the dates have to
        // be set here too. A new check box is off while its dates are still enabled.
        if (m_datesFollowCheck) {
            dtBegin->setEnabled(a.bCh);
            dtEnd->setEnabled(a.bCh);
        }
    }
    setId(cbbDWID, a.iDWID);
    setId(cbbJBRID, a.iJBRID);
    setId(cbbBMID, a.iBMID);
    setId(cbbHPID, a.iHPID);
    setId(cbbCKID, a.iCKID);
    setId(cbbCKID2, a.iCKID2);
    setId(cbbKMID, a.iKMID);
    if (dtDJBH)
        dtDJBH->setText(a.sDJBH);
    // The unit has no box, so it is remembered together with its goods. Opened with goods 12 and
    // unit 3, the panel applies the unit while the goods box holds 12 and ignores it once 15 is
    // chosen.
    m_unit = a.iDWIDL;
    m_unitGoods = a.iHPID;
    for (const Box &b : m_boxes) {
        if (b.filter.box != FilterBox::Choice || !b.filter.arg)
            continue;
        // A value that no item carries falls back to the initial item; if several items carry it,
        // the last one wins.
        int item = b.filter.initialItem;
        for (int i = 0; i < b.filter.items.size(); ++i)
            if (b.filter.items.at(i).value == a.*b.filter.arg)
                item = i;
        // The leading empty item shifts the list by one: item 2 then stands at combo index 3, and
        // no match selects index 0.
        static_cast<QComboBox *>(b.widget)->setCurrentIndex(item < 0 ? 0 : item + (b.filter.initialItem < 0 ? 1 : 0));
    }
}

// Goes through the boxes in filter order. The value in applied is written even where a box adds no
// condition, so that an emptied box also clears what an earlier run left there.
QList<ReportCondition> ReportFilterPanel::conditions(ReportArgs &applied) const
{
    QList<ReportCondition> out;
    for (const Box &b : m_boxes) {
        const ReportFilter &f = b.filter;
        switch (f.box) {
        case FilterBox::DateRange:
            applied.bCh = cxCheckBox1->isChecked();
            applied.tBegin = dtBegin->date();
            applied.tEnd = dtEnd->date();
            if (applied.bCh)
                out << DateRangeCondition(f.column, applied.tBegin, applied.tEnd);
            break;
        // Unlike the range, a lone end date has no check box and restricts the query each time.
        case FilterBox::EndDate:
            applied.tEnd = dtEnd->date();
            out << DateUpToCondition(f.column, applied.tEnd);
            break;
        case FilterBox::Partner:
        case FilterBox::Employee:
        case FilterBox::Department:
        case FilterBox::Goods:
        case FilterBox::Warehouse:
        case FilterBox::Warehouse2:
        case FilterBox::Subject: {
            // Only a chosen entry counts: a typed text that names none leaves the box without id.
            const auto *box = static_cast<LookupEdit *>(b.widget);
            const qint64 id = boxId(box);
            // The pointer to member lets seven kinds share the code below. Subject is the final
            // else, so a kind added to these case labels needs its own line here or it would write
            // to iKMID.
            int ReportArgs::*arg = f.box == FilterBox::Partner      ? &ReportArgs::iDWID
                                   : f.box == FilterBox::Employee   ? &ReportArgs::iJBRID
                                   : f.box == FilterBox::Department ? &ReportArgs::iBMID
                                   : f.box == FilterBox::Goods      ? &ReportArgs::iHPID
                                   : f.box == FilterBox::Warehouse  ? &ReportArgs::iCKID
                                   : f.box == FilterBox::Warehouse2 ? &ReportArgs::iCKID2
                                                                    : &ReportArgs::iKMID;
            // The mark is tested before the id: a marked box has a null value, so it would
            // otherwise pass for an empty one and bring in all rows.
            if (m_without.contains(box)) {
                applied.*arg = -1;
                out << NoIdCondition(f.column);
                break;
            }
            applied.*arg = int(id);
            if (id != 0)
                out << IdCondition(f.column, id);
            break;
        }
        case FilterBox::Unit: {
            // The unit belongs to the goods it came with: another goods item drops it.
            const bool kept = m_unit != 0 && cbbHPID && m_unitGoods != 0 && boxId(cbbHPID) == m_unitGoods;
            applied.iDWIDL = kept ? int(m_unit) : 0;
            if (kept)
                out << IdCondition(f.column, m_unit);
            break;
        }
        case FilterBox::Number:
            applied.sDJBH = dtDJBH->text().trimmed();
            if (!applied.sDJBH.isEmpty())
                out << ContainsCondition(f.column, applied.sDJBH);
            break;
        case FilterBox::Choice: {
            const int item = choiceItem(b);
            // The empty item is recorded as -1. Handed back to setArgs, it selects the initial
            // item unless some item carries the value -1.
            if (f.arg)
                applied.*f.arg = item < 0 ? -1 : f.items.at(item).value;
            if (item < 0)
                break;
            const ReportChoice &c = f.items.at(item);
            // The brackets keep an OR inside the choice's condition from reaching over to the
            // other conditions. The value is bound only where the text has a placeholder, so a
            // fixed condition such as "X IS NULL" brings no surplus parameter; as one value is
            // bound, the text may hold one "?" at most.
            ReportCondition cond{u" AND ("_s + c.condition + u")"_s, {}};
            if (c.condition.contains(u'?'))
                cond.params << c.value;
            out << cond;
            break;
        }
        case FilterBox::Compare: {
            bool ok = false;
            const double v = QLocale::c().toDouble(static_cast<QLineEdit *>(b.widget)->text().trimmed(), &ok);
            // Empty text or an unfinished number such as "-" does not parse, and the box then adds
            // no condition.
            if (ok)
                out << CompareCondition(f.column, b.op->currentText(), v);
            break;
        }
        }
    }
    return out;
}

// Meant to run before conditions, which treats a text naming no entry as an empty box: a mistyped
// name would otherwise give a report over everything. It stops at the first box that refuses. The
// cast yields null for other widgets and for the missing widget of a Unit filter, so these are
// passed over.
bool ReportFilterPanel::refuseUnmatchedText()
{
    for (const Box &b : m_boxes)
        if (auto *box = qobject_cast<LookupEdit *>(b.widget); box && box->refuseUnmatchedText())
            return true;
    return refuseInvalidDates();
}

// Either date may be missing, depending on the filters. Disabled dates are passed over, so with
// dates that follow the check box an old bad entry does not block a query that ignores it.
bool ReportFilterPanel::refuseInvalidDates()
{
    for (DateBox *d : {dtBegin, dtEnd})
        if (d && d->isEnabled() && d->refuseInvalidText())
            return true;
    return false;
}

// Unchecked dates restrict nothing, so their order does not matter; equal dates are in order and
// mean a single day. The check box is tested first because dtBegin exists only along with it.
bool ReportFilterPanel::datesReversed() const
{
    return cxCheckBox1 && cxCheckBox1->isChecked() && dtBegin->date() > dtEnd->date();
}

// Returns true when the query must not run, after telling the user and moving the focus to the
// start date. dtBegin needs no test here, since reversed dates imply that it exists.
bool ReportFilterPanel::tellDatesReversed()
{
    if (!datesReversed())
        return false;
    Messages().show(this, u"开始时间不能晚于结束时间，请重新选择开始时间！"_s, AppTitle(), MsgIcon::Critical, MsgButtons::Ok);
    dtBegin->setFocus();
    return true;
}

// Loads the lists the panel's lookup boxes draw on. The first failed load ends it with false,
// leaving the boxes after it as they were.
bool ReportFilterPanel::reloadLookups()
{
    for (const Box &b : m_boxes) {
        const ReportFilter &f = b.filter;
        bool ok = true;
        switch (f.box) {
        case FilterBox::Partner: ok = f.partnerKind ? OpenPartnerList(f.partnerKind) : OpenAllPartnerList(); break;
        case FilterBox::Employee: ok = LookupSource::shared(u"ZY"_s)->load(u"SELECT * FROM ZY ORDER BY ID"_s); break;
        case FilterBox::Department: ok = LookupSource::shared(u"BM"_s)->load(u"SELECT * FROM BM ORDER BY ID"_s); break;
        case FilterBox::Goods: ok = OpenGoodsList(); break;
        case FilterBox::Warehouse:
        case FilterBox::Warehouse2: ok = OpenWarehouseList(); break;
        case FilterBox::Subject:
            // The kind goes into both the source name and the query, so lists of different kinds
            // do not overwrite each other.
            ok = LookupSource::shared(subjectSource(f.subjectKind))
                     ->load(u"SELECT * FROM KJKM WHERE LB=? ORDER BY ID"_s, {f.subjectKind});
            break;
        // This continue belongs to the for loop: it skips the cast below, which holds only for
        // lookup boxes.
        default: continue;
        }
        if (!ok)
            return false;
        // Comes after the load, so that the box's text is worked out from the new rows.
        static_cast<LookupEdit *>(b.widget)->refreshText();
    }
    return true;
}

}  // namespace kalmor::ui
