// Every window of the program walked by keys alone, as the frame promises for each pattern:
// opened, the keyboard is in the window; Tab and Shift+Tab go round it and come back, trapped
// nowhere and never leaving it; every enabled button is reached by Tab or has a key of its own;
// F5 closes the windows that have it, also after a dialog was left with Escape. Documents are
// walked new (新增) and after a save, where no run of Enters deletes or un-audits what was saved.
// A window registered later is walked the same way without a line here.
#include "FrameFixture.h"

#include "admin/RegisterAdmin.h"
#include "app/RegisterApp.h"
#include "core/db/Catalogue.h"
#include "dataimport/RegisterDataImport.h"
#include "ui/DataGrid.h"
#include "ui/DocLineGrid.h"
#include "ui/DocMoneyGrid.h"
#include "ui/DocSettlementGrid.h"
#include "ui/DocStates.h"
#include "ui/DocSubjectGrid.h"
#include "ui/DocumentWindow.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/KeyNavigation.h"
#include "ui/LookupEdit.h"
#include "ui/MdiHost.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/ReportWindow.h"
#include "ui/WindowRegistry.h"
#include "ui/uCW.h"
#include "ui/uFZSL.h"
#include "ui/uMasterList.h"
#include "ui/uTreeList.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QMdiArea>
#include <QPointer>
#include <QTabBar>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxKeys = 250;  // a round of the largest window is well under this
constexpr int kTrap = 40;      // Tabs in one control before it counts as a trap

QString nameOf(const QWidget *w)
{
    if (!w)
        return u"nowhere"_s;
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

bool inside(const QWidget *w, const QWidget *window) { return w && (w == window || window->isAncestorOf(w)); }
bool within(const QWidget *window) { return inside(QApplication::focusWidget(), window); }

// The control the keyboard is in: a grid as a whole (its cells and their editors), else the
// focused widget.
QWidget *controlOf(QWidget *f)
{
    QWidget *view = nullptr;
    for (QWidget *p = f; p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<QAbstractItemView *>(p))
            view = p;
    if (!view)
        return f;
    QWidget *outer = view->parentWidget();
    return outer && outer->focusProxy() == view ? outer : view;
}

// A button that is part of another control (a grid's corner, a tab bar's arrows, a box's
// drop-down arrow) is that control's, not one of the window's buttons.
bool partOfAControl(const QWidget *b)
{
    for (const QWidget *p = b->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(p) || qobject_cast<const QTabBar *>(p) ||
            qobject_cast<const QLineEdit *>(p))
            return true;
    return false;
}

bool isEditableGrid(const QWidget *control)
{
    const auto *view = qobject_cast<const QAbstractItemView *>(control);
    if (!view && control)
        view = qobject_cast<const QAbstractItemView *>(control->focusProxy());
    return view && view->tabKeyNavigation();
}

// Whether `w` is the one control of the window Tab can go to (an about box's 确定).
bool onlyControl(const QWidget *window, const QWidget *w)
{
    for (const QWidget *c : window->findChildren<QWidget *>())
        if (c != w && c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus) && !c->focusProxy())
            return false;
    return true;
}

// One round of the window by Tab (or Shift+Tab), from where the keyboard is.
struct Round {
    QSet<const QWidget *> reached;
    QStringList trail;
    QString fault;
};

Round walkRound(QWidget *window, bool forward)
{
    Round r;
    QWidget *f = QApplication::focusWidget();
    if (!inside(f, window)) {
        r.fault = u"the keyboard is not in the window but in "_s + nameOf(f);
        return r;
    }
    QWidget *start = controlOf(f);
    r.reached << f << start;
    r.trail << nameOf(start);
    QWidget *last = start;
    int same = 0;
    bool away = false;
    for (int i = 0; i < kMaxKeys; ++i) {
        // Tab goes from cell to cell of a grid being typed into: a few show it moves, then
        // Ctrl+Tab, the key such a grid leaves by, goes on.
        const bool byCtrl = same >= 3 && isEditableGrid(last);
        const Qt::KeyboardModifiers mods =
            (forward ? Qt::NoModifier : Qt::ShiftModifier) | (byCtrl ? Qt::ControlModifier : Qt::NoModifier);
        QTest::keyClick(f, forward ? Qt::Key_Tab : Qt::Key_Backtab, mods);
        QCoreApplication::processEvents();
        f = QApplication::focusWidget();
        if (!inside(f, window)) {
            r.fault = u"the keyboard left the window for "_s + nameOf(f) + u" after "_s + r.trail.join(u' ');
            return r;
        }
        QWidget *c = controlOf(f);
        r.reached << f << c;
        if (c != last)
            r.trail << nameOf(c);
        if (byCtrl && c == last) {
            r.fault = u"Ctrl+Tab does not leave "_s + nameOf(c);
            return r;
        }
        same = c == last ? same + 1 : 0;
        last = c;
        if (same >= kTrap) {
            r.fault = u"trapped in "_s + nameOf(c) + u" after "_s + r.trail.join(u' ');
            return r;
        }
        if (c != start)
            away = true;
        else if (away || (c == f && onlyControl(window, f)))
            return r;  // round and back, or nothing else to go to
    }
    r.fault = u"no way back to "_s + nameOf(start) + u": "_s + r.trail.join(u' ');
    return r;
}

// The enabled buttons of the window that neither round reached and that have no key.
QStringList unreachedButtons(QWidget *window, const QSet<const QWidget *> &reached)
{
    QStringList out;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!b->isVisible() || !b->isEnabled() || partOfAControl(b) || reached.contains(b))
            continue;
        if (!qobject_cast<QCheckBox *>(b) && !ButtonKey(b).isEmpty())
            continue;
        out << nameOf(b) + u"「"_s + b->text() + u"」"_s;
    }
    return out;
}

// A window opens with the keyboard in its first box or its grid: on a button only when it has
// nothing else to take it (a document before 新增 waits on 新增).
QString openingFault(QWidget *window)
{
    QWidget *f = QApplication::focusWidget();
    if (!inside(f, window))
        return u"opened with the keyboard in "_s + nameOf(f);
    if (!qobject_cast<QPushButton *>(f) || qobject_cast<DocumentWindow *>(window))
        return {};
    for (QWidget *w : window->findChildren<QWidget *>())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QPushButton *>(w))
            return u"opened on the button "_s + nameOf(f) + u" rather than in "_s + nameOf(controlOf(w));
    return {};
}

// With KALMOR_SHOTS set, the window as opened, to look at: <folder>/walk-<name>.png.
void shoot(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("KALMOR_SHOTS");
    if (!folder.isEmpty())
        window->grab().save(folder + u"/walk-"_s + name + u".png"_s);
}

// Walks the window both ways; the faults found, empty when none.
QStringList walk(QWidget *window)
{
    QStringList faults;
    if (const QString f = openingFault(window); !f.isEmpty())
        faults << f;
    const Round there = walkRound(window, true);
    if (qEnvironmentVariableIsSet("KALMOR_WALK_TRAIL"))
        qWarning().noquote() << "TRAIL" << there.trail.join(u' ');
    if (!there.fault.isEmpty())
        faults << u"Tab: "_s + there.fault;
    const Round back = walkRound(window, false);
    if (!back.fault.isEmpty())
        faults << u"Shift+Tab: "_s + back.fault;
    if (faults.isEmpty()) {
        const QStringList missed = unreachedButtons(window, there.reached);
        if (!missed.isEmpty())
            faults << u"buttons Tab does not reach, without a key: "_s + missed.join(u", "_s);
    }
    return faults;
}

// The windows the navigation opens, as its buttons open them.
struct Opened {
    QString caption, window;
    OpenMode mode;
};
QList<Opened> navigationWindows()
{
    QList<Opened> out;
    for (const NavButton &b : NavButtons())
        if (!b.window.isEmpty() && b.mode != OpenMode::CloseFrame && IsWindowRegistered(b.window))
            out << Opened{b.caption, b.window, b.mode};
    return out;
}

// The registered windows no navigation button opens: the pickers, which the picker routines
// open by their class names.
QStringList otherWindows()
{
    QStringList out;
    for (const QString &name : RegisteredWindows(WindowKind::Plain)) {
        bool fromNavigation = false;
        for (const NavButton &b : NavButtons())
            fromNavigation = fromNavigation || b.window == name;
        if (!fromNavigation)
            out << name;
    }
    return out;
}

// The windows that close on F5: documents, master lists and trees, the opening balance lists,
// the stock alarm limits, current stock and the administration windows (not the other reports).
bool closesOnF5(const QWidget *w, const QString &window)
{
    if (qobject_cast<const ReportWindow *>(w))
        return window == u"TfrmKCCX"_s;
    return window != u"TfrmGY"_s;
}

}  // namespace

class TestWindowWalk : public QObject, FramedBooks {
    Q_OBJECT
    qint64 branch = 0;

    // Whatever a window runs modally meanwhile (a 选单 chooser, a picker) is walked too, then
    // left with Escape.
    QStringList m_dialogFaults;
    ModalRunner walkDialogs()
    {
        return [this](QDialog *d) {
            showActive(d);
            shoot(d, nameOf(d));
            const QStringList f = walk(d);
            for (const QString &x : f)
                m_dialogFaults << nameOf(d) + u": "_s + x;
            if (d->isVisible())
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Escape);
            if (d->isVisible())
                d->reject();
            return d->result();
        };
    }

    // The column of a grid whose name ends so ("KMMC": the account's name, whichever grid).
    static QString columnEnding(DataGrid *g, const QString &end)
    {
        for (const GridColumn &c : g->model()->columns())
            if (c.name.endsWith(end))
                return c.name;
        return end;
    }

    // The header and a line, a money row or a subject line of the kind, typed as a shop types
    // them: the document the kind's 保存 takes.
    void typeDocument(DocumentWindow *w)
    {
        const DocKind &k = w->kind();
        if (!w->cbbDWID->isHidden())
            typeBox(w->cbbDWID, k.partnerKind == 1 ? u"华南商贸"_s : u"华东五金"_s);
        if (!w->cbbCKID->isHidden() && !w->cbbCKID->isReadOnly())
            typeBox(w->cbbCKID, u"总仓"_s);
        if (!w->cbbCKID2->isHidden())
            typeBox(w->cbbCKID2, u"分仓"_s);
        typeBox(w->cbbJBRID, u"李明"_s);  // a count's 盘点人 is required
        // Prices are typed where the kind takes them; stock going out or moved has its cost.
        const bool priced = (k.djlb >= 1 && k.djlb <= 7) || k.djlb == 14 || k.djlb == 19;
        if (k.djlb == DJLB::PriceAdjust) {
            typeLines(w->lines->grid(), {{u"A001"_s, {}, {}}});
            typeCell(w->lines->grid(), 0, u"ZHDJ"_s, u"15"_s);
        } else if (w->lines) {
            typeLines(w->lines->grid(), {{u"A001"_s, u"2"_s, priced ? u"10"_s : QString()}});
        }
        if (w->lines2)
            typeLines(w->lines2->grid(), {{u"B001"_s, u"1"_s, u"3"_s}}, u"cxGrid2DBTableView1HPBH"_s);
        if (w->subjectLines) {
            DataGrid *g = w->subjectLines->grid();
            typeCell(g, 0, columnEnding(g, u"KMMC"_s), k.djlb == 17 ? u"其他收入"_s : u"办公费用"_s);
            typeCell(g, 0, u"JE"_s, u"60"_s);
        }
        if (w->settlementLines && w->moneyRows) {
            DataGrid *m = w->moneyRows->grid();
            typeCell(m, 0, columnEnding(m, u"KMMC"_s), u"现金"_s);
            typeCell(m, 0, u"JE"_s, u"50"_s);
        }
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        registerWindows();
        RegisterAdminWindows();
        RegisterAppWindows();
        RegisterDataImportWindows();
        // One book for every window: the windows change nothing but what the save rows save.
        QVERIFY(openFramed());
        branch = fx.insert(u"INSERT INTO CK (CKBH,CKMC,ZJM) VALUES ('00002','分仓','FC')"_s);
        fx.insert(u"INSERT INTO ZY (ZYBH,ZYXM,ZJM,ZT) VALUES ('001','李明','LM',0)"_s);
        fx.stockIn(fx.goodsA, 20, 10);
        fx.save(DJLB::Sale, {fx.line(fx.goodsA, 2, 15)}, true);  // reports have rows to pass
    }
    void cleanupTestCase()
    {
        SetModalRunner({});
        closeFramed();
    }
    void cleanup()
    {
        SetModalRunner({});
        // What a row left open goes (unsaved documents dropped).
        MessageRecorder rec;
        rec.defaultAnswer = MsgResult::No;
        area->closeAllSubWindows();
        settle();
        frame->activate();
    }

    // Every window the navigation opens, as it opens it (documents before 新增), and, for lists
    // and trees, the dialog of their 新增 (Ctrl+N, or the first add button) left with Escape,
    // after which F5 still closes the list.
    void everyNavigationWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("mode");
        for (const Opened &o : navigationWindows())
            QTest::newRow(qPrintable(o.caption)) << o.window << int(o.mode);
    }
    void everyNavigationWindow()
    {
        QFETCH(QString, window);
        QFETCH(int, mode);
        const auto how = OpenMode(mode);
        MessageRecorder rec;
        rec.answerAsEnter = true;
        m_dialogFaults.clear();
        if (how == OpenMode::Modal) {
            QStringList faults;
            bool ran = false;
            SetModalRunner([&](QDialog *d) {
                ran = true;
                showActive(d);
                shoot(d, window);
                faults = walk(d);
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d,
                                closesOnF5(d, window) ? Qt::Key_F5 : Qt::Key_Escape);
                settle();
                if (d->isVisible()) {
                    faults << u"F5 (Escape) did not close it"_s;
                    d->reject();
                }
                return d->result();
            });
            RunModalWindow(window, nullptr);
            SetModalRunner({});
            QVERIFY(ran);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_s)));
            return;
        }
        QPointer<QWidget> w = how == OpenMode::NewDocument ? OpenDocumentWindow(window, nullptr)
                              : how == OpenMode::NewReport ? OpenReportWindow(window, nullptr, ReportArgs::CurrentMonth())
                              : how == OpenMode::NewPlain  ? OpenPlainWindow(window, nullptr)
                                                           : OpenSingleInstance(window, nullptr);
        QVERIFY(w);
        settle();
        shoot(w, window);
        QStringList faults = walk(w);
        // A list's or tree's new row: its dialog walked, left with Escape; F5 then still closes.
        auto *list = qobject_cast<TfrmMasterList *>(w.data());
        auto *tree = qobject_cast<TfrmTreeList *>(w.data());
        if (QAbstractButton *add = list ? static_cast<QAbstractButton *>(list->btnAdd)
                                   : tree ? static_cast<QAbstractButton *>(tree->btnTJ) : nullptr;
            add && add->isEnabled()) {
            SetModalRunner(walkDialogs());
            add->click();
            SetModalRunner({});
            frame->activate();  // as the window system hands the frame back when the dialog goes
            faults << m_dialogFaults;
            if (!inside(QApplication::focusWidget(), w))
                faults << u"after the dialog the keyboard is in "_s + nameOf(QApplication::focusWidget());
        }
        if (closesOnF5(w, window)) {
            QWidget *f = QApplication::focusWidget();
            QTest::keyClick(f ? f : w.data(), Qt::Key_F5);
            settle();
            if (w)
                faults << u"F5 did not close it"_s;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_s)));
        QCOMPARE(rec.texts(), QStringList());
    }

    // Every other registered window: the pickers, as the routines open them (loaded, 新增
    // shown).
    void everyPicker_data()
    {
        QTest::addColumn<QString>("window");
        for (const QString &p : otherWindows())
            QTest::newRow(qPrintable(p)) << p;
    }
    void everyPicker()
    {
        QFETCH(QString, window);
        MessageRecorder rec;
        std::unique_ptr<QWidget> w(CreateRegisteredWindow(window, nullptr));
        auto *d = qobject_cast<QDialog *>(w.get());
        QVERIFY2(d, "a window no navigation button opens is a dialog someone runs");
        if (auto *search = d->findChild<QAbstractButton *>(u"btnCX"_s))
            search->click();
        showActive(d);
        QStringList faults = walk(d);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_F5);
        settle();
        if (d->isVisible())
            faults << u"F5 did not close it"_s;
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_s)));
    }

    // The kit's own dialogs: the column set-up of a list ("列配置"), the error list, the
    // quantity in several units.
    void kitDialogs()
    {
        MessageRecorder rec;
        m_dialogFaults.clear();
        auto *list = qobject_cast<TfrmMasterList *>(OpenSingleInstance(u"TfrmHP"_s, nullptr));
        QVERIFY(list);
        SetModalRunner(walkDialogs());
        list->btnPZ->click();
        SetModalRunner({});
        frame->activate();
        QStringList faults = m_dialogFaults;
        QVERIFY(within(list));
        for (QDialog *d : std::initializer_list<QDialog *>{new TfrmCW(nullptr), new TfrmFZSL(nullptr, fx.goodsA, fx.ge, 13, true)}) {
            std::unique_ptr<QDialog> own(d);
            if (auto *cw = qobject_cast<TfrmCW *>(d))
                cw->setLines({u"第1行本次数量[5]大于可收货数量[3]，不能继续。"_s});
            showActive(d);
            for (const QString &f : walk(d))
                faults << nameOf(d) + u": "_s + f;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_s)));
        QCOMPARE(rec.texts(), QStringList());
    }

    // Every document after 新增, its 选单 chooser where it has one, and after a save typed in the
    // window: the keyboard rests on 新增 (not 删除 or 反审), the window is walked again, and forty
    // Enters from there neither delete nor un-audit the saved document.
    void everyDocument_data()
    {
        QTest::addColumn<QString>("window");
        for (const Opened &o : navigationWindows())
            if (o.mode == OpenMode::NewDocument)
                QTest::newRow(qPrintable(o.caption)) << o.window;
    }
    void everyDocument()
    {
        QFETCH(QString, window);
        MessageRecorder rec;
        m_dialogFaults.clear();
        QPointer<DocumentWindow> w = newDocument(window);
        QVERIFY(w);
        settle();
        QStringList faults = walk(w);
        if (w->btnXD->isEnabled() && w->kind().chooseSource) {
            SetModalRunner(walkDialogs());
            w->btnXD->click();
            SetModalRunner({});
            frame->activate();
            faults << m_dialogFaults;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(u"新增: "_s + faults.join(u"\n"_s)));

        rec.clear();
        typeDocument(w);
        frame->activate();  // the offscreen platform hands the activation to a list shown meanwhile
        w->dbdtBZ->setFocus();  // the keyboard still in the document, where the typing left it
        QWidget *f = QApplication::focusWidget();
        QTest::keyClick(f ? f : w.data(), Qt::Key_S, Qt::ControlModifier);  // 保存
        settle();
        QVERIFY2(w->state() == DocState::Browse, qPrintable(rec.texts().join(u'|')));
        const qint64 id = w->document().header.ID;
        const bool audited = w->document().header.SH;
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->btnAdd));
        shoot(w, window + u"-saved"_s);
        faults = walk(w);
        QVERIFY2(faults.isEmpty(), qPrintable(u"after the save: "_s + faults.join(u"\n"_s)));

        // Back where the save left it, Enter after Enter, each question answered as Enter answers
        // it, each dialog (a count's warehouse) given Enters too.
        w->btnAdd->setFocus();
        rec.clear();
        rec.answerAsEnter = true;
        SetModalRunner([this](QDialog *d) {
            showActive(d);
            for (int i = 0; i < 6 && d->isVisible(); ++i)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Return);
            if (d->isVisible())
                d->reject();
            frame->activate();
            return d->result();
        });
        for (int i = 0; i < 40 && w; ++i) {
            f = QApplication::focusWidget();
            QVERIFY2(inside(f, w), qPrintable(u"Enter "_s + QString::number(i) + u": "_s + nameOf(f)));
            QTest::keyClick(f, Qt::Key_Return);
            settle();
        }
        SetModalRunner({});
        QCOMPARE(num(u"SELECT COUNT(*) FROM DJ WHERE ID=?"_s, {id}), 1.0);
        QCOMPARE(num(u"SELECT SH FROM DJ WHERE ID=?"_s, {id}) != 0, audited);
        for (const MessageRecorder::Record &r : rec.records)
            QVERIFY2(r.buttons == MsgButtons::Ok || r.dflt == MsgDefault::Refuse || !r.text.contains(u"删除"_s),
                     qPrintable(r.text));
    }
};

QTEST_MAIN(TestWindowWalk)
#include "tst_windowwalk.moc"
