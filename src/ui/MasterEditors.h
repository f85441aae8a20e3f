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

}  // namespace kalmor::ui
