#pragma once
#include <QByteArrayView>
#include <QString>

namespace kalmor {

// A pull scanner for the large XML parts of a spreadsheet package (the sheet, the shared
// strings): elements, attributes and text, the predefined entities and character references.
// A sheet of ten thousand rows is some fifteen megabytes of XML; QXmlStreamReader spends a
// second and more on it, this scanner a small part of that. It checks little: it is for reading
// what spreadsheet programs write, not for validating. A DOCTYPE is skipped, never expanded
// (HasDoctype tells the readers to refuse such a part outright). Every step is linear in the
// input, whatever the input: a file made to be slow is as quick as any other of its size.
//
//   XmlScanner x(bytes);
//   while (x.next() != XmlScanner::End)
//       if (x.isStart() && x.name() == "c") { auto ref = x.attribute("r"); ... x.readElementText(); }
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

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
    Token m_token = End;
    QByteArrayView m_name;
    QByteArrayView m_attributes;
    QByteArrayView m_text;
    QByteArrayView m_cdata;  // the Text token is a CDATA section (no entities in it)
    bool m_pendingEnd = false;  // <c/>: its EndElement comes next
};

}  // namespace kalmor
