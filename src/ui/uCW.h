#pragma once
#include <QDialog>

class QPlainTextEdit;

namespace kalmor::ui {

// The error list "错误": every finding of a save-time check, one per line.
class TfrmCW : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCW(QWidget *parent = nullptr);
    void setLines(const QStringList &lines);
    QStringList lines() const;

private:
    QPlainTextEdit *m_text;
};

}  // namespace kalmor::ui
