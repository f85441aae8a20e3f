#include "core/exchange/XmlScanner.h"

#include "core/db/Utf8.h"

#include <cstring>

namespace kalmor {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// "&" up to and with ";" of the longest reference read: "&#x0010FFFF;" with a few leading zeros.
constexpr qsizetype kLongestReference = 16;

QByteArrayView localName(QByteArrayView qualified)
{
    for (qsizetype i = qualified.size() - 1; i >= 0; --i)
        if (qualified[i] == ':')
            return qualified.sliced(i + 1);
    return qualified;
}

// Where `what` starts at or after `from`; the data's end when it does not occur.
qsizetype find(QByteArrayView data, QByteArrayView what, qsizetype from)
{
    const qsizetype i = data.indexOf(what, from);
    return i < 0 ? data.size() : i;
}

// Names are short: a plain byte comparison, without the ordering a view's operator works out.
bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

// Outside the root element only blanks may stand (and the byte order mark at the very start).
bool blankOutsideRoot(QByteArrayView text, qsizetype at)
{
    if (at == 0 && text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    for (const char c : text)
        if (!isSpace(c))
            return false;
    return true;
}

}  // namespace

XmlScanner::Token XmlScanner::fail()
{
    m_broken = true;
    m_pendingEnd = false;
    m_pos = m_data.size();
    m_open.clear();
    return m_token = End;
}

XmlScanner::Token XmlScanner::next()
{
    if (m_broken)
        return m_token = End;
    if (m_pendingEnd) {  // the end of <x/>, whose name is still m_name
        m_pendingEnd = false;
        return m_token = EndElement;
    }
    const qsizetype n = m_data.size();
    const char *d = m_data.data();
    while (m_pos < n) {
        if (d[m_pos] != '<') {
            const void *lt = std::memchr(d + m_pos, '<', size_t(n - m_pos));
            const qsizetype end = lt ? static_cast<const char *>(lt) - d : n;
            m_text = m_data.sliced(m_pos, end - m_pos);
            m_cdata = {};
            if (m_open.isEmpty() && !blankOutsideRoot(m_text, m_pos))
                return fail();
            m_pos = end;
            return m_token = Text;
        }
        const QByteArrayView rest = m_data.sliced(m_pos);
        const char second = m_pos + 1 < n ? d[m_pos + 1] : '\0';
        if (second == '?') {
            const qsizetype end = find(m_data, "?>", m_pos);
            if (end == n)
                return fail();
            m_pos = end + 2;
        } else if (second == '!' && rest.startsWith("<!--")) {
            const qsizetype end = find(m_data, "-->", m_pos);
            if (end == n)
                return fail();
            m_pos = end + 3;
        } else if (second == '!' && rest.startsWith("<![CDATA[")) {
            const qsizetype end = find(m_data, "]]>", m_pos);
            if (end == n || m_open.isEmpty())
                return fail();
            // Kept as an entity-free text: "&" in it stands for itself.
            m_cdata = m_data.sliced(m_pos + 9, qMax<qsizetype>(0, end - m_pos - 9));
            m_pos = end + 3;
            m_text = {};
            return m_token = Text;
        } else if (second == '!') {  // DOCTYPE, with or without an internal subset
            const qsizetype close = find(m_data, ">", m_pos);
            const qsizetype bracket = m_data.sliced(m_pos, close - m_pos).indexOf('[');
            const qsizetype end = bracket >= 0 ? find(m_data, "]>", m_pos + bracket) : close;
            if (end == n || m_rootSeen)
                return fail();
            m_pos = end + (bracket >= 0 ? 2 : 1);
        } else if (second == '/') {
            const qsizetype close = find(m_data, ">", m_pos);
            if (close == n)
                return fail();
            QByteArrayView qualified = m_data.sliced(m_pos + 2, close - m_pos - 2);
            if (!qualified.isEmpty() && isSpace(qualified.back()))  // "</row >"
                qualified = qualified.trimmed();
            if (m_open.isEmpty() || !sameName(m_open.last(), qualified))
                return fail();
            m_open.removeLast();
            m_name = localName(qualified);
            m_pos = close + 1;
            return m_token = EndElement;
        } else {
            qsizetype i = m_pos + 1;
            while (i < n && !isSpace(d[i]) && d[i] != '/' && d[i] != '>')
                ++i;
            const QByteArrayView qualified = m_data.sliced(m_pos + 1, i - m_pos - 1);
            const qsizetype attrs = i;
            char quote = 0;
            while (i < n && (quote || d[i] != '>')) {
                if (quote && d[i] == quote)
                    quote = 0;
                else if (!quote && (d[i] == '"' || d[i] == '\''))
                    quote = d[i];
                ++i;
            }
            if (i == n || qualified.isEmpty() || (m_open.isEmpty() && m_rootSeen))
                return fail();
            m_rootSeen = true;
            m_name = localName(qualified);
            m_pendingEnd = d[i - 1] == '/' && i - 1 >= attrs;
            if (!m_pendingEnd) {
                if (m_open.size() >= kMaxDepth)
                    return fail();
                m_open.append(qualified);
            }
            m_attributes = m_data.sliced(attrs, i - attrs - (m_pendingEnd ? 1 : 0));
            m_pos = i + 1;
            m_cdata = {};
            return m_token = Start;
        }
    }
    // The bytes are over: a whole document has had its root, and closed it.
    if (!m_rootSeen || !m_open.isEmpty())
        return fail();
    return m_token = End;
}

QByteArrayView XmlScanner::attribute(QByteArrayView wanted) const
{
    const QByteArrayView a = m_attributes;
    qsizetype i = 0;
    while (i < a.size()) {
        while (i < a.size() && isSpace(a[i]))
            ++i;
        const qsizetype nameStart = i;
        while (i < a.size() && a[i] != '=' && !isSpace(a[i]))
            ++i;
        const QByteArrayView name = a.sliced(nameStart, i - nameStart);
        while (i < a.size() && (isSpace(a[i]) || a[i] == '='))
            ++i;
        if (i >= a.size() || (a[i] != '"' && a[i] != '\''))
            return {};
        const char quote = a[i++];
        const qsizetype valueStart = i;
        while (i < a.size() && a[i] != quote)
            ++i;
        if (!name.isEmpty() && localName(name) == wanted)
            return a.sliced(valueStart, i - valueStart);
        ++i;
    }
    return {};
}

QString XmlScanner::text() const { return m_cdata.data() ? QString::fromUtf8(m_cdata) : Decode(m_text); }

QString XmlScanner::readElementText()
{
    QString out;
    int depth = 1;
    while (depth > 0 && next() != End) {
        if (m_token == Text)
            out += text();  // appended in place: a text of a million pieces costs what one would
        else if (m_token == Start)
            ++depth;
        else if (m_token == EndElement)
            --depth;
    }
    return out;
}

void XmlScanner::skipElement()
{
    int depth = 1;
    while (depth > 0 && next() != End) {
        if (m_token == Start)
            ++depth;
        else if (m_token == EndElement)
            --depth;
    }
}

QString XmlScanner::Decode(QByteArrayView raw)
{
    if (!raw.contains('&') && !raw.contains('\r'))
        return QString::fromUtf8(raw);
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r') {  // line ends read as LF, as every XML reader gives them
            out += '\n';
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
            continue;
        }
        if (c != '&') {
            out += c;
            continue;
        }
        // A reference is short ("&#x10FFFF;" is the longest we know): the ";" is looked for
        // nearby only, so a long run of bare "&" costs no more than any other text.
        const qsizetype semi = raw.sliced(i, qMin<qsizetype>(kLongestReference, raw.size() - i)).indexOf(';');
        const QByteArrayView ref = semi < 0 ? QByteArrayView() : raw.sliced(i + 1, semi - 1);
        if (ref == "lt")
            out += '<';
        else if (ref == "gt")
            out += '>';
        else if (ref == "amp")
            out += '&';
        else if (ref == "quot")
            out += '"';
        else if (ref == "apos")
            out += '\'';
        else if (ref.size() > 1 && ref[0] == '#') {
            bool ok = false;
            const uint cp = ref[1] == 'x' || ref[1] == 'X' ? ref.sliced(2).toByteArray().toUInt(&ok, 16)
                                                           : ref.sliced(1).toByteArray().toUInt(&ok, 10);
            AppendUtf8(out, ok ? char32_t(cp) : char32_t(0xFFFD));
        } else {  // not a reference: the "&" stands for itself
            out += '&';
            continue;
        }
        i += semi;
    }
    return QString::fromUtf8(out);
}

bool XmlScanner::HasDoctype(QByteArrayView xml)
{
    // The prolog: the declaration, comments, processing instructions and blanks.
    qsizetype i = 0;
    const qsizetype n = xml.size();
    while (i < n) {
        if (isSpace(xml[i]) || (i == 0 && xml.startsWith("\xEF\xBB\xBF"))) {
            i += isSpace(xml[i]) ? 1 : 3;
        } else if (xml.sliced(i).startsWith("<?")) {
            i = find(xml, "?>", i) + 2;
        } else if (xml.sliced(i).startsWith("<!--")) {
            i = find(xml, "-->", i) + 3;
        } else {
            return xml.sliced(i).startsWith("<!DOCTYPE");
        }
    }
    return false;
}

}  // namespace kalmor
