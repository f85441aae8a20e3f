/*
 * A small read-only dialog that shows a list of messages in one text box, one message per line;
 * the list goes in and comes back as strings joined and split at line breaks.
 */
#include "ui/uCW.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

TfrmCW::TfrmCW(QWidget *parent) : QDialog(parent), m_text(new QPlainTextEdit(this))
{
    setWindowTitle(u"错误"_s);
    m_text->setObjectName(u"cxMemo1"_s);
    m_text->setReadOnly(true);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton(u"退出"_s, QDialogButtonBox::AcceptRole);
    close->setObjectName(u"btnTC"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_text);
    lay->addWidget(buttons);
    resize(480, 320);
}

void TfrmCW::setLines(const QStringList &lines) { m_text->setPlainText(lines.join(QLatin1Char('\n'))); }

// Empty lines are dropped, so {"a", "", "b"} comes back as {"a", "b"}, and an empty box gives an
// empty list.
QStringList TfrmCW::lines() const { return m_text->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

}  // namespace kalmor::ui
