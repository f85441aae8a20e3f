#pragma once
#include "ui/MasterTable.h"

#include <QVariant>

class QWidget;

namespace kalmor::ui {

// The editor widget of a dialog field (see MasterField for the kinds and object names).
QWidget *CreateFieldEditor(const MasterField &field, QWidget *parent);
// The value an editor holds: text (null when blank), lookup id (null when none), date (null
// when empty), check box 1/0.
QVariant EditorValue(const QWidget *editor);
void SetEditorValue(QWidget *editor, const QVariant &value);

// A box whose text is stored in `table`'s `column` (a line box, or a drop-down list that takes
// free text) takes no more characters than the column holds (TextColumnLength, counted as
// LimitCharacters counts): nothing is typed or pasted that the store would refuse, and nothing
// shown in it is cut. Editors of other columns, and lookup boxes, which store an id, are left as
// they are. The dialogs' frame does it for every field; other windows for their own boxes.
void LimitToColumn(QWidget *editor, const QString &table, const QString &column);

}  // namespace kalmor::ui
