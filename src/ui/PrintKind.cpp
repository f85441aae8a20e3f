/*
 * Builds the description of a trade document for printing by pairing row columns with the Chinese
 * aliases a template uses. TradePrintKind fills the complete header, lines and partner lists
 * first, then strips the fields its two flags exclude. SummedLineAliases names line aliases by
 * their text, so the two functions must be kept in step.
 */
#include "ui/PrintKind.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

PrintKind TradePrintKind(const QString &caption, int djlb, const QString &templateFile, const QString &headerName,
                         const QString &linesName, const QString &partnerName, bool lineIds, bool headerWarehouse)
{
    using F = PrintFormat;
    PrintKind k;
    // The directory and the last suffix are dropped: "JHD.html" gives "frmJHDDY".
    k.formName = u"frm"_s + QFileInfo(templateFile).completeBaseName() + u"DY"_s;
    k.caption = caption;
    k.djlb = djlb;
    k.templateFile = templateFile;

    k.header.name = headerName;
    // An entry without a format is written as text. Aliases are what templates refer to, so
    // changing one breaks the templates that use it.
    k.header.fields = {{u"DJBH"_s, u"单据编号"_s},        {u"DJRQ"_s, u"单据日期"_s, F::Date},
                       {u"ZDBH"_s, u"制单编号"_s},        {u"DWBH"_s, u"单位编号"_s},
                       {u"DWMC"_s, u"单位名称"_s},        {u"JBR"_s, u"经办人"_s},
                       {u"BM"_s, u"部门"_s},              {u"CKMC"_s, u"仓库名称"_s},
                       {u"BZ"_s, u"备注"_s},              {u"JE"_s, u"金额"_s, F::Money},
                       {u"YJSJE"_s, u"已结算金额"_s, F::Money}, {u"WJSJE"_s, u"未结算金额"_s, F::Money},
                       {u"ZDRXM"_s, u"制单人"_s},         {u"JHRQ"_s, u"交货日期"_s, F::Date},
                       {u"JZRQ"_s, u"结算日期"_s, F::Date}, {u"SHRXM"_s, u"审核人"_s}};
    if (!headerWarehouse)
        k.header.fields.removeIf([](const PrintField &f) { return f.column == u"CKMC"_s; });

    k.lines.name = linesName;
    // Column names are scoped to their dataset: DWMC is the unit (单位) here but the partner's name
    // (单位名称) in the header and partner lists.
    k.lines.fields = {{u"ZDBH"_s, u"制单编号"_s},
                      {u"CKBH"_s, u"仓库编号"_s},
                      {u"CKMC"_s, u"仓库名称"_s},
                      {u"HPID"_s, u"HPID"_s, F::Id},
                      {u"HPBH"_s, u"货品编号"_s},
                      {u"HPMC"_s, u"货品名称"_s},
                      {u"GG"_s, u"规格"_s},
                      {u"XH"_s, u"型号"_s},
                      {u"DWID"_s, u"DWID"_s, F::Id},
                      {u"DWMC"_s, u"单位"_s},
                      {u"DWMC_JB"_s, u"基本单位"_s},
                      {u"DWMC_FZ1"_s, u"辅助1单位"_s},
                      {u"DWGX_FZ1"_s, u"辅助1单位关系"_s, F::Ratio},
                      {u"DWMC_FZ2"_s, u"辅助2单位"_s},
                      {u"DWGX_FZ2"_s, u"辅助2单位关系"_s, F::Ratio},
                      {u"FZSL"_s, u"辅助数量"_s},
                      {u"SL"_s, u"数量"_s, F::Quantity},
                      {u"DJ"_s, u"单价"_s, F::Money},
                      {u"JE"_s, u"金额"_s, F::Money},
                      {u"ZK"_s, u"折扣"_s, F::Money},
                      {u"ZHDJ"_s, u"折后单价"_s, F::Money},
                      {u"ZHJE"_s, u"折后金额"_s, F::Money},
                      {u"SHL"_s, u"税率"_s, F::Money},
                      {u"HSDJ"_s, u"含税单价"_s, F::Money},
                      {u"SHE"_s, u"税额"_s, F::Money},
                      {u"JSHJ"_s, u"价税合计"_s, F::Money},
                      {u"BZ"_s, u"备注"_s},
                      {u"FSL"_s, u"副单位数量"_s, F::Quantity},
                      {u"FDWMC"_s, u"副单位"_s}};
    // Fields are removed by format, not by name, so any further line field given the Id format
    // would also disappear unless lineIds is set.
    if (!lineIds)
        k.lines.fields.removeIf([](const PrintField &f) { return f.format == F::Id; });

    // Always has the same nine fields; neither flag affects it.
    k.partner.name = partnerName;
    k.partner.fields = {{u"DWBH"_s, u"单位编号"_s}, {u"DWMC"_s, u"单位名称"_s}, {u"LXR"_s, u"联系人"_s},
                        {u"DH"_s, u"电话"_s},       {u"DZ"_s, u"地址"_s},       {u"SH"_s, u"税号"_s},
                        {u"KHYH"_s, u"开户银行"_s}, {u"YHZH"_s, u"银行账号"_s}, {u"BZ"_s, u"备注"_s}};
    return k;
}

// Each name must equal an alias in the lines list above. Prices, the tax rate, the discount and
// 辅助数量, which is a text field, are not summed.
QStringList SummedLineAliases()
{
    return {u"数量"_s, u"金额"_s, u"折后金额"_s, u"税额"_s, u"价税合计"_s, u"副单位数量"_s};
}

}  // namespace kalmor::ui
