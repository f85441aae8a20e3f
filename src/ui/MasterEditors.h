#pragma once
#include "ui/MasterTable.h"

#include <QDateEdit>
#include <QVariant>

class QWidget;

namespace kalmor::ui {

// A date box that may be left empty: the empty value shows blank and reads as a null date.
// Delete or Backspace on a whole selection empties it.
class NullableDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit NullableDateEdit(QWidget *parent = nullptr);
    QVariant value() const;
    void setValue(const QVariant &date);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// The editor widget of a dialog field (see MasterField for the kinds and object names).
QWidget *CreateFieldEditor(const MasterField &field, QWidget *parent);
// The value an editor holds: text (null when blank), lookup id (null when none), date (null
// when empty), check box 1/0.
QVariant EditorValue(const QWidget *editor);
void SetEditorValue(QWidget *editor, const QVariant &value);

}  // namespace kalmor::ui
