#pragma once
// Fills a print template (Mustache tags in HTML) with a document's datasets, named and aliased
// as its PrintKind says; values are written as the grids write them and HTML-escaped.
#include "core/books/DocPrintRows.h"
#include "ui/PrintKind.h"

#include <QString>

namespace kalmor::ui {

struct RenderedTemplate {
    QString html;
    QString error;  // the template's fault ("unclosed section" ...); html is empty then
    bool ok() const { return error.isEmpty(); }
};

RenderedTemplate RenderPrintTemplate(const PrintKind &kind, const DocPrintRows &rows, const QString &templateText);

// A field value as a template sees it.
QString FormatPrintValue(const QVariant &value, PrintFormat format);

}  // namespace kalmor::ui
