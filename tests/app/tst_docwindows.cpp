// Every document category the kinds table gives a window opens, by that window's class as the
// reports and the navigation open it, as a document window of its own category: with money rows
// exactly when the table gives the category a money-row category, and those rows of that category;
// and the navigation makes new documents in those windows only.
#include "FrameFixture.h"

#include "core/db/Catalogue.h"
#include "core/db/DocKinds.h"
#include "ui/DocumentWindow.h"
#include "ui/Messages.h"
#include "ui/WindowRegistry.h"

#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

class TestDocWindows : public QObject, FramedBooks {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        registerWindows();
    }
    void init() { QVERIFY(openFramed()); }
    void cleanup() { closeFramed(); }

    void eachWindowOpensItsCategory_data()
    {
        QTest::addColumn<int>("djlb");
        for (const DocKindRow &k : DocKindRows())
            if (*k.window)
                QTest::newRow(k.window) << k.djlb;
    }
    void eachWindowOpensItsCategory()
    {
        QFETCH(int, djlb);
        const DocKindRow &k = KindOf(djlb);
        const QString cls = QString::fromLatin1(k.window);
        QCOMPARE(RegisteredKind(cls), WindowKind::Document);
        MessageRecorder rec;
        DocumentWindow *w = newDocument(cls);
        QVERIFY(w);
        QCOMPARE(w->i_DJLB, djlb);
        QCOMPARE(w->i_DJLBL, k.money);
        QCOMPARE(w->moneyRows != nullptr, k.money != 0);
    }

    // Each navigation button that makes a new document opens the window of a category of the
    // table: a document window the table does not know would save a category nothing posts.
    void navigationOpensOnlyTheTablesWindows()
    {
        QSet<QString> named;
        for (const DocKindRow &k : DocKindRows())
            if (*k.window)
                named << QString::fromLatin1(k.window);
        QSet<QString> opened;
        for (const NavButton &b : NavButtons())
            if (b.mode == OpenMode::NewDocument)
                opened << b.window;
        QCOMPARE(opened, named);
    }
};

QTEST_MAIN(TestDocWindows)
#include "tst_docwindows.moc"
