#include "ui/DocumentWindow.h"

#include "core/books/DocRefusals.h"
#include "core/books/DocNumbers.h"
#include "core/books/DocumentStore.h"
#include "core/db/DocKinds.h"
#include "core/db/Money.h"
#include "core/books/PartnerLedger.h"
#include "core/access/Rights.h"
#include "ui/DataGrid.h"
#include "ui/DateBox.h"
#include "ui/DocLineGrid.h"
#include "ui/DocLineSets.h"
#include "ui/DocMoneyGrid.h"
#include "ui/DocSettlementGrid.h"
#include "ui/DocSubjectGrid.h"
#include "ui/GridLayout.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/KeyNavigation.h"
#include "ui/LookupColumns.h"
#include "ui/LookupEdit.h"
#include "ui/LookupSource.h"
#include "ui/MasterEditors.h"
#include "ui/MdiHost.h"
#include "ui/CloseGuard.h"
#include "ui/Messages.h"
#include "ui/PickerRoutines.h"
#include "ui/WindowRegistry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

namespace {

LookupEdit *lookupBox(QWidget *parent, const QString &name, const QString &source, const QString &display,
                      const QList<GridColumn> &drop)
{
    auto *box = new LookupEdit(parent);
    box->setObjectName(name);
    box->setSource(LookupSource::shared(source), display, drop);
    return box;
}

const QString kPostFailed = u"录入的资料有重复或无效,请检查!"_s;

}  // namespace

DocumentWindow::DocumentWindow(DocKind kind, QWidget *owner, const QString &sDJBH)
    : QWidget(owner), m_kind(std::move(kind))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(m_kind.formName);
    setWindowTitle(m_kind.caption);
    i_Tag = m_kind.tag;
    i_DJLB = m_kind.djlb;
    i_DJLBL = MoneyCategory(m_kind.djlb);
    s_DJBH = sDJBH;
    m_entryWindow = sDJBH.isEmpty();

    buildToolbar();
    buildHeader();
    buildLines();
    buildYYPanel();
    InstallEntryKeys(this, true, m_kind.gridKeepsKeys);
    SetCloseQuestion(this, [this] { return askToSave(); });

    FormActivate();
    // The lists were read just now; later activations read them again, since other windows
    // may have added goods or partners, or moved the partner's balance, meanwhile.
    WhenActivated(this, [this] {
        if (!std::exchange(m_freshLookups, false))
            FormActivate();
    });
    // A stored document by number, or an empty window that shows what is added in it.
    showDocument(m_entryWindow ? std::nullopt : DocumentStore::load(i_DJLB, sDJBH));
    restFocus();
}

DocumentWindow::~DocumentWindow() = default;

void DocumentWindow::buildToolbar()
{
    struct Button {
        QPushButton **button;
        const char *name;
        const char16_t *text;
    };
    const Button buttons[] = {{&btnAdd, "btnAdd", u"新增"},       {&btnEdit, "btnEdit", u"修改"},
                              {&btnSave, "btnSave", u"保存"},     {&btnCancel, "btnCancel", u"取消"},
                              {&btnDelete, "btnDelete", u"删除"}, {&btnSH, "btnSH", u"审核"},
                              {&btnXD, "btnXD", u"选单"},         {&btnSD, "btnSD", u"生单"},
                              {&btnPrint, "btnPrint", u"打印"},   {&btnConfig, "btnConfig", u"配置"},
                              {&btnConfig2, "btnConfig2", u"配置2"}, {&btnExit, "btnExit", u"退出"}};
    auto *bar = new QHBoxLayout;
    for (const Button &d : buttons) {
        QPushButton *b = *d.button = new QPushButton(QString::fromUtf16(d.text), this);
        b->setObjectName(QLatin1StringView(d.name));
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    bar->addStretch();
    for (const DocButton &d : m_kind.extraButtons) {
        auto *b = new QPushButton(d.text, this);
        b->setObjectName(d.name);
        b->setToolTip(d.hint);
        b->setAutoDefault(false);
        auto *before = findChild<QPushButton *>(d.before);
        bar->insertWidget(before ? bar->indexOf(before) : bar->count() - 1, b);
        connect(b, &QPushButton::clicked, this, [this, b, click = d.click] {
            if (b->isEnabled() && click)
                click(this);
        });
        m_extra << std::pair(b, d.whileEditing);
    }
    auto *menu = new QMenu(btnPrint);
    const QStringList modes = {u"打印"_s, u"预览"_s, u"设计"_s};
    for (int i = 0; i < modes.size(); ++i)
        connect(menu->addAction(modes.at(i)), &QAction::triggered, this, [this, i] {
            if (m_kind.print)
                m_kind.print(this, i + 1);
        });
    btnPrint->setMenu(menu);
    // A narrow screen (1024 pixels) narrows the buttons towards their captions rather than
    // cutting the last ones off: the count's toolbar holds fifteen.
    for (QPushButton *b : findChildren<QPushButton *>(Qt::FindDirectChildrenOnly)) {
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + (b->menu() ? 30 : 14));
        b->setSizePolicy(QSizePolicy::Preferred, b->sizePolicy().verticalPolicy());
    }
    btnConfig2->setVisible(m_kind.lines2.rules.DJLB != 0);  // the second grid's column set-up
    for (const QString &name : m_kind.hiddenButtons)
        if (auto *hidden = findChild<QPushButton *>(name))
            hidden->setVisible(false);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(bar);

    // Tab reaches every button of the bar; the three a day of entry uses most have keys too.
    SetButtonKey(btnAdd, QKeySequence(Qt::CTRL | Qt::Key_N), this);
    SetButtonKey(btnEdit, QKeySequence(Qt::Key_F2), this);
    SetButtonKey(btnSave, QKeySequence(Qt::CTRL | Qt::Key_S), this);

    connect(btnAdd, &QPushButton::clicked, this, &DocumentWindow::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &DocumentWindow::btnEditClick);
    connect(btnSave, &QPushButton::clicked, this, &DocumentWindow::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &DocumentWindow::btnCancelClick);
    connect(btnDelete, &QPushButton::clicked, this, &DocumentWindow::btnDeleteClick);
    connect(btnSH, &QPushButton::clicked, this, &DocumentWindow::btnSHClick);
    connect(btnXD, &QPushButton::clicked, this, [this] {
        if (m_kind.chooseSource)
            m_kind.chooseSource(this);
    });
    connect(btnSD, &QPushButton::clicked, this, &DocumentWindow::btnSDClick);
    connect(btnConfig, &QPushButton::clicked, this, &DocumentWindow::btnConfigClick);
    connect(btnConfig2, &QPushButton::clicked, this, [this] {
        if (lines2)
            ShowColumnSetup(this, lines2->grid());
    });
    connect(btnExit, &QPushButton::clicked, this, [this] { CloseWindow(this); });
}

void DocumentWindow::buildLines()
{
    switch (m_kind.lineGrid) {
    case DocLineKind::Goods: {
        DocLineGrid::Header h;
        h.ZDBH = [this] { return m_doc.header.ZDBH; };
        h.CKID = [this] { return cbbCKID->value().toLongLong(); };
        h.DWID = [this] { return cbbDWID->value().toLongLong(); };
        h.JHRQ = [this] { return dbdtJHRQ->date(); };
        h.CKID2 = [this] { return cbbCKID2->value().toLongLong(); };
        m_lines = lines = new DocLineGrid(m_kind, this, h);
        if (m_kind.lines2.rules.DJLB != 0) {
            // The second set's new lines take the header's second warehouse.
            h.CKID = h.CKID2;
            lines2 = new DocLineGrid(m_kind, this, h, &m_kind.lines2);
            m_lines = new DocLineSets(lines, lines2, this);
        }
        break;
    }
    case DocLineKind::Settlement: {
        DocSettlementGrid::Header h;
        h.ZDBH = [this] { return m_doc.header.ZDBH; };
        h.DWID = [this] { return cbbDWID->value().toLongLong(); };
        m_lines = settlementLines = new DocSettlementGrid(m_kind, this, h);
        break;
    }
    case DocLineKind::Subjects:
        m_lines = subjectLines = new DocSubjectGrid(m_kind, this, [this] { return m_doc.header.ZDBH; });
        break;
    }
    moneyRows = i_DJLBL ? new DocMoneyGrid(m_kind, this) : nullptr;

    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(u"splitLines"_s);
    split->addWidget(m_lines->widget());
    if (moneyRows) {
        split->insertWidget(m_kind.moneyRowsFirst ? 0 : 1, moneyRows->grid());
        split->setStretchFactor(0, m_kind.moneyRowsFirst ? 1 : 3);
        split->setStretchFactor(1, m_kind.moneyRowsFirst ? 2 : 1);
    }
    auto *lay = qobject_cast<QVBoxLayout *>(layout());
    lay->addWidget(split, 1);

    connect(m_lines, &DocLines::linesChanged, this, &DocumentWindow::UpdateYYJE);
    if (moneyRows)
        connect(moneyRows, &DocMoneyGrid::rowsChanged, this, &DocumentWindow::UpdateYYJE);
    for (DataGrid *g : m_lines->grids())
        LoadGridLayout(this, g);
    if (moneyRows)
        LoadGridLayout(this, moneyRows->grid());
}

void DocumentWindow::buildYYPanel()
{
    if (m_kind.yyChoices.isEmpty())
        return;
    cbbYY = new QComboBox(this);
    cbbYY->setObjectName(u"cbbYY"_s);
    cbbYY->addItems(m_kind.yyChoices);
    cbbYY->setCurrentIndex(-1);
    lblYYJE = new QLabel(this);
    lblYYJE->setObjectName(u"lblYYJE"_s);
    lblYYJE->setMinimumWidth(100);
    auto *caption = new QLabel(u"未分配金额转入"_s, this);
    caption->setBuddy(cbbYY);
    auto *panel = new QHBoxLayout;
    panel->addWidget(caption);
    panel->addWidget(cbbYY);
    panel->addWidget(lblYYJE);
    panel->addStretch();
    qobject_cast<QVBoxLayout *>(layout())->addLayout(panel);
    connect(cbbYY, &QComboBox::currentTextChanged, this, [this](const QString &yy) {
        if (m_loading || (m_state != DocState::Edit && m_state != DocState::Insert))
            return;
        m_doc.header.YY = yy;
        UpdateYYJE();
    });
}

void DocumentWindow::buildHeader()
{
    dbdtDJBH = new QLineEdit(this);
    dbdtDJBH->setObjectName(u"dbdtDJBH"_s);
    LimitToColumn(dbdtDJBH, u"DJ"_s, u"DJBH"_s);
    dbdtDJRQ = new DateBox(this);
    dbdtDJRQ->setObjectName(u"dbdtDJRQ"_s);
    cbbDWID = lookupBox(this, u"cbbDWID"_s, u"WLDW"_s, u"DWMC"_s,
                        !m_kind.partnerColumns.isEmpty() ? m_kind.partnerColumns : PartnerDropColumns());
    cbbJBRID = lookupBox(this, u"cbbJBRID"_s, u"ZY"_s, u"ZYXM"_s, EmployeeDropColumns());
    cbbBMID = lookupBox(this, u"cbbBMID"_s, u"BM"_s, u"BMMC"_s, DepartmentDropColumns());
    cbbCKID = lookupBox(this, u"cbbCKID"_s, u"CK"_s, u"CKMC"_s, WarehouseDropColumns());
    cbbCKID2 = lookupBox(this, u"cbbCKID2"_s, u"CK"_s, u"CKMC"_s, WarehouseDropColumns());
    // Dates that may stay empty: an empty box is no date.
    auto optionalDate = [this](const QString &name) {
        auto *e = new DateBox(this);
        e->setObjectName(name);
        e->setEmptyAllowed(true);
        return e;
    };
    dbdtJZRQ = optionalDate(u"dbdtJZRQ"_s);
    dbdtJHRQ = optionalDate(u"dbdtJHRQ"_s);
    dbdtBZ = new QLineEdit(this);
    dbdtBZ->setObjectName(u"dbdtBZ"_s);
    LimitToColumn(dbdtBZ, u"DJ"_s, u"BZ"_s);
    lblZDR = new QLabel(this);
    lblZDR->setObjectName(u"lblZDR"_s);
    lblSH = new QLabel(u"已审"_s, this);
    lblSH->setObjectName(u"lblSH"_s);
    lblSH->setStyleSheet(u"color: red; font-weight: bold;"_s);
    lblYSYF = new QLabel(this);
    lblYSYF->setObjectName(u"lblYSYF"_s);

    // Caption and editor pairs, two to a row; a caption the kind leaves empty hides its pair,
    // and the pairs after it close up.
    struct Pair {
        QString caption;
        QWidget *editor;
    };
    const Pair pairs[] = {{u"单据编号"_s, dbdtDJBH}, {u"单据日期"_s, dbdtDJRQ},
                          {m_kind.labels.partner, cbbDWID}, {m_kind.labels.warehouse, cbbCKID},
                          {m_kind.warehouse2Label, cbbCKID2},
                          {m_kind.labels.employee, cbbJBRID}, {m_kind.labels.department, cbbBMID},
                          {m_kind.labels.dueDate, dbdtJZRQ}, {m_kind.labels.deliveryDate, dbdtJHRQ},
                          {u"备        注"_s, dbdtBZ}, {u"制单人"_s, lblZDR}, {m_kind.labels.balance, lblYSYF}};
    auto *g = new QGridLayout;
    int shown = 0;
    for (const Pair &p : pairs) {
        if (p.caption.isEmpty()) {
            p.editor->hide();
            continue;
        }
        if (auto *box = qobject_cast<LookupEdit *>(p.editor))
            box->setCaption(QString(p.caption).remove(u' '));  // "盘点人[张三]不存在"
        if (auto *date = qobject_cast<DateBox *>(p.editor))
            date->setCaption(p.caption);  // "收款日期[2026-13-45]不是有效的日期…"
        g->addWidget(new QLabel(p.caption, this), shown / 2, (shown % 2) * 2);
        g->addWidget(p.editor, shown / 2, (shown % 2) * 2 + 1);
        if (p.editor->focusPolicy() != Qt::NoFocus)
            m_headerBoxes << p.editor;
        ++shown;
    }
    g->addWidget(lblSH, 0, 4);
    qobject_cast<QVBoxLayout *>(layout())->addLayout(g);
    // Tab reads the header as the eye does, row by row, left to right, not in the order the
    // boxes were made.
    SetTabChain(m_headerBoxes);

    connect(cbbDWID, &LookupEdit::valueChanged, this, &DocumentWindow::partnerChanged);
    cbbDWID->installEventFilter(this);
    auto pickInto = [this](LookupEdit *box, bool (*pick)(LookupEdit *, QWidget *)) {
        connect(box, &LookupEdit::doubleClicked, this, [this, box, pick] { pick(box, this); });
    };
    pickInto(cbbDWID, m_kind.partnerKind == 2   ? &PickSupplierForDoc
                      : m_kind.partnerKind == 1 ? &PickCustomerForDoc
                                                : &PickPartnerForDoc);
    pickInto(cbbJBRID, &PickEmployeeForDoc);
    pickInto(cbbBMID, &PickDepartmentForDoc);
    pickInto(cbbCKID, &PickWarehouseForDoc);
    pickInto(cbbCKID2, &PickWarehouseForDoc);
}

void DocumentWindow::FormActivate()
{
    // Each reload keeps the old rows when its statement fails (the message has been shown).
    OpenGoodsList();
    if (m_kind.partnerKind)
        OpenPartnerList(m_kind.partnerKind);
    else
        OpenAllPartnerList();
    OpenWarehouseList();
    LookupSource::shared(u"DW"_s)->load(u"SELECT * FROM DW ORDER BY ID"_s);
    LookupSource::shared(u"ZY"_s)->load(u"SELECT * FROM ZY ORDER BY ID"_s);
    LookupSource::shared(u"BM"_s)->load(u"SELECT * FROM BM ORDER BY ID"_s);
    LookupSource::shared(u"CZY"_s)->load(u"SELECT ID, CZYBH, CZYXM FROM CZY ORDER BY ID"_s);
    if (moneyRows || i_DJLBL)
        DocMoneyGrid::reloadSubjects(m_kind);
    if (subjectLines)
        DocSubjectGrid::reloadSubjects(m_kind);
    for (LookupEdit *box : {cbbDWID, cbbJBRID, cbbBMID, cbbCKID, cbbCKID2})
        box->refreshText();
    refreshBalance();
}

bool DocumentWindow::isModified() const
{
    if (m_state != DocState::Edit && m_state != DocState::Insert)
        return false;
    for (DataGrid *g : m_lines->grids())
        if (g->view()->isEditing())
            return true;
    if (moneyRows && moneyRows->grid()->view()->isEditing())
        return true;
    return current() != m_snapshot;
}

bool DocumentWindow::askToSave()
{
    if (!isModified())
        return true;
    BringToFront(this);
    const QString number = dbdtDJBH->text().trimmed();
    const QString text = m_state == DocState::Insert ? u"新增的单据[%1]尚未保存，是否保存？"_s.arg(number)
                                                     : u"单据[%1]的修改尚未保存，是否保存？"_s.arg(number);
    switch (AskYesNoCancel(text, m_kind.caption, this)) {
    case MsgResult::Yes: return btnSaveClick();
    case MsgResult::No: return true;
    default: return false;
    }
}

void DocumentWindow::closeEvent(QCloseEvent *e)
{
    // Unsaved edits were asked about before the close came here (askToSave).
    for (DataGrid *g : m_lines->grids())
        SaveGridLayout(this, g);
    if (moneyRows)
        SaveGridLayout(this, moneyRows->grid());
    e->accept();
}

bool DocumentWindow::eventFilter(QObject *obj, QEvent *e)
{
    // Entering the partner box of a stored document whose lines others took: the box stays
    // read-only, since another partner would cut those documents from their source. Once locked
    // it says nothing more: the closing message box hands the focus straight back to the box.
    if (obj == cbbDWID && e->type() == QEvent::FocusIn && m_state == DocState::Edit && !cbbDWID->isReadOnly() &&
        !m_kind.partnerLockedMessage.isEmpty() && m_doc.header.ID != 0) {
        bool ok = true;
        if (DocLinesTaken(i_DJLB, m_doc.header.ID, &ok) || !ok) {
            cbbDWID->setReadOnly(true);
            if (ok)
                ShowMessage(m_kind.partnerLockedMessage, this);
        }
    }
    return QWidget::eventFilter(obj, e);
}

void DocumentWindow::showDocument(const std::optional<Document> &doc)
{
    m_loading = true;
    m_doc = doc.value_or(Document());
    m_lines->load(m_doc.lines);
    if (moneyRows)
        moneyRows->load(m_doc.moneyRows);
    showHeader();
    m_loading = false;
    setState(doc ? DocState::Browse : DocState::Empty);
    refreshBalance();
}

void DocumentWindow::showHeader()
{
    const DocHeader &h = m_doc.header;
    dbdtDJBH->setText(h.DJBH);
    dbdtDJRQ->setDate(h.DJRQ.isValid() ? h.DJRQ : QDate::currentDate());
    cbbDWID->setValue(h.DWID ? QVariant(h.DWID) : QVariant());
    cbbJBRID->setValue(h.JBRID ? QVariant(h.JBRID) : QVariant());
    cbbBMID->setValue(h.BMID ? QVariant(h.BMID) : QVariant());
    cbbCKID->setValue(h.CKID ? QVariant(h.CKID) : QVariant());
    cbbCKID2->setValue(h.CKID2 ? QVariant(h.CKID2) : QVariant());
    dbdtJZRQ->setDate(h.JZRQ);
    dbdtJHRQ->setDate(h.JHRQ);
    dbdtBZ->setText(h.BZ);
    lblZDR->setText(LookupSource::shared(u"CZY"_s)->text(h.ZDRID, u"CZYXM"_s));
    if (cbbYY) {
        cbbYY->setCurrentIndex(cbbYY->findText(h.YY));
        lblYYJE->setText(NumText(h.YYJE));
    }
    b_SH = h.SH;
}

void DocumentWindow::gatherHeader() { gatherHeaderInto(m_doc.header); }

Document DocumentWindow::current() const
{
    // The lines' own reading is not const (it may cache goods rows), the values are.
    auto *self = const_cast<DocumentWindow *>(this);
    Document d = m_doc;
    gatherHeaderInto(d.header);
    d.lines = self->m_lines->lines();
    if (moneyRows)
        d.moneyRows = moneyRows->rows();
    return d;
}

void DocumentWindow::takeSnapshot() { m_snapshot = current(); }

void DocumentWindow::gatherHeaderInto(DocHeader &h) const
{
    h.DJBH = dbdtDJBH->text().trimmed();
    h.DJRQ = dbdtDJRQ->date();
    h.DWID = cbbDWID->value().toLongLong();
    h.JBRID = cbbJBRID->value().toLongLong();
    h.BMID = cbbBMID->value().toLongLong();
    // A kind without the warehouse or date editor keeps what the document holds.
    if (!m_kind.labels.warehouse.isEmpty())
        h.CKID = cbbCKID->value().toLongLong();
    if (!m_kind.warehouse2Label.isEmpty())
        h.CKID2 = cbbCKID2->value().toLongLong();
    if (!m_kind.labels.dueDate.isEmpty())
        h.JZRQ = dbdtJZRQ->date();
    h.JHRQ = dbdtJHRQ->date();
    h.BZ = dbdtBZ->text();
    if (cbbYY)
        h.YY = cbbYY->currentText();
}

void DocumentWindow::setState(DocState s)
{
    m_state = s;
    // 生单 adds a document of another kind: it takes the add right there.
    const DocFollowUp &f = m_kind.followUp;
    const bool followUp = f.make ? std::any_of(f.tags.begin(), f.tags.end(), [](int t) { return HasRight(u"XZ"_s, t); })
                                 : !f.window.isEmpty() && HasRight(u"XZ"_s, f.tag);
    const DocButtons b = DocButtonStates(s, b_SH, [this](const QString &flag) { return HasRight(flag, i_Tag); },
                                         {bool(m_kind.chooseSource), followUp, bool(m_kind.print)});
    btnAdd->setEnabled(b.add);
    btnEdit->setEnabled(b.edit);
    btnDelete->setEnabled(b.del);
    btnSave->setEnabled(b.save);
    btnCancel->setEnabled(b.cancel);
    btnSH->setEnabled(b.audit);
    btnXD->setEnabled(b.source);
    btnSD->setEnabled(b.followUp);
    btnPrint->setEnabled(b.print);
    btnConfig->setEnabled(b.config);
    btnConfig2->setEnabled(b.config);
    btnExit->setEnabled(b.exit);
    for (const auto &[button, whileEditing] : m_extra)
        button->setEnabled(whileEditing ? b.editors : s == DocState::Browse);
    btnSH->setText(b_SH ? u"反审"_s : u"审核"_s);
    lblSH->setVisible(b_SH && s != DocState::Empty);
    for (QLineEdit *e : {static_cast<QLineEdit *>(dbdtDJBH), dbdtBZ, static_cast<QLineEdit *>(cbbDWID),
                         static_cast<QLineEdit *>(cbbJBRID), static_cast<QLineEdit *>(cbbBMID),
                         static_cast<QLineEdit *>(cbbCKID), static_cast<QLineEdit *>(cbbCKID2)})
        e->setReadOnly(!b.editors);
    if (m_kind.warehouseFixed)
        cbbCKID->setReadOnly(true);
    dbdtDJRQ->setReadOnly(!b.editors);
    dbdtJZRQ->setReadOnly(!b.editors);
    dbdtJHRQ->setReadOnly(!b.editors);
    if (cbbYY)
        cbbYY->setEnabled(b.editors);
    m_lines->setEditable(b.editors);
    if (moneyRows)
        moneyRows->setEditable(b.editors);
}

void DocumentWindow::refreshBalance()
{
    if (!m_kind.labels.balance.isEmpty())
        lblYSYF->setText(m_doc.header.DWID ? ShowPartnerBalance(m_doc.header.DWID) : QString());
}

void DocumentWindow::partnerChanged(const QVariant &id)
{
    if (m_loading || (m_state != DocState::Edit && m_state != DocState::Insert))
        return;
    // A box emptied while the operator types is no other partner yet (the save refuses it
    // if it stays empty).
    const qint64 partner = id.toLongLong();
    if (partner == 0 || partner == m_doc.header.DWID)
        return;
    if (m_kind.partnerChangeDropsSourceLines)
        m_lines->dropSourceLines();
    m_doc.header.DWID = partner;
    refreshBalance();
}

void DocumentWindow::UpdateYYJE()
{
    if (m_loading || !moneyRows)
        return;
    const double paid = moneyRows->sum();
    const double settled = m_lines->sumBCJSJE();
    const QString &yy = m_doc.header.YY;
    if (yy.startsWith(u"应"_s))
        m_doc.header.YYJE = Round4(settled - paid);
    else if (yy.startsWith(u"预"_s))
        m_doc.header.YYJE = Round4(paid - settled);
    if (lblYYJE)
        lblYYJE->setText(NumText(m_doc.header.YYJE));
}

void DocumentWindow::showRefusal(const Refusal &r)
{
    if (r.failed || r.messages.isEmpty())
        return;  // the failing statement's message has been shown
    if (r.asList)
        ShowErrorList(r.messages, this);
    else
        ShowMessage(r.messages.join(u'\n'), this);
    int row = r.row;
    DataGrid *grid = r.moneyRow && moneyRows ? moneyRows->grid() : m_lines->gridFor(r, &row);
    if (r.field == u"DWID"_s) {
        cbbDWID->setFocus();
    } else if (r.field == u"JBRID"_s) {
        cbbJBRID->setFocus();
    } else if (r.field == u"YY"_s && cbbYY) {
        cbbYY->setFocus();
    } else if (r.row < 0 && (r.field == u"BZ"_s || r.field == u"DJBH"_s)) {
        (r.field == u"BZ"_s ? dbdtBZ : dbdtDJBH)->setFocus();
    } else if (row >= 0 && row < grid->model()->rows()) {
        const int c = grid->model()->columnOfField(r.field);
        grid->setCurrentRow(row);
        if (c >= 0)
            grid->view()->setCurrentIndex(grid->model()->index(row, c));
        grid->view()->setFocus();
    } else if (r.moneyRow || r.lineSet != 0) {
        grid->view()->setFocus();  // the set that has no line at all
    }
}

void DocumentWindow::btnAddClick()
{
    DocHeader preset;
    if (!btnAdd->isEnabled() || (m_kind.beforeAdd && !m_kind.beforeAdd(this, preset)) || !newDocument(&preset))
        return;
    if (QWidget *first = boxToFill())
        first->setFocus(Qt::TabFocusReason);
}

void DocumentWindow::restFocus()
{
    // Where the next piece of work starts: never on 删除 or 反审, which the keyboard would
    // otherwise reach when the button it was on goes off (保存 after a save), one Enter from
    // destroying what was just saved.
    for (QPushButton *b : {btnAdd, btnEdit, btnExit})
        if (b->isEnabled() && !b->isHidden()) {
            b->setFocus(Qt::OtherFocusReason);
            return;
        }
}

QWidget *DocumentWindow::boxToEdit() const
{
    // 修改 starts in the kind's first box (not the number or the date, which rarely change),
    // unless entering the partner box could refuse it at once (lines others took).
    QWidget *kindsBox = findChild<QWidget *>(m_kind.focusOnAdd);
    const auto editable = [](const QWidget *w) {
        const auto *e = qobject_cast<const QLineEdit *>(w);
        return e && !e->isHidden() && !e->isReadOnly() && e->isEnabled();
    };
    if (kindsBox && editable(kindsBox) && !(kindsBox == cbbDWID && !m_kind.partnerLockedMessage.isEmpty()))
        return kindsBox;
    for (QWidget *w : m_headerBoxes)
        if (w != dbdtDJBH && w != dbdtDJRQ && w != cbbDWID && editable(w))
            return w;
    return nullptr;
}

QWidget *DocumentWindow::boxToFill() const
{
    if (!m_kind.focusOnAdd.isEmpty())
        return findChild<QWidget *>(m_kind.focusOnAdd);
    // The number and the date come filled in: the first box after them that is still empty.
    for (QWidget *w : m_headerBoxes) {
        const auto *e = qobject_cast<const QLineEdit *>(w);
        if (!e || e->isHidden() || e->isReadOnly() || !e->isEnabled())
            continue;
        const auto *box = qobject_cast<const LookupEdit *>(w);
        if (box ? box->value().isNull() : e->text().trimmed().isEmpty())
            return w;
    }
    return nullptr;
}

// 新增's new document: fresh numbers of the kind's prefix and the kind's defaults, in insert
// state. False when no number could be drawn (the failed lookup said so).
bool DocumentWindow::newDocument(const DocHeader *preset)
{
    Document doc;
    DocHeader &h = doc.header;
    const QString prefix = DocPrefix(i_DJLB);
    h.DJBH = CreateOrderNum(u"DJBH"_s, u"DJ"_s, u"DJRQ"_s, prefix);
    h.ZDBH = CreateOrderNum(u"ZDBH"_s, u"DJ"_s, u"DJRQ"_s, prefix);
    if (h.DJBH.isEmpty() || h.ZDBH.isEmpty())
        return false;
    h.DJRQ = QDate::currentDate();
    h.ZDSJ = QDateTime::currentDateTime();
    h.ZDRID = CurCZYID;
    h.YY = m_kind.newYY;
    h.KMID = m_kind.newKMID;
    h.SKLB = m_kind.newSKLB;
    if (m_kind.newJZRQToday)
        h.JZRQ = QDate::currentDate();
    h.DJLB = i_DJLB;
    if (preset)
        takeIds(h, *preset);
    m_loading = true;
    m_doc = doc;
    b_SH = false;
    m_lines->load({});
    if (moneyRows)
        moneyRows->load({});
    showHeader();
    m_loading = false;
    setState(DocState::Insert);
    refreshBalance();
    takeSnapshot();
    return true;
}

void DocumentWindow::takeIds(DocHeader &h, const DocHeader &from)
{
    for (auto [to, id] : {std::pair{&h.DWID, from.DWID}, {&h.JBRID, from.JBRID}, {&h.BMID, from.BMID},
                          {&h.CKID, from.CKID}, {&h.CKID2, from.CKID2}, {&h.YDID, from.YDID}})
        if (id)
            *to = id;
}

void DocumentWindow::fillDocument(const std::function<void()> &header, const QList<LineValues> &fill)
{
    setUpdatesEnabled(false);
    m_loading = true;  // the partner's change handler stays out: no line is dropped for it
    header();
    if (lines)  // lines made in code are goods lines
        lines->fill(fill);
    m_loading = false;
    setUpdatesEnabled(true);
    refreshBalance();
    UpdateYYJE();
}

bool DocumentWindow::addFilled(const DocHeader &header, const QList<LineValues> &fill)
{
    if (!newDocument())
        return false;
    fillDocument(
        [&] {
            DocHeader &h = m_doc.header;
            takeIds(h, header);
            if (!header.BZ.isEmpty())
                h.BZ = header.BZ;
            if (header.JHRQ.isValid())
                h.JHRQ = header.JHRQ;
            if (header.JZRQ.isValid())
                h.JZRQ = header.JZRQ;
            showHeader();
        },
        fill);
    return true;
}

bool DocumentWindow::takeSourceLines(qint64 partner, bool append, const QList<LineValues> &fill)
{
    if (!lines || (m_state != DocState::Edit && m_state != DocState::Insert))
        return false;
    if (!append && !lines->removeAllLines())
        return false;
    // The other header boxes keep what the operator typed.
    fillDocument(
        [&] {
            m_doc.header.DWID = partner;
            cbbDWID->setValue(partner ? QVariant(partner) : QVariant());
        },
        fill);
    return true;
}

DocumentWindow *DocumentWindow::OpenFollowUp(const QString &className, QWidget *owner, const DocHeader &header,
                                             const QList<LineValues> &fill)
{
    if (!MayOpenWindow(className, owner))
        return nullptr;
    HourGlass wait;
    auto *w = qobject_cast<DocumentWindow *>(CreateDocumentWindow(className, nullptr, QString()));
    if (!w)
        return nullptr;
    ShowOwnedWindow(w, owner);
    if (!w->addFilled(header, fill))
        return nullptr;  // the window stays open, empty, as 新增 left it
    return w;
}

void DocumentWindow::btnSDClick()
{
    if (!btnSD->isEnabled())
        return;
    if (m_kind.followUp.make)
        return m_kind.followUp.make(this);
    const FollowUp f = BuildFollowUp(m_doc.header.ID, m_kind.followUp.rule);
    if (f.refusal.refused())
        return showRefusal(f.refusal);
    OpenFollowUp(m_kind.followUp.window, this, f.header, f.lines);
}

void DocumentWindow::btnEditClick()
{
    if (!btnEdit->isEnabled())
        return;
    const Refusal r = RefuseModify(i_DJLB, m_doc.header.ID);
    if (r.refused())
        return showRefusal(r);
    // Another workstation may have changed it since it was shown: the edit starts from what is
    // stored now, and the save goes over that version only.
    const std::optional<Document> now = DocumentStore::load(m_doc.header.ID);
    if (!now) {
        ShowMessage(DocChangedMessage(), this);
        return;
    }
    showDocument(now);
    setState(DocState::Edit);
    takeSnapshot();
    if (QWidget *first = boxToEdit())
        first->setFocus(Qt::TabFocusReason);
}

bool DocumentWindow::btnSaveClick()
{
    if (m_state != DocState::Edit && m_state != DocState::Insert)
        return false;
    // A cell value refused while it is committed here stops the save: the message was shown and
    // the cell's editor keeps what the operator typed.
    for (DataGrid *g : m_lines->grids())
        if (!g->postEdit())
            return false;
    if (moneyRows && !moneyRows->grid()->postEdit())
        return false;
    // A box still showing a name that names nothing is said so now, not as an empty field.
    for (LookupEdit *box : {cbbDWID, cbbCKID, cbbCKID2, cbbJBRID, cbbBMID})
        if (!box->isHidden() && box->refuseUnmatchedText())
            return false;
    // Likewise a date that does not exist: it is not saved as none.
    for (DateBox *box : {dbdtDJRQ, dbdtJZRQ, dbdtJHRQ})
        if (!box->isHidden() && box->refuseInvalidText())
            return false;
    gatherHeader();
    UpdateYYJE();
    Document doc = m_doc;
    doc.lines = m_lines->lines();
    if (moneyRows)
        doc.moneyRows = moneyRows->rows();
    const bool isNew = doc.header.ID == 0;
    const StoreResult r = DocumentStore::save(doc, HasRight(u"SH"_s, i_Tag), true);
    if (!r.ok()) {
        // The database is as it was; the window stays in its edit state with the user's lines.
        if (r.status == StoreResult::Failed && !r.refusal.refused())
            ShowMessage(kPostFailed, this);
        else
            showRefusal(r.refusal);
        return false;
    }
    if (isNew && m_entryWindow)
        m_added << r.id;
    for (const QString &n : r.notices)
        ShowMessage(n, this);
    showDocument(DocumentStore::load(r.id));
    restFocus();
    return true;
}

void DocumentWindow::btnCancelClick()
{
    if (m_state != DocState::Edit && m_state != DocState::Insert)
        return;
    // The stored document comes back as it is stored; a new one is dropped and the last one
    // added in this window (or the one opened) comes back into view.
    qint64 id = m_doc.header.ID;
    if (id == 0)
        id = m_entryWindow ? (m_added.isEmpty() ? 0 : m_added.last()) : 0;
    showDocument(id == 0 && !m_entryWindow ? DocumentStore::load(i_DJLB, s_DJBH)
                 : id                          ? DocumentStore::load(id)
                                               : std::nullopt);
    restFocus();
}

void DocumentWindow::btnDeleteClick()
{
    if (!btnDelete->isEnabled())
        return;
    const qint64 id = m_doc.header.ID;
    const Refusal why = RefuseRemove(i_DJLB, id);
    if (why.refused())
        return showRefusal(why);
    if (!ConfirmDestructive(u"确实删除该数据？"_s, u"删除"_s, this))
        return;
    const StoreResult r = DocumentStore::remove(id, m_doc.header.BBH);
    if (!r.ok())
        return showRefusal(r.refusal);
    m_added.removeAll(id);
    showDocument(m_entryWindow && !m_added.isEmpty() ? DocumentStore::load(m_added.last()) : std::nullopt);
    restFocus();
}

void DocumentWindow::btnSHClick()
{
    if (!btnSH->isEnabled())
        return;
    const qint64 id = m_doc.header.ID;
    const Refusal why = RefuseAuditToggle(i_DJLB, id);
    if (why.refused())
        return showRefusal(why);
    const bool auditing = !b_SH;
    const StoreResult r = auditing ? DocumentStore::audit(id, m_doc.header.BBH) : DocumentStore::unaudit(id, m_doc.header.BBH);
    if (!r.ok()) {
        showRefusal(r.refusal);
        // The document as stored, unaudited, to be changed and saved (an auditor's save audits
        // it) or cancelled.
        if (auditing && m_kind.auditRefusalEdits && r.refusal.refused() && !r.refusal.failed) {
            setState(DocState::Edit);
            takeSnapshot();
        }
        return;
    }
    showDocument(DocumentStore::load(id));
    restFocus();
}

void DocumentWindow::btnConfigClick() { ShowColumnSetup(this, m_lines->grid()); }

}  // namespace kalmor::ui
