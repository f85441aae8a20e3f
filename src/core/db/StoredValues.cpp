/*
 * Judges values against the kind of their column before a save and words the refusal.
 * CheckStoredValues walks a record's values, asks StoredValueFault about each, and stops at the
 * first fault, which FieldFault joins to the label and the shown value. Lengths are counted in
 * code points, not UTF-16 units, both when judging and when cutting. Nothing here changes a value
 * or keeps state beyond a constant table of captions.
 */
#include "core/db/StoredValues.h"

#include "core/db/Schema.h"

#include <QHash>
#include <QLocale>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// NUL counts as a control character here; the codes from 0x80 up pass, DEL (0x7F) being the last
// one caught.
bool isControl(char32_t c) { return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0x7F; }

// A number as typed or held; invalid for a text that is no number.
QVariant numberOf(const QVariant &v)
{
    // Text is parsed in the C locale, so the answer does not depend on the workstation's regional
    // settings; an empty text gives an invalid result.
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const QString t = v.toString().trimmed();
        const double d = QLocale::c().toDouble(t, &ok);
        return ok ? QVariant(d) : QVariant();
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? QVariant(d) : QVariant();
}

// Whether the unit at i starts a pair of surrogates.
bool pairAt(QStringView s, qsizetype i)
{
    // The bound is tested first, so a high surrogate at the very end of the text counts as
    // standing alone and at(i + 1) is not reached.
    return i + 1 < s.size() && s.at(i).isHighSurrogate() && s.at(i + 1).isLowSurrogate();
}

}  // namespace

qsizetype StoredCharacters(QStringView text)
{
    qsizetype n = 0;
    // A pair moves i by two but n by one: "a", an emoji and "b" are four units and give 3.
    for (qsizetype i = 0; i < text.size(); ++i, ++n)
        if (pairAt(text, i))
            ++i;
    return n;
}

QString FirstCharacters(const QString &text, qsizetype count)
{
    // i ends as the number of units to keep. For "a", an emoji and "b" with a count of 2, i goes
    // 0, 1, 3, and left(3) holds the letter and the whole pair. A count of 0 gives an empty text,
    // a count past the end the whole text.
    qsizetype i = 0;
    for (qsizetype n = 0; i < text.size() && n < count; ++i, ++n)
        if (pairAt(text, i))
            ++i;
    return text.left(i);
}

QString StoredValueFault(const QString &table, const QString &column, const QVariant &value)
{
    const TableDef *t = FindTable(table);
    if (!t || !t->hasColumn(column))
        return {};
    return StoredValueFault(t->kindOf(column), value);
}

QString StoredValueFault(ColKind kind, const QVariant &value)
{
    // A null fits every kind of column; whether a field may be left empty is not decided here.
    if (!value.isValid() || value.isNull())
        return {};
    switch (kind) {
    case ColKind::Text: {
        const QString s = value.toString();
        // Every control character is a single UTF-16 unit, never half of a pair.
        for (const QChar c : s)
            if (isControl(c.unicode()))
                return u"含有控制字符"_s;
        if (StoredCharacters(s) > kTextColumnSize)
            return u"超过%1个字符"_s.arg(kTextColumnSize);
        return {};
    }
    case ColKind::Dec: {
        const QVariant n = numberOf(value);
        // Below 10^15 a double holds no digit past the fourth decimal that could round up to it.
        if (n.isValid() && !(std::fabs(n.toDouble()) < kLargestStoredNumber))
            return u"超出范围"_s;
        return {};
    }
    case ColKind::Long: {
        const QVariant n = numberOf(value);
        // 2147483647 still passes and 2147483648 does not; a double holds both exactly. The
        // negated comparison refuses NaN here too.
        if (n.isValid() && !(std::fabs(n.toDouble()) <= double(std::numeric_limits<qint32>::max())))
            return u"超出范围"_s;
        return {};
    }
    default: return {};
    }
}

QString ShownValue(const QString &value)
{
    constexpr qsizetype kShown = 30;
    QString out;
    qsizetype n = 0;
    // Going by code points keeps a surrogate pair together and counts it as one of the 30.
    for (const char32_t c : value.toUcs4()) {
        // The ellipsis appears only once a 31st character exists, so a text of exactly 30 is shown
        // whole.
        if (++n > kShown)
            return out + u"…"_s;
        if (c < 0x20)
            out += QChar(char16_t(0x2400 + c));
        else if (c == 0x7F)
            out += QChar(char16_t(0x2421));
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

QString Bracketed(const QString &value)
{
    QString v = ShownValue(value);  // a long value cut, control characters made visible
    // Quotes are doubled after the cut, so the added ones do not use up the 30 characters and no
    // doubled pair is split.
    v.replace(u'\'', u"''"_s);
    return u"['"_s + v + u"']"_s;
}

QString FieldFault(const QString &label, const QString &value, const QString &fault)
{
    QString name = label;
    name.remove(u' ');
    return name + Bracketed(value) + fault;
}

QString FaultValueText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    // The 'f' format keeps large numbers out of exponent notation: 1e15 reads 1000000000000000.
    case QMetaType::Float: return QLocale::c().toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    default: return value.toString();
    }
}

QString ColumnLabel(const QString &table, const QString &column)
{
    // By column: the few names two tables use alike mean the same in both (DWBH of units and
    // of partners is "单位编号" in both windows).
    static const QHash<QString, QString> labels{
        {u"BZ"_s, u"备注"_s},          {u"ZJM"_s, u"助记码"_s},      {u"JC"_s, u"简称"_s},
        {u"DJBH"_s, u"单据编号"_s},    {u"YY"_s, u"未分配金额转入"_s}, {u"CKBH"_s, u"仓库编号"_s},
        {u"CKMC"_s, u"仓库名称"_s},    {u"DWBH"_s, u"单位编号"_s},    {u"DWMC"_s, u"单位名称"_s},
        {u"PPBH"_s, u"品牌编号"_s},    {u"PPMC"_s, u"品牌名称"_s},    {u"BMBH"_s, u"部门编号"_s},
        {u"BMMC"_s, u"部门名称"_s},    {u"ZYBH"_s, u"职员编号"_s},    {u"ZYXM"_s, u"职员姓名"_s},
        {u"KMBH"_s, u"科目编号"_s},    {u"KMMC"_s, u"科目名称"_s},    {u"HPBH"_s, u"货品编号"_s},
        {u"HPMC"_s, u"货品名称"_s},    {u"FLBH"_s, u"分类编号"_s},    {u"FLMC"_s, u"分类名称"_s},
        {u"LXR"_s, u"联系人"_s},       {u"DH"_s, u"电话"_s},          {u"DZ"_s, u"地址"_s},
        {u"SH"_s, u"税号"_s},          {u"KHYH"_s, u"开户银行"_s},    {u"YHZH"_s, u"银行账号"_s},
        {u"GG"_s, u"规格"_s},          {u"XH"_s, u"型号"_s},          {u"CD"_s, u"产地"_s},
        {u"CBJJ"_s, u"成本计价"_s},    {u"TM"_s, u"条码"_s},          {u"DWGX"_s, u"单位关系"_s},
        {u"LSJ"_s, u"零售价"_s},       {u"ZDSJ"_s, u"最低售价"_s},    {u"YSSJ1"_s, u"预设售价1"_s},
        {u"YSSJ2"_s, u"预设售价2"_s},  {u"YSSJ3"_s, u"预设售价3"_s},  {u"XB"_s, u"性别"_s},
        {u"SJ"_s, u"手机"_s},          {u"SFZ"_s, u"身份证号"_s},     {u"XL"_s, u"学历"_s},
        {u"JG"_s, u"籍贯"_s},          {u"ZZ"_s, u"住址"_s},          {u"CZYBH"_s, u"操作员编号"_s},
        {u"CZYXM"_s, u"操作员姓名"_s}, {u"LBT"_s, u"列标题"_s},       {u"ZBT"_s, u"自定义标题"_s},
        {u"QCYSYF"_s, u"期初应收应付"_s}, {u"QCYUSYF"_s, u"期初预收预付"_s},
    };
    const TableDef *t = FindTable(table);
    // A partner's and an employee's account numbers are captioned alike in their windows
    // but for one character: "银行帐号" is the employees'.
    if (t && t->name == u"ZY"_s && column.compare(u"YHZH"_s, Qt::CaseInsensitive) == 0)
        return u"银行帐号"_s;
    // The lookup ignores the case of the column name, while a column without a caption comes back
    // spelled as it was given.
    return labels.value(column.toUpper(), column);
}

RecordResult CheckStoredValues(const QString &table, const QVariantMap &values, const QList<LabelledField> &fields)
{
    // The caller's fields go first and every value is then appended, so a column named in both is
    // met first under the caller's label. Its second turn changes nothing, since it is reached
    // only if the first found no fault. The appended ones follow the map's key order.
    QList<LabelledField> order = fields;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        order << LabelledField{it.key(), ColumnLabel(table, it.key())};
    for (const LabelledField &f : order) {
        const auto it = values.constFind(f.column);
        // A listed field that the record carries no value for is passed over, so a caller may hand
        // in its full list of fields with a partial record.
        if (it == values.cend())
            continue;
        const QString fault = StoredValueFault(table, f.column, *it);
        if (fault.isEmpty())
            continue;
        return RecordResult::refused(FieldFault(f.label.isEmpty() ? f.column : f.label, FaultValueText(*it), fault),
                                     f.column);
    }
    return RecordResult::success(0);
}

}  // namespace kalmor
