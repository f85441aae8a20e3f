#pragma once
// What one kind of printed document is: the description the print frame (DocPrintWindow) is
// given. A template reaches the document through three named datasets whose fields carry the
// Chinese names (aliases) listed here; nothing outside the lists is visible to it.
//
//   PrintKind k = TradePrintKind(u"进货单打印"_s, DJLB::PurchaseReceipt, u"JHD.html"_s,
//                                u"进货单主表"_s, u"进货单从表"_s, u"供应商资料"_s);
//
// A template (a Mustache HTML file in Rep/) then writes:
//   {{单据编号}} {{单据日期}}                 header fields, also as {{进货单主表.单据编号}}
//   {{供应商资料.联系人}}                     partner fields
//   {{#进货单从表}}{{序号}} {{货品名称}} {{数量}}{{/进货单从表}}   one block per line
//   {{合计.数量}} {{合计.价税合计}}           sums over the lines
//   {{#CurrencyToChinese}}{{金额}}{{/CurrencyToChinese}}        an amount in Chinese capitals
#include <QList>
#include <QString>

namespace kalmor::ui {

// How a field's value is written: as the grids write it.
enum class PrintFormat {
    Text,
    Date,      // yyyy-MM-dd
    Id,        // whole number
    Quantity,  // #,##0.00
    Money,     // #,##0.00 (amounts, prices, rates, discounts)
    Ratio,     // unit ratio: up to four decimals, no separators
};

struct PrintField {
    QString column;  // column of the rows (core DocPrintRows): "DJBH"
    QString alias;   // the name a template uses: "单据编号"
    PrintFormat format = PrintFormat::Text;
};

struct PrintDataset {
    QString name;  // "进货单主表"
    QList<PrintField> fields;
};

struct PrintKind {
    QString formName;      // object name of the print window ("frmJHDDY")
    QString caption;       // "进货单打印"
    int djlb = 0;          // the category of the documents printed
    QString templateFile;  // file name in Rep/ ("JHD.html")
    PrintDataset header, lines, partner;
};

// The line fields beyond the aliases that every lines dataset gets: "序号" (1, 2, ...).
inline const QString kLineNumberAlias = QStringLiteral("序号");
// The sums over the lines: {{合计.数量}} ...; the names of the summed line fields.
inline const QString kTotalsName = QStringLiteral("合计");
// The template function that writes an amount in Chinese capitals.
inline const QString kCapitalsFunction = QStringLiteral("CurrencyToChinese");

// The description every trade document shares: the header, lines and partner aliases, with the
// dataset names and template of the kind. HPID and DWID of the lines stay out of the field list
// unless lineIds; the header names its warehouse unless !headerWarehouse.
PrintKind TradePrintKind(const QString &caption, int djlb, const QString &templateFile, const QString &headerName,
                         const QString &linesName, const QString &partnerName, bool lineIds = false,
                         bool headerWarehouse = true);

// The line fields whose sums {{合计.…}} gives.
QStringList SummedLineAliases();

}  // namespace kalmor::ui
