#include "app/uDH.h"

#include "app/uMain.h"
#include "core/db/Catalogue.h"
#include "core/access/Rights.h"
#include "ui/Messages.h"
#include "ui/WindowRegistry.h"

#include <algorithm>
#include <QEvent>
#include <QGridLayout>
#include <QHash>
#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmDH *frmDH = nullptr;

namespace {

constexpr int kPanelWidth = 700;
constexpr int kPanelHeight = 600;
constexpr int kColumns = 4;

// The category arguments the navigation passes to the line-detail reports it opens; the
// others get none.
ui::ReportArgs reportArgsFor(const QString &window)
{
    struct Category {
        int djlb;
        int djlbl;
    };
    static const QHash<QString, Category> categories{
        {u"TfrmJDDMX"_s, {1, 0}},   {u"TfrmXDDMX"_s, {4, 0}},    {u"TfrmQTRKDMX"_s, {7, 0}},
        {u"TfrmQTCKDMX"_s, {8, 0}}, {u"TfrmDBDMX"_s, {9, 0}},    {u"TfrmTJDMX"_s, {10, 0}},
        {u"TfrmZZCFDMX"_s, {11, 1101}}, {u"TfrmBSDMX"_s, {13, 0}}, {u"TfrmBYDMX"_s, {14, 0}},
        {u"TfrmQTSRDMX"_s, {17, 0}}, {u"TfrmYBFYDMX"_s, {18, 0}}};
    ui::ReportArgs a = ui::ReportArgs::CurrentMonth();
    const auto it = categories.constFind(window);
    if (it != categories.constEnd()) {
        a.iDJLB = it->djlb;
        a.iDJLBL = it->djlbl;
    }
    return a;
}

// Whether the window a button opens is there to be opened the way the button opens it.
bool windowAvailable(const NavButton &b)
{
    switch (b.mode) {
    case OpenMode::CloseFrame: return true;
    case OpenMode::NewDocument: return ui::RegisteredKind(b.window) == ui::WindowKind::Document;
    case OpenMode::NewReport: return ui::RegisteredKind(b.window) == ui::WindowKind::Report;
    default: return ui::RegisteredKind(b.window) == ui::WindowKind::Plain;
    }
}

QString buttonName(const NavButton &b)
{
    if (b.mode == OpenMode::CloseFrame)
        return u"btnTC"_s;
    return u"btn"_s + (b.window.startsWith(u"Tfrm"_s) ? b.window.mid(4) : b.window);
}

bool standsInTopRows(OpenMode m) { return m == OpenMode::NewDocument || m == OpenMode::NewPlain; }

}  // namespace

TfrmDH::TfrmDH(QWidget *parent) : QWidget(parent), cxPageControl1(new QTabWidget(this))
{
    setObjectName(u"frmDH"_s);
    setWindowTitle(u"导航"_s);
    frmDH = this;
    cxPageControl1->setObjectName(u"cxPageControl1"_s);
    cxPageControl1->setTabPosition(QTabWidget::West);
    cxPageControl1->setStyleSheet(u"QTabBar::tab { min-width: 30px; min-height: 80px; }"_s);
    auto *lay = new QGridLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(cxPageControl1);

    const QList<NavButton> &table = NavButtons();
    for (int i = 0; i < table.size(); ++i) {
        auto *btn = new QPushButton(table.at(i).caption);
        btn->setObjectName(buttonName(table.at(i)));
        btn->setProperty("Tag", table.at(i).tag);
        btn->setMinimumSize(150, 40);
        btn->setEnabled(windowAvailable(table.at(i)));
        connect(btn, &QPushButton::clicked, this, [this, i] { ButtonClick(i); });
        m_buttons << btn;
    }
    for (int t = 0; t < NavTabs().size(); ++t)
        cxPageControl1->addTab(makeSheet(t), NavTabs().at(t));
    for (int i = 0; i < table.size(); ++i)
        if (table.at(i).hidden)
            m_buttons.at(i)->setVisible(false);
    FormCreate();
}

TfrmDH::~TfrmDH()
{
    if (frmDH == this)
        frmDH = nullptr;
}

QWidget *TfrmDH::makeSheet(int tab)
{
    auto *sheet = new QWidget;
    sheet->setObjectName(u"cxTabSheet%1"_s.arg(tab + 1));
    auto *panel = new QWidget(sheet);
    panel->setObjectName(u"Panel%1"_s.arg(tab + 1));
    panel->setFixedSize(kPanelWidth, kPanelHeight);
    auto *grid = new QGridLayout(panel);
    grid->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(16);
    // Document buttons stand in rows above the list, query and report buttons.
    int row = 0, col = 0;
    const QList<NavButton> &table = NavButtons();
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < table.size(); ++i) {
            if (table.at(i).tab != tab || standsInTopRows(table.at(i).mode) != (pass == 0))
                continue;
            grid->addWidget(m_buttons.at(i), row, col);
            if (++col == kColumns) {
                col = 0;
                ++row;
            }
        }
        if (col != 0) {
            col = 0;
            ++row;
        }
        if (pass == 0 && row > 0)
            grid->setRowMinimumHeight(row++, 24);  // a gap between the two groups
    }
    m_panels << panel;
    sheet->installEventFilter(this);
    return sheet;
}

bool TfrmDH::eventFilter(QObject *obj, QEvent *event)
{
    // cxTabSheetNResize: keep the panel centred. On a sheet smaller than the panel it sticks to the
    // top left instead of moving off the sheet, so the document buttons in its first rows stay
    // within reach on a small screen.
    if (event->type() == QEvent::Resize) {
        auto *sheet = static_cast<QWidget *>(obj);
        const int t = cxPageControl1->indexOf(sheet);
        if (t >= 0 && t < m_panels.size())
            m_panels.at(t)->move(std::max(0, (sheet->width() - kPanelWidth) / 2),
                                 std::max(0, (sheet->height() - kPanelHeight) / 2));
    }
    return QWidget::eventFilter(obj, event);
}

void TfrmDH::FormCreate()
{
    ui::HourGlass wait;
    const QList<NavButton> &table = NavButtons();
    if (CurCZYID != 1) {
        for (int i = 0; i < table.size(); ++i) {
            // Fails closed: no row, several rows, a value other than 1 or a failing statement
            // all disable the button.
            if (table.at(i).tag != 0 && !NavigationAllows(table.at(i).tag))
                m_buttons.at(i)->setEnabled(false);
        }
    }
    cxPageControl1->setCurrentIndex(0);
    // The window opens with the keyboard on the first button of its first tab: Enter opens it.
    for (int i = 0; i < table.size(); ++i)
        if (table.at(i).tab == 0 && !table.at(i).hidden && m_buttons.at(i)->isEnabled()) {
            m_buttons.at(i)->setFocus();
            break;
        }
}

QPushButton *TfrmDH::button(const QString &caption) const
{
    for (QPushButton *b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

void TfrmDH::ButtonClick(int index)
{
    const NavButton &b = NavButtons().at(index);
    if (!m_buttons.at(index)->isEnabled())
        return;
    switch (b.mode) {
    case OpenMode::NewDocument: ui::OpenDocumentWindow(b.window, this, QString()); break;
    case OpenMode::SingleInstance: ui::OpenSingleInstance(b.window, this); break;
    case OpenMode::NewReport: ui::OpenReportWindow(b.window, this, reportArgsFor(b.window)); break;
    case OpenMode::Modal: ui::RunModalWindow(b.window, window()); break;
    case OpenMode::NewPlain: ui::OpenPlainWindow(b.window, this); break;
    case OpenMode::CloseFrame:
        if (frmMain)
            frmMain->close();
        break;
    }
}

}  // namespace kalmor
