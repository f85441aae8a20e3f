#pragma once
// The rows a printed trade document is made of: its header, its lines in entry order and its
// partner, read by document category and link key ZDBH. Each row maps the column names of the
// print statements (DJBH, DWMC, HPBH, FZSL, LXR ...) to values: amounts, quantities, prices,
// rates and unit ratios as doubles, dates as QDate, ids as integers, texts as texts, and a
// missing value as a null QVariant.
//
//   std::optional<DocPrintRows> r = LoadDocPrintRows(DJLB::PurchaseReceipt, zdbh);
//   if (!r) return;               // a statement failed; its message was shown
//   r->header                     // empty when no receipt carries the key
//
// The header is the document's own DJ row only: the money rows stored under the same key are
// not part of what is printed.
#include <QList>
#include <QVariantHash>

#include <optional>

namespace kalmor {

using PrintRow = QVariantHash;

struct DocPrintRows {
    std::optional<PrintRow> header;   // DJBH DJRQ ZDBH DWBH DWMC JBR BM CKMC BZ JE YJSJE WJSJE ZDRXM JHRQ JZRQ
    QList<PrintRow> lines;            // ZDBH CKBH CKMC HPID HPBH HPMC GG XH DWID DWMC DWMC_JB DWMC_FZ1
                                      // DWGX_FZ1 DWMC_FZ2 DWGX_FZ2 FZSL SL DJ JE ZK ZHDJ ZHJE SHL HSDJ
                                      // SHE JSHJ BZ FSL FDWMC
    std::optional<PrintRow> partner;  // DWBH DWMC LXR DH DZ SH KHYH YHZH BZ
};

// nullopt when a statement failed (its "OpenTable出错" message went through the core message
// hook). A key of no document of the category gives empty rows.
std::optional<DocPrintRows> LoadDocPrintRows(int djlb, const QString &zdbh);

}  // namespace kalmor
