/*
 * Column builders that start from TextColumn's basic settings and add what their kind needs. The
 * result is a plain struct the caller can still adjust; only StoredTextColumn makes it editable.
 */
#include "ui/GridColumn.h"

#include "core/db/Schema.h"

namespace kalmor::ui {

GridColumn TextColumn(const QString &field, const QString &caption, int width, bool visible)
{
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.visible = visible;
    return c;
}

GridColumn NumberColumn(const QString &field, const QString &caption, const QString &format, int width, FooterKind footer)
{
    GridColumn c = TextColumn(field, caption, width);
    c.format = format;
    c.numeric = true;
    c.footer = footer;
    return c;
}

GridColumn LookupColumn(const QString &field, const QString &caption, std::shared_ptr<LookupSource> source,
                        const QString &displayField, int width)
{
    GridColumn c = TextColumn(field, caption, width);
    // Columns built from the same source share it, since only the pointer is handed on.
    c.lookup = std::move(source);
    c.lookupDisplay = displayField;
    return c;
}

GridColumn CheckColumn(const QString &field, const QString &caption, int width)
{
    GridColumn c = TextColumn(field, caption, width);
    c.checkBox = true;
    return c;
}

GridColumn StoredTextColumn(const QString &table, const QString &field, const QString &caption, int width)
{
    GridColumn c = TextColumn(field, caption, width);
    c.editable = true;
    // The limit is looked up once, while the column is built; a length of 0 would mean no limit.
    c.maxLength = TextColumnLength(table, field);
    return c;
}

}  // namespace kalmor::ui
