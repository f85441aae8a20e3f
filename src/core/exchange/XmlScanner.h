#pragma once
#include <QByteArrayView>
#include <QString>
#include <QVarLengthArray>

namespace kalmor {

// A pull scanner for the large XML parts of a spreadsheet package (the sheet, the shared
// strings): elements, attributes and text, the predefined entities and character references.
// A sheet of ten thousand rows is some fifteen megabytes of XML; QXmlStreamReader spends a
// second and more on it, this scanner a small part of that. It checks little: it is for reading
// what spreadsheet programs write, not for validating. A DOCTYPE is skipped, never expanded
// (HasDoctype tells the readers to refuse such a part outright). Every step is linear in the
// input, whatever the input: a file made to be slow is as quick as any other of its size.
//
// What it does check is the shape: one root element, every tag closed by its own end tag, no
// tag, comment or section left open where the bytes stop. A part cut short (a sheet that ends
// after some row, or inside one) reads as far as it goes and then says broken(), so the reader
// refuses the file instead of taking the rows before the cut for the whole sheet.
//
//   XmlScanner x(bytes);
//   while (x.next() != XmlScanner::End)
//       if (x.isStart() && x.name() == "c") { auto ref = x.attribute("r"); ... x.readElementText(); }
//   if (x.broken()) ... the part is damaged ...
class XmlScanner {
public:
    enum Token { Start, EndElement, Text, End };

    explicit XmlScanner(QByteArrayView xml) : m_data(xml) {}

    Token next();
    Token token() const { return m_token; }
    bool isStart() const { return m_token == Start; }
    bool isEndElement() const { return m_token == EndElement; }

    // The local name (without prefix) of the element a Start or EndElement token is about.
    QByteArrayView name() const { return m_name; }
    // The raw value of an attribute of the current start element, by its local name; empty
    // when it has none. Values of the names and numbers we read need no decoding.
    QByteArrayView attribute(QByteArrayView localName) const;
    // The decoded text of a Text token.
    QString text() const;
    // On a Start token: the text inside the element up to its end, which it consumes.
    QString readElementText();
    // On a Start token: moves past the element's end.
    void skipElement();

    // Raw XML text with its entities and character references resolved (and CR LF as LF).
    static QString Decode(QByteArrayView raw);

    // Whether the document declares a document type (<!DOCTYPE ...> before its first element).
    static bool HasDoctype(QByteArrayView xml);

    // True once the scan met a fault of shape: a tag, comment or section without its end, an end
    // tag that closes another element than the open one, anything but blanks outside the root,
    // a second root, elements nested deeper than any spreadsheet nests them, or the end of the
    // bytes with an element still open (or none at all). The scan stops there: next() gives End.
    bool broken() const { return m_broken; }

    // Nesting a part may have; sheets and shared strings need a handful of levels.
    static constexpr int kMaxDepth = 256;

private:
    Token fail();


    QByteArrayView m_data;
    qsizetype m_pos = 0;
    Token m_token = End;
    QByteArrayView m_name;
    QByteArrayView m_attributes;
    QByteArrayView m_text;
    QByteArrayView m_cdata;  // the Text token is a CDATA section (no entities in it)
    bool m_pendingEnd = false;  // <c/>: its EndElement comes next
    QVarLengthArray<QByteArrayView, 16> m_open;  // the qualified names of the open elements
    bool m_rootSeen = false;
    bool m_broken = false;
};

}  // namespace kalmor
