// Printing the six trade documents: each shipped template filled for a sample document of its
// kind, every alias a template can use, print and preview to PDF, the designer's save, and the
// receipt window's 打印 menu.
#include "TestDb.h"

#include "AcctFixture.h"
#include "core/books/CurrencyText.h"
#include "core/books/DocumentStore.h"
#include "core/books/DocPrintRows.h"
#include "core/db/FileSave.h"
#include "core/access/Rights.h"
#include "purchasing/uJDDDY.h"
#include "purchasing/uJHD.h"
#include "purchasing/uJHDDY.h"
#include "purchasing/uJTDDY.h"
#include "sales/uXDDDY.h"
#include "sales/uXSDDY.h"
#include "sales/uXTDDY.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/NumberFormat.h"
#include "ui/PrintPages.h"
#include "ui/PrintTemplate.h"
#include "ui/uDesigner.h"
#include "ui/uPreview.h"

#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::ui;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

namespace {

using KindFn = PrintKind (*)();

// What a test needs to look for in the printed text. `goods` runs parallel to `doc.lines`: entry i
// is the name of the goods on line i, so the two lists must grow together.
struct Sample {
    Document doc;
    QStringList goods;  // goods names, one per line
    QString partner;
};

// An unreadable or missing file gives an empty array, the same as an empty file. Callers notice it
// through a later comparison, for example a page count of 0.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads the template from the source tree, while the windows under test work on the copies in the
// test's home. `KALMOR_SOURCE_DIR` has to be a string literal, since it is joined to the path at
// compile time.
QString shippedTemplate(const PrintKind &k)
{
    return QString::fromUtf8(readAll(QStringLiteral(KALMOR_SOURCE_DIR "/Rep/") + k.templateFile));
}

// Counts page objects in the raw bytes of the PDF. The `[^s]` keeps out the page tree node: "/Type
// /Page" followed by a line end counts, "/Type /Pages" does not. Latin-1 maps each byte to one
// character, so binary streams do no harm to the search.
int pdfPages(const QString &file)
{
    static const QRegularExpression page(u"/Type\\s*/Page[^s]"_s);
    return int(QString::fromLatin1(readAll(file)).count(page));
}

// Text of a filled template laid out on its pages.
QString printedText(const PrintKind &k, const QString &zdbh, const QString &templateText)
{
    // A failed load or a template error is returned as the text itself, so the caller's check
    // fails and, where it prints the text, shows the reason.
    const std::optional<DocPrintRows> rows = LoadDocPrintRows(k.djlb, zdbh);
    if (!rows)
        return u"statement failed"_s;
    const RenderedTemplate r = RenderPrintTemplate(k, *rows, templateText);
    if (!r.ok())
        return r.error;
    // The page setup is read from the filled HTML, so the paper the template asks for decides the
    // layout.
    return PrintLayout(r.html, PageSetupOf(r.html)).plainText();
}

}  // namespace

class TestDocPrint : public QObject {
    Q_OBJECT
    TestDatabase db;
    // Row IDs of the master data, filled again by `init()` because each test function and each
    // data row gets a database of its own.
    qint64 ge = 0, xiang = 0, tuo = 0, kg = 0, drill = 0, screw = 0, wh = 0, clerk = 0, dept = 0;

    // `dwlb` 2 makes a supplier, 1 a customer. The contact, tax and bank columns are all filled
    // because `everyAlias()` fails on an empty value. The number is fixed for each kind, so a
    // second partner of the same kind in one test would repeat it.
    qint64 partner(int dwlb, const QString &name)
    {
        return addRow(u"INSERT INTO WLDW (DWBH,DWMC,DWLB,LXR,DH,DZ,SH,KHYH,YHZH,BZ) VALUES "
                      "(?,?,?,'王经理','021-5555-0101','上海市浦东新区张江路88号','91310000MA1K000001',"
                      "'工商银行张江支行','6222 0000 1111','月结30天') RETURNING ID"_s,
                      {dwlb == 2 ? u"G0001"_s : u"K0001"_s, name, dwlb});
    }

    // A stored document of the category with `count` lines alternating the two goods, and
    // with money rows when asked.
    Sample sample(int djlb, int count, int moneyRows = 0)
    {
        Sample s;
        // Relies on the order of the categories: the purchase ones are numbered up to
        // `PurchaseReturn`, the sales ones above it.
        const bool purchase = djlb <= DJLB::PurchaseReturn;
        // The supplier's name holds <, > and & on purpose: unescaped in the HTML, part of it would
        // be read as markup and be missing from the printed text.
        s.partner = purchase ? u"华东五金<批发>&Co"_s : u"宏达建材商行"_s;
        Document &d = s.doc;
        // `d` refers to `s.doc`, so what `saveNew` sets in the document, such as its ID and ZDBH,
        // reaches the caller in the returned sample.
        d = makeDoc(djlb, partner(purchase ? 2 : 1, s.partner), {});
        d.header.CKID = wh;
        d.header.JBRID = clerk;
        d.header.BMID = dept;
        d.header.BZ = u"请于周五前送达"_s;
        d.header.JHRQ = QDate(2025, 3, 18);
        d.header.JZRQ = QDate(2025, 4, 30);
        for (int i = 0; i < count; ++i) {
            const bool a = i % 2 == 0;
            // Even lines are the drill in 箱, odd ones the screw in 个, with quantities that follow
            // the index: three lines give 2, 1201 and 4. The price 118.3456 has more decimals than
            // are printed, which the checks on rounding and on the amount in capitals need.
            DocLine l = goodsLine(djlb, a ? drill : screw, wh, a ? 2 + i : 1200 + i, a ? 118.3456 : 0.35, a ? xiang : ge,
                                  13, 0.95);
            l.FSL = 1.5;
            l.BZ = u"第%1行"_s.arg(i + 1);
            d.lines.append(l);
            s.goods.append(a ? u"冲击电钻"_s : u"不锈钢螺丝"_s);
        }
        for (int i = 0; i < moneyRows; ++i)
            d.moneyRows.append(money(10 + i));
        // Stored unaudited; a test that needs the auditor's name audits the document itself.
        if (saveNew(d, false) < 0)
            qWarning("sample document not saved");
        return s;
    }

    // Puts the templates where the print classes look for them, under the test's home, so tests
    // can overwrite them without touching the source tree. `QFile::copy` does not replace an
    // existing file, so a test changes its copy after this call.
    void copyTemplates()
    {
        QDir().mkpath(db.home() + u"Rep"_s);
        for (const QString &f : QDir(QStringLiteral(KALMOR_SOURCE_DIR "/Rep")).entryList({u"*.html"_s}))
            QFile::copy(QStringLiteral(KALMOR_SOURCE_DIR "/Rep/") + f, db.home() + u"Rep/"_s + f);
    }

private slots:
    void initTestCase() { KALMOR_REQUIRE_ENGINE(); }

    void init()
    {
        QVERIFY(db.create());
        // Set anew for each test, because `receiptWindowMenu()` switches the operator and a failed
        // check there returns before it switches back.
        CurCZYID = 1;
        ge = addUnit(u"个"_s);
        xiang = addUnit(u"箱"_s);
        tuo = addUnit(u"托"_s);
        kg = addUnit(u"公斤"_s);
        // The drill has all three units: 个, 箱 of 12 and 托 of 120. The first line of a sample is a
        // drill line, so a sample of one line has a value for the aliases of the further units.
        drill = addGoods(u"冲击电钻"_s, ge, xiang, 12, tuo, 120);
        screw = addGoods(u"不锈钢螺丝"_s, ge);
        // The drill also gets a model and the secondary unit 公斤, which `everyAlias()` expects to
        // find printed. The screw goes without them, as it first appears on a sample's second
        // line.
        ExecSQLText(u"UPDATE HP SET HPBH='A001', GG='800W', XH='Z1J-20', FDWID=? WHERE ID=?"_s, {kg, drill});
        ExecSQLText(u"UPDATE HP SET HPBH='B002', GG='M6×20' WHERE ID=?"_s, {screw});
        wh = addWarehouse(u"总仓"_s);
        dept = addRow(u"INSERT INTO BM (BMBH,BMMC) VALUES ('01','采购部') RETURNING ID"_s, {});
        // The department must be stored first, as the clerk's row refers to it.
        clerk = addRow(u"INSERT INTO ZY (ZYBH,ZYXM,BMID) VALUES ('001','李四',?) RETURNING ID"_s, {dept});
    }

    // Qt Test runs this after a failed test too. The hooks have to go because several of them
    // capture a test's local variables by reference and would dangle in the next test.
    void cleanup()
    {
        SetPrinterFactory(nullptr);
        SetModalRunner(nullptr);
        SetSaveFailureInjector(nullptr);
        db.drop();
    }

    void shippedTemplates_data()
    {
        // The kind travels as a `void *` because that is a type Qt's meta-type system already
        // knows, which a test data column needs. The test casts it back to `KindFn` before the
        // call, and the two types must match.
        QTest::addColumn<void *>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("进货单") << reinterpret_cast<void *>(&JHDPrintKind) << u"进 货 单"_s;
        QTest::newRow("进货退货单") << reinterpret_cast<void *>(&JTDPrintKind) << u"进 货 退 货 单"_s;
        QTest::newRow("进货订单") << reinterpret_cast<void *>(&JDDPrintKind) << u"进 货 订 单"_s;
        QTest::newRow("销售单") << reinterpret_cast<void *>(&XSDPrintKind) << u"销 售 单"_s;
        QTest::newRow("销售退货单") << reinterpret_cast<void *>(&XTDPrintKind) << u"销 售 退 货 单"_s;
        QTest::newRow("销售订单") << reinterpret_cast<void *>(&XDDPrintKind) << u"销 售 订 单"_s;
    }

    // Each shipped template prints the number, the partner with its contact, every line's goods
    // and quantity, the total and the total in capitals.
    void shippedTemplates()
    {
        QFETCH(void *, kind);
        QFETCH(QString, title);
        const PrintKind k = reinterpret_cast<KindFn>(kind)();
        const Sample s = sample(k.djlb, 3);
        const QString text = printedText(k, s.doc.header.ZDBH, shippedTemplate(k));
        QVERIFY2(text.contains(title), qPrintable(text));
        QVERIFY(text.contains(s.doc.header.DJBH));
        QVERIFY(text.contains(s.partner));
        QVERIFY(text.contains(u"王经理"_s));
        QVERIFY(text.contains(u"李四"_s));
        for (int i = 0; i < s.doc.lines.size(); ++i) {
            QVERIFY(text.contains(s.goods.at(i)));
            QVERIFY2(text.contains(FormatFloat(kMoneyFormat, s.doc.lines.at(i).sl())), qPrintable(text));
        }
        // Guards the two checks below: a total left at 0 would be formatted the same way on both
        // sides and could be found in the text.
        QVERIFY(s.doc.header.JE > 1000);
        QVERIFY(text.contains(FormatFloat(kMoneyFormat, s.doc.header.JE)));
        QVERIFY(text.contains(CurrencyToChinese(s.doc.header.JE, 4)));
    }

    void everyAlias_data()
    {
        QTest::addColumn<void *>("kind");
        // Whether the kind's line dataset has the alias HPID.
        QTest::addColumn<bool>("lineIds");
        QTest::newRow("进货单") << reinterpret_cast<void *>(&JHDPrintKind) << false;
        QTest::newRow("进货订单") << reinterpret_cast<void *>(&JDDPrintKind) << true;
        QTest::newRow("销售单") << reinterpret_cast<void *>(&XSDPrintKind) << true;
        QTest::newRow("销售订单") << reinterpret_cast<void *>(&XDDPrintKind) << false;
    }

    // A template naming every alias of the three datasets gets a value for each; the header
    // dataset holds the header row only, whatever money rows the document has.
    void everyAlias()
    {
        QFETCH(void *, kind);
        QFETCH(bool, lineIds);
        const PrintKind k = reinterpret_cast<KindFn>(kind)();
        // Money rows are added just for the receipt and the sale. Two of them would show up as
        // extra header rows if the header dataset were joined to them.
        const bool money = k.djlb == DJLB::PurchaseReceipt || k.djlb == DJLB::Sale;
        const Sample s = sample(k.djlb, 1, money ? 2 : 0);
        QVERIFY(DocumentStore::audit(s.doc.header.ID).ok());  // so that it has its auditor
        QString t;
        // Builds one section for each dataset with a marked paragraph for each field, such as
        // 供应商资料.联系人=[{{联系人}}]. The brackets make an empty value visible, and the dataset's name
        // keeps equal aliases of two datasets apart.
        for (const PrintDataset *ds : {&k.header, &k.lines, &k.partner}) {
            t += u"{{#%1}}"_s.arg(ds->name);
            for (const PrintField &f : ds->fields)
                t += u"<p>%1.%2=[{{%2}}]</p>"_s.arg(ds->name, f.alias);
            t += u"{{/%1}}"_s.arg(ds->name);
        }
        t += u"<p>大写=[{{#CurrencyToChinese}}{{金额}}{{/CurrencyToChinese}}]</p>"_s;
        t += u"<p>合计=[{{合计.价税合计}}]</p><p>序号=[{{#%1}}{{序号}}{{/%1}}]</p>"_s.arg(k.lines.name);
        const QString text = printedText(k, s.doc.header.ZDBH, t);
        // The pattern wants at least one character between the brackets, so an alias that is
        // unknown or has no value fails here. The names are escaped because they are put into a
        // regular expression.
        for (const PrintDataset *ds : {&k.header, &k.lines, &k.partner})
            for (const PrintField &f : ds->fields)
                QVERIFY2(QRegularExpression(QRegularExpression::escape(ds->name + u'.' + f.alias) + u"=\\[[^\\]]+\\]"_s)
                             .match(text)
                             .hasMatch(),
                         qPrintable(ds->name + u'.' + f.alias + u"\n"_s + text));
        // The marker is printed once for each header row, so a count of 1 shows that the two money
        // rows did not multiply the header.
        QCOMPARE(text.count(k.header.name + u".单据编号="_s), 1);
        QCOMPARE(k.lines.fields.first().column == u"ZDBH"_s, true);
        // The template was built from the kind's own field lists, so a marker is in the text
        // exactly when the kind has that alias. The next check uses the same for 仓库名称, which the
        // purchase kinds have and the sales kinds do not.
        QCOMPARE(text.contains(k.lines.name + u".HPID="_s), lineIds);
        QCOMPARE(text.contains(k.header.name + u".仓库名称="_s), k.djlb <= DJLB::PurchaseReturn);
        // The one line is number 0 of the sample: 2 箱 of the drill at 118.3456, which prints as
        // 118.35.
        const DocLine &l = s.doc.lines.first();
        QVERIFY(text.contains(k.lines.name + u".辅助数量=[2箱]"_s));
        QVERIFY(text.contains(k.lines.name + u".单价=[118.35]"_s));
        QVERIFY(text.contains(k.lines.name + u".辅助1单位关系=[12]"_s));
        QVERIFY(text.contains(k.lines.name + u".副单位=[公斤]"_s));
        QVERIFY(text.contains(k.header.name + u".单据日期=[%1]"_s.arg(s.doc.header.DJRQ.toString(u"yyyy-MM-dd"_s))));
        QVERIFY(text.contains(k.partner.name + u".单位名称=[%1]"_s.arg(s.partner)));  // escaped, shown as typed
        // Capitals take the amount at its four stored decimals, not at the two it is shown with.
        QVERIFY(text.contains(u"大写=[%1]"_s.arg(CurrencyToChinese(s.doc.header.JE, 4))));
        // Makes the check above mean something: if the total had no more than two decimals, both
        // precisions would give the same capitals.
        QVERIFY(CurrencyToChinese(s.doc.header.JE, 4) != CurrencyToChinese(s.doc.header.JE, 2));
        // With a single line the sum over the lines equals that line's JSHJ.
        QVERIFY(text.contains(u"合计=[%1]"_s.arg(FormatFloat(kMoneyFormat, l.JSHJ))));
        QVERIFY(text.contains(u"序号=[1]"_s));
    }

    void brokenTemplateIsReported()
    {
        const Sample s = sample(DJLB::PurchaseReceipt, 1);
        copyTemplates();
        // A section that is opened and not closed. It replaces the copy made just before, so the
        // order of the two calls matters.
        SaveFileWithBackup(db.home() + u"Rep/JHD.html"_s, "{{#进货单从表}} no end");
        MessageRecorder rec;
        // The second argument picks the action: "1" prints at once, "2" opens the preview and "3"
        // the designer.
        TfrmJHDDY(nullptr).JHDPrint(s.doc.header.ZDBH, u"2"_s);
        QVERIFY2(rec.last().startsWith(u"报表模板有误："_s), qPrintable(rec.last()));
    }

    // Printing at once and saving from the preview both give every page of a 60-line receipt.
    void printAndPreviewToPdf_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("mediaBox");
        // `mediaBox` is the page width in whole points: 210 mm / 25.4 * 72 gives 595 for A4, and
        // 241 mm gives 683 for the continuous form. The page counts hold for 60 lines in the
        // shipped template and change with its row height or margins.
        QTest::newRow("A4") << QString() << 2 << u"595"_s;
        QTest::newRow("241x140") << u"241x140"_s << 4 << u"683"_s;
    }

    void printAndPreviewToPdf()
    {
        QFETCH(QString, paper);
        QFETCH(int, pages);
        QFETCH(QString, mediaBox);
        const Sample s = sample(DJLB::PurchaseReceipt, 60);
        copyTemplates();
        if (!paper.isEmpty()) {  // the template asks for the continuous form
            const QString f = db.home() + u"Rep/JHD.html"_s;
            QString t = QString::fromUtf8(readAll(f));
            // Works on the exact text content="A4" in the template. If that is worded differently
            // there, nothing is replaced and the page count for this row no longer fits.
            t.replace(u"content=\"A4\""_s, u"content=\"%1\""_s.arg(paper));
            QVERIFY(SaveFileWithBackup(f, t.toUtf8()));
        }
        const QString printed = db.home() + u"printed.pdf"_s;
        // Stands in for the installed printer: the same printing path runs, but writes a PDF whose
        // pages can be counted.
        SetPrinterFactory([printed] {
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(printed);
            return p;
        });
        MessageRecorder rec;
        TfrmJHDDY(nullptr).JHDPrint(s.doc.header.ZDBH, u"1"_s);
        QVERIFY2(rec.records.isEmpty(), qPrintable(rec.last()));
        QCOMPARE(pdfPages(printed), pages);
        // Compares just the start of the box, so a fraction after the width does not matter.
        QVERIFY(QString::fromLatin1(readAll(printed)).contains(u"/MediaBox [0 0 "_s + mediaBox));

        const QString saved = db.home() + u"saved.pdf"_s;
        int previewPages = 0;
        // Takes the place of running the dialog modally, which would wait for an operator. The
        // preview is driven here and then closed as rejected.
        SetModalRunner([&](QDialog *d) {
            auto *p = qobject_cast<TfrmPreview *>(d);
            if (!p)
                return int(QDialog::Rejected);
            previewPages = p->pageCount();
            // Replaces the file dialog. The path is handed over only if the proposed name ends in
            // the document's number; otherwise no file is chosen and the page count of `saved`
            // below comes out as 0.
            p->ChoosePdfFile = [&](QWidget *, const QString &proposed) {
                return proposed.endsWith(s.doc.header.DJBH + u".pdf"_s) ? saved : QString();
            };
            p->btnPDFClick();
            return int(QDialog::Rejected);
        });
        TfrmJHDDY(nullptr).JHDPrint(s.doc.header.ZDBH, u"2"_s);
        QCOMPARE(previewPages, pages);
        QCOMPARE(pdfPages(saved), pages);
        QVERIFY(rec.records.isEmpty());
    }

    // A document saved as PDF is searchable: every printed character comes back as text, the
    // number's digits after its letters, 金额 and the other characters the screen's CJK fonts
    // draw with a radical's glyph; the audited document names its auditor.
    void pdfTextIsSearchable()
    {
        const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
        // A missing tool fails the test instead of skipping it.
        QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils, installed by tools/setup.sh) is missing");
        const Sample s = sample(DJLB::Sale, 2);
        // Audited under operator 1, whose name 系统管理员 is looked for in the text below.
        QVERIFY(DocumentStore::audit(s.doc.header.ID).ok());
        copyTemplates();
        const QString saved = db.home() + u"sale.pdf"_s;
        SetModalRunner([&](QDialog *d) {
            if (auto *p = qobject_cast<TfrmPreview *>(d)) {
                p->ChoosePdfFile = [&](QWidget *, const QString &) { return saved; };
                p->btnPDFClick();
            }
            return int(QDialog::Rejected);
        });
        MessageRecorder rec;
        TfrmXSDDY(nullptr).XSDPrint(s.doc.header.ZDBH, u"2"_s);
        QVERIFY2(rec.records.isEmpty(), qPrintable(rec.last()));
        if (!qEnvironmentVariableIsEmpty("KALMOR_SHOTS"))
            QFile::copy(saved, qEnvironmentVariable("KALMOR_SHOTS") + u"/sale.pdf"_s);
        QProcess p;
        // The final "-" sends the extracted text to standard output, where it is read after the
        // process ends.
        p.start(pdftotext, {u"-enc"_s, u"UTF-8"_s, saved, u"-"_s});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains(s.doc.header.DJBH), qPrintable(text));
        for (const QString &word : {u"金额合计"_s, u"宏达建材商行"_s, u"冲击电钻"_s, u"不锈钢螺丝"_s, u"审核：系统管理员"_s,
                                    FormatFloat(kMoneyFormat, s.doc.header.JE)})
            QVERIFY2(text.contains(word), qPrintable(word + u"\n"_s + text));
    }

    // The preview's paper choice lays the document out again on the chosen paper.
    void previewPaperChoice()
    {
        const Sample s = sample(DJLB::Sale, 60);
        copyTemplates();
        QList<int> counts;
        SetModalRunner([&](QDialog *d) {
            auto *p = qobject_cast<TfrmPreview *>(d);
            counts << p->pageCount();
            // `findData` looks the paper up by its key and not by the caption shown. The runner
            // takes the page count before and after the change.
            p->cbbPaper->setCurrentIndex(p->cbbPaper->findData(u"241x93"_s));
            counts << p->pageCount();
            return int(QDialog::Rejected);
        });
        TfrmXSDDY(nullptr).XSDPrint(s.doc.header.ZDBH, u"2"_s);
        QCOMPARE(counts.size(), 2);
        // Asks for more than double instead of an exact count, so small changes to the template's
        // layout do not break the test.
        QVERIFY2(counts.at(1) > counts.at(0) * 2, qPrintable(u"%1 %2"_s.arg(counts.at(0)).arg(counts.at(1))));
    }

    void noPrinterSaysSo()
    {
        const Sample s = sample(DJLB::SalesReturn, 1);
        copyTemplates();
        // An empty pointer from the factory stands for a computer without a printer.
        SetPrinterFactory([] { return std::unique_ptr<QPrinter>(); });
        MessageRecorder rec;
        TfrmXTDDY(nullptr).XTDPrint(s.doc.header.ZDBH, u"1"_s);
        QCOMPARE(rec.texts(), QStringList{u"没有安装打印机，不能打印。"_s});
    }

    // Without Rep/ the preview is one empty page and nothing is said; the designer starts empty.
    void missingTemplate()
    {
        const Sample s = sample(DJLB::SalesOrder, 2);
        MessageRecorder rec;
        // Both start values are ones the checks below reject, so the test also fails if the
        // preview or the designer does not open.
        int previewPages = -1;
        QString designed = u"x"_s;
        SetModalRunner([&](QDialog *d) {
            if (auto *p = qobject_cast<TfrmPreview *>(d))
                previewPages = p->pageCount();
            if (auto *g = qobject_cast<TfrmDesigner *>(d))
                designed = g->mmoTemplate->toPlainText();
            return int(QDialog::Rejected);
        });
        TfrmXDDDY(nullptr).XDDPrint(s.doc.header.ZDBH, u"2"_s);
        TfrmXDDDY(nullptr).XDDPrint(s.doc.header.ZDBH, u"3"_s);
        QCOMPARE(previewPages, 1);
        QCOMPARE(designed, QString());
        QVERIFY(rec.records.isEmpty());
        // Neither the preview nor the designer may create the folder as a side effect.
        QVERIFY(!QDir(db.home() + u"Rep"_s).exists());
    }

    // The designer: fields double-clicked in, a live preview, and a save that either replaces
    // the template whole (keeping the old one as .bak) or, failing, leaves it untouched.
    void designerSavesAtomically()
    {
        const Sample s = sample(DJLB::PurchaseReturn, 2);
        copyTemplates();
        const QString file = db.home() + u"Rep/JTD.html"_s;
        const QByteArray original = readAll(file);
        MessageRecorder rec;
        SetModalRunner([&](QDialog *d) {
            auto *g = qobject_cast<TfrmDesigner *>(d);
            if (!g)
                return int(QDialog::Rejected);
            // The Qt Test macros leave a function with a plain `return`, which does not compile in
            // a runner that returns an int. The inner lambda returns nothing, so a failed check
            // ends it and the runner still closes the dialog.
            [&] {
                QCOMPARE(g->mmoTemplate->toPlainText().toUtf8(), original);
                QCOMPARE(g->pageCount(), 1);
                g->mmoTemplate->setPlainText(u"<p>"_s);
                const auto fields = g->tvFields->findItems(u"联系人"_s, Qt::MatchRecursive);
                QCOMPARE(fields.size(), 1);
                // The field goes in at the cursor, and `setPlainText` leaves that at the start, so
                // without this the field would land before the paragraph tag.
                g->mmoTemplate->moveCursor(QTextCursor::End);
                g->insertField(fields.first());
                QCOMPARE(g->mmoTemplate->toPlainText(), u"<p>{{供应商资料.联系人}}"_s);
                g->refreshPreview();
                QCOMPARE(g->pageCount(), 1);

                // Reports a failure once the temporary file exists, which is the moment after
                // writing the new text and before it replaces the template.
                SetSaveFailureInjector([](const QString &tmp) { return QFileInfo::exists(tmp); });
                QVERIFY(!g->btnSaveClick());
                QVERIFY(rec.last().startsWith(u"模板保存失败"_s));
                QCOMPARE(readAll(file), original);
                // After the failed save the backup is there, but the temporary file has been
                // removed.
                QCOMPARE(QDir(db.home() + u"Rep"_s).entryList({u"JTD.html.*"_s}, QDir::Files),
                         QStringList{u"JTD.html.bak"_s});

                SetSaveFailureInjector(nullptr);
                QVERIFY(g->btnSaveClick());
                QCOMPARE(readAll(file), QByteArray("<p>{{供应商资料.联系人}}"));
                QCOMPARE(readAll(file + u".bak"_s), original);
            }();
            return int(QDialog::Rejected);
        });
        TfrmJTDDY(nullptr).JTDPrint(s.doc.header.ZDBH, u"3"_s);
        // Checked again once the dialog is closed: rejecting it must not undo the save, and a
        // designer that did not open would leave the shipped text here.
        QCOMPARE(readAll(file), QByteArray("<p>{{供应商资料.联系人}}"));
    }

    // The receipt window's 打印 menu previews the receipt in view; without the print right it
    // stays disabled.
    void receiptWindowMenu()
    {
        const Sample s = sample(DJLB::PurchaseReceipt, 2);
        copyTemplates();
        const qint64 op = addRow(u"INSERT INTO CZY (CZYBH,CZYXM,MM) VALUES ('002','录入员','') RETURNING ID"_s, {});
        // Gives the new operator every right listed for the entry with TAG 1102 except DY, the
        // print right, which is 0.
        ExecSQLText(u"INSERT INTO CZYQX (CZYID,QXID,SY,XZ,XG,SC,DY,SH) SELECT ?,ID,1,1,1,1,0,1 FROM QX WHERE TAG=1102"_s, {op});
        CurCZYID = int(op);
        auto *noRight = new TfrmJHD(nullptr, s.doc.header.DJBH);
        // The audit button serves as the control: it shows that the document is loaded and the
        // other rights apply, so a disabled 打印 is due to the missing right alone.
        QVERIFY(noRight->btnSH->isEnabled());
        QVERIFY(!noRight->btnPrint->isEnabled());
        delete noRight;
        CurCZYID = 1;

        auto *w = new TfrmJHD(nullptr, s.doc.header.DJBH);
        w->show();
        QVERIFY(w->btnPrint->isEnabled());
        QString shown;
        // Keeps the text of the laid-out pages while the preview exists, so it can be checked
        // after the dialog has closed.
        SetModalRunner([&](QDialog *d) {
            if (auto *p = qobject_cast<TfrmPreview *>(d))
                shown = p->layout().plainText();
            return int(QDialog::Rejected);
        });
        const QList<QAction *> items = w->btnPrint->menu()->actions();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(1)->text(), u"预览"_s);
        items.at(1)->trigger();
        QVERIFY(shown.contains(s.doc.header.DJBH));
        QVERIFY(shown.contains(u"冲击电钻"_s));
        delete w;
    }
};

QTEST_MAIN(TestDocPrint)
#include "tst_docprint.moc"
