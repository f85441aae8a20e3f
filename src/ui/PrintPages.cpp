#include "ui/PrintPages.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

namespace {

constexpr double kLayoutDpi = 96.0;
constexpr double kMmPerInch = 25.4;

double mmToUnits(double mm) { return mm / kMmPerInch * kLayoutDpi; }

// The fonts documents print in. Their glyphs are TrueType outlines, each standing for one
// character, so a PDF reader turns every printed character back into text. The CJK fonts of
// the screen (Noto CJK, OpenType/CFF) share one glyph between characters (金 and the radical ⾦)
// and draw digits after Latin letters with glyphs no character maps to: a PDF printed with
// them loses "2024" from "XS_2024…" and finds no "金额".
const QString kPrintSerif = u"AR PL UMing CN"_s;
const QString kPrintSans = u"WenQuanYi Zen Hei"_s;

QString printFamily(const QString &family)
{
    if (family.startsWith(u"Noto Serif CJK"_s, Qt::CaseInsensitive))
        return kPrintSerif;
    if (family.startsWith(u"Noto Sans"_s, Qt::CaseInsensitive) && family.contains(u"CJK"_s, Qt::CaseInsensitive))
        return kPrintSans;
    return family;
}

// A template written for the screen's CJK fonts (or for none) prints in the print fonts.
void usePrintFonts(QTextDocument *doc)
{
    QFont base = doc->defaultFont();
    base.setFamilies({kPrintSerif});
    doc->setDefaultFont(base);
    struct Range {
        int from, length;
        QStringList families;
    };
    QList<Range> ranges;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            QStringList families = f.charFormat().fontFamilies().toStringList();
            bool changed = false;
            for (QString &family : families) {
                const QString printable = printFamily(family);
                changed = changed || printable != family;
                family = printable;
            }
            if (changed)
                ranges.append({f.position(), f.length(), families});
        }
    }
    for (const Range &r : ranges) {
        QTextCursor c(doc);
        c.setPosition(r.from);
        c.setPosition(r.from + r.length, QTextCursor::KeepAnchor);
        QTextCharFormat fmt;
        fmt.setFontFamilies(r.families);
        c.mergeCharFormat(fmt);
    }
}

// The content of <meta name="…" content="…">, in either attribute order.
std::optional<QString> metaContent(const QString &html, const QString &name)
{
    const QString n = QRegularExpression::escape(name);
    const QRegularExpression a(u"<meta\\s+name\\s*=\\s*[\"']"_s + n + u"[\"']\\s+content\\s*=\\s*[\"']([^\"']*)[\"']"_s,
                               QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression b(u"<meta\\s+content\\s*=\\s*[\"']([^\"']*)[\"']\\s+name\\s*=\\s*[\"']"_s + n + u"[\"']"_s,
                               QRegularExpression::CaseInsensitiveOption);
    for (const QRegularExpression &re : {a, b}) {
        const QRegularExpressionMatch m = re.match(html);
        if (m.hasMatch()) {
            QString v = m.captured(1).trimmed();
            // The filled template escapes what a field brought into the attribute.
            v.replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s).replace(u"&quot;"_s, u"\""_s);
            v.replace(u"&apos;"_s, u"'"_s).replace(u"&amp;"_s, u"&"_s);
            return v;
        }
    }
    return std::nullopt;
}

}  // namespace

QPageLayout PageSetup::pageLayout() const
{
    // A paper wider than high is the same paper turned: printers know a size in one direction.
    const bool turned = paperMm.width() > paperMm.height();
    const QSizeF upright = turned ? paperMm.transposed() : paperMm;
    return QPageLayout(QPageSize(upright, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       turned ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

std::optional<QSizeF> PaperSize(const QString &text)
{
    const QString t = text.trimmed().toUpper();
    if (t == u"A4"_s)
        return QSizeF(210, 297);
    if (t == u"A5"_s)
        return QSizeF(148, 210);
    if (t == u"B5"_s)
        return QSizeF(176, 250);
    static const QRegularExpression wh(u"^(\\d+(?:\\.\\d+)?)\\s*[X×*]\\s*(\\d+(?:\\.\\d+)?)(?:\\s*MM)?$"_s);
    const QRegularExpressionMatch m = wh.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const QSizeF s(m.captured(1).toDouble(), m.captured(2).toDouble());
    // Anything from a label to A3 turned; a typing slip gives the default rather than a blank.
    if (s.width() < 50 || s.height() < 50 || s.width() > 500 || s.height() > 500)
        return std::nullopt;
    return s;
}

QList<PaperChoice> PaperChoices()
{
    return {{u"A4 (210×297)"_s, u"A4"_s},
            {u"A5 横向 (210×148)"_s, u"210x148"_s},
            {u"连续纸 241×280"_s, u"241x280"_s},
            {u"连续纸二等分 241×140"_s, u"241x140"_s},
            {u"连续纸三等分 241×93"_s, u"241x93"_s}};
}

PageSetup PageSetupOf(const QString &html)
{
    PageSetup s;
    if (const auto paper = metaContent(html, u"paper"_s))
        if (const auto size = PaperSize(*paper))
            s.paperMm = *size;
    if (const auto margins = metaContent(html, u"margins"_s)) {
        const QStringList parts = margins->split(QRegularExpression(u"[\\s,]+"_s), Qt::SkipEmptyParts);
        QList<double> mm;
        for (const QString &p : parts) {
            bool ok = false;
            const double v = p.toDouble(&ok);
            if (ok && v >= 0 && v <= 50)
                mm.append(v);
        }
        if (mm.size() == 4)
            s.marginsMm = QMarginsF(mm[3], mm[0], mm[1], mm[2]);
    }
    if (const auto footer = metaContent(html, u"footer"_s))
        s.footer = *footer;
    return s;
}

PrintLayout::PrintLayout(const QString &html, const PageSetup &setup)
    : m_setup(setup), m_metrics(1, 1, QImage::Format_RGB32), m_doc(std::make_unique<QTextDocument>())
{
    const int dpm = qRound(kLayoutDpi / kMmPerInch * 1000);
    m_metrics.setDotsPerMeterX(dpm);
    m_metrics.setDotsPerMeterY(dpm);
    m_doc->documentLayout()->setPaintDevice(&m_metrics);
    m_doc->setDocumentMargin(0);
    m_doc->setHtml(html);
    usePrintFonts(m_doc.get());
    const QMarginsF &m = m_setup.marginsMm;
    m_body = QSizeF(mmToUnits(m_setup.paperMm.width() - m.left() - m.right()),
                    mmToUnits(m_setup.paperMm.height() - m.top() - m.bottom()));
    m_doc->setPageSize(m_body);
}

PrintLayout::~PrintLayout() = default;

int PrintLayout::pageCount() const { return m_doc->pageCount(); }

QString PrintLayout::plainText() const { return m_doc->toPlainText(); }

bool PrintLayout::paint(QPagedPaintDevice *device) const
{
    if (auto *printer = dynamic_cast<QPrinter *>(device))
        printer->setFullPage(true);  // the origin is the paper's corner; the margins are ours
    device->setPageLayout(m_setup.pageLayout());
    QPainter p;
    if (!p.begin(device))
        return false;
    const double scale = device->logicalDpiX() / kLayoutDpi;
    const QMarginsF &m = m_setup.marginsMm;
    const int pages = pageCount();
    // In layout units like the document's own text (8 pt at 96 dpi), then scaled with it.
    QFont footerFont(kPrintSans);
    footerFont.setPixelSize(11);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            device->newPage();
        p.save();
        p.scale(scale, scale);
        p.translate(mmToUnits(m.left()), mmToUnits(m.top()));
        const QRectF view(0, i * m_body.height(), m_body.width(), m_body.height());
        p.save();
        p.setClipRect(QRectF(QPointF(0, 0), m_body));
        p.translate(0, -view.top());
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = view;
        ctx.palette.setColor(QPalette::Text, Qt::black);
        m_doc->documentLayout()->draw(&p, ctx);
        p.restore();
        if (!m_setup.footer.isEmpty()) {
            QString text = m_setup.footer;
            text.replace(u"{page}"_s, QString::number(i + 1)).replace(u"{pages}"_s, QString::number(pages));
            p.setFont(footerFont);
            p.setPen(QColor(0x55, 0x55, 0x55));
            const QRectF band(0, m_body.height(), m_body.width(), mmToUnits(m.bottom()));
            p.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter, text);
        }
        p.restore();
    }
    return p.end();
}

}  // namespace kalmor::ui
