#include "ui/Messages.h"

#include "core/db/Database.h"
#include "core/db/MessageHook.h"
#include "core/db/RecordResult.h"
#include "ui/uCW.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

namespace {

class BoxService : public MessageService {
public:
    MsgResult show(QWidget *parent, const QString &text, const QString &caption, MsgIcon icon,
                   MsgButtons buttons, MsgDefault dflt) override
    {
        const std::unique_ptr<QMessageBox> box = MakeMessageBox(parent, text, caption, icon, buttons, dflt);
        QApplication::setOverrideCursor(Qt::ArrowCursor);  // a question is never answered under an hourglass
        const int r = box->exec();
        QApplication::restoreOverrideCursor();
        switch (r) {
        case QMessageBox::Yes: return MsgResult::Yes;
        case QMessageBox::No: return MsgResult::No;
        case QMessageBox::Ok: return MsgResult::Ok;
        default: return MsgResult::Cancel;
        }
    }

    void showErrorList(QWidget *parent, const QStringList &lines) override
    {
        TfrmCW dlg(parent ? parent : QApplication::activeWindow());
        dlg.setLines(lines);
        dlg.exec();
    }
};

BoxService &boxService()
{
    static BoxService s;
    return s;
}

MessageService *g_service = nullptr;

}  // namespace

int TitleBarWidth(const QString &caption)
{
    // The window system adds the program's name to a caption that does not end with it.
    const QString name = QGuiApplication::applicationDisplayName();
    const QString title = name.isEmpty() || caption.endsWith(name) ? caption : caption + u" \u2014 "_s + name;
    // Title bars mostly write in bold; the icon and the close button take their room too.
    QFont f = QApplication::font("QMdiSubWindowTitleBar");
    f.setBold(true);
    constexpr int kTitleBarRoom = 140;
    return QFontMetrics(f).horizontalAdvance(title) + kTitleBarRoom;
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget *parent, const QString &text, const QString &caption,
                                            MsgIcon icon, MsgButtons buttons, MsgDefault dflt)
{
    auto box = std::make_unique<QMessageBox>(parent ? parent : QApplication::activeWindow());
    box->setWindowTitle(caption);
    box->setText(text);
    switch (icon) {
    case MsgIcon::None: box->setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box->setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box->setIcon(QMessageBox::Warning); break;
    case MsgIcon::Critical: box->setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box->setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case MsgButtons::Ok: box->setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::OkCancel: box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MsgButtons::YesNo: box->setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MsgButtons::YesNoCancel:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // The box opens with the keyboard on its default button: Enter presses that one.
    if (dflt == MsgDefault::Refuse) {
        QAbstractButton *refuse = box->button(QMessageBox::Cancel);
        if (!refuse)
            refuse = box->button(QMessageBox::No);
        if (auto *b = qobject_cast<QPushButton *>(refuse))
            box->setDefaultButton(b);
    } else if (auto *first = box->button(buttons == MsgButtons::Ok || buttons == MsgButtons::OkCancel ? QMessageBox::Ok
                                                                                                      : QMessageBox::Yes)) {
        box->setDefaultButton(qobject_cast<QPushButton *>(first));
    }
    // The box takes the width of its layout when shown: a spacer as wide as the title bar needs
    // keeps it from being narrower (added last, since setting the icon lays the box out anew).
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(TitleBarWidth(caption), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

MessageService &Messages() { return g_service ? *g_service : boxService(); }

MessageService *SetMessageService(MessageService *service)
{
    MessageService *prev = g_service;
    g_service = service;
    return prev;
}

QString AppTitle() { return u"Kalmor进销存管理软件"_s; }

void ShowMessage(const QString &text, QWidget *parent)
{
    // A save the database could not write is not the input's fault: the generic refusal that
    // follows it says the disk is full instead, or nothing when that was said already.
    if (text == kDuplicateOrInvalid && CurrentStorageFailure() != StorageFailure::None) {
        const bool shown = CurrentStorageFailure() == StorageFailure::Shown;
        SetStorageFailure(StorageFailure::None);
        if (!shown)
            Messages().show(parent, kStorageFailed, AppTitle(), MsgIcon::None, MsgButtons::Ok);
        return;
    }
    Messages().show(parent, text, AppTitle(), MsgIcon::None, MsgButtons::Ok);
}

void ShowInfo(const QString &text, QWidget *parent)
{
    Messages().show(parent, text, u"提示信息"_s, MsgIcon::Information, MsgButtons::Ok);
}

bool AskYesNo(const QString &text, const QString &caption, QWidget *parent)
{
    return Messages().show(parent, text, caption, MsgIcon::Question, MsgButtons::YesNo) == MsgResult::Yes;
}

bool AskOkCancel(const QString &text, const QString &caption, QWidget *parent)
{
    return Messages().show(parent, text, caption, MsgIcon::Question, MsgButtons::OkCancel) == MsgResult::Ok;
}

bool ConfirmDestructive(const QString &text, const QString &caption, QWidget *parent, MsgButtons buttons)
{
    const MsgResult r = Messages().show(parent, text, caption, MsgIcon::Question, buttons, MsgDefault::Refuse);
    return r == MsgResult::Ok || r == MsgResult::Yes;
}

MsgResult AskYesNoCancel(const QString &text, const QString &caption, QWidget *parent)
{
    return Messages().show(parent, text, caption, MsgIcon::Question, MsgButtons::YesNoCancel);
}

void ShowErrorList(const QStringList &lines, QWidget *parent) { Messages().showErrorList(parent, lines); }

HourGlass::HourGlass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
HourGlass::~HourGlass() { QApplication::restoreOverrideCursor(); }

void InstallCoreMessages()
{
    SetCoreMessageHandler([](const QString &text) { ShowMessage(text); });
}

MessageRecorder::MessageRecorder()
{
    m_previous = SetMessageService(this);
    InstallCoreMessages();  // failed statements reach the recorder too
}
MessageRecorder::~MessageRecorder() { SetMessageService(m_previous); }

MsgResult MessageRecorder::show(QWidget *, const QString &text, const QString &caption, MsgIcon icon,
                                MsgButtons buttons, MsgDefault dflt)
{
    records.append({text, caption, icon, buttons, dflt});
    if (buttons == MsgButtons::Ok)
        return MsgResult::Ok;
    if (!answers.isEmpty())
        return answers.takeFirst();
    if (answerAsEnter) {
        if (dflt == MsgDefault::Refuse)
            return buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Cancel;
        return buttons == MsgButtons::OkCancel ? MsgResult::Ok : MsgResult::Yes;
    }
    MsgResult a = defaultAnswer;
    // A Yes answer to an OK/Cancel question is an OK, and the other way round.
    if (buttons == MsgButtons::OkCancel && a == MsgResult::Yes)
        a = MsgResult::Ok;
    if ((buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel) && a == MsgResult::Ok)
        a = MsgResult::Yes;
    return a;
}

void MessageRecorder::showErrorList(QWidget *, const QStringList &lines) { errorLists.append(lines); }

QStringList MessageRecorder::texts() const
{
    QStringList t;
    for (const Record &r : records)
        t << r.text;
    return t;
}

}  // namespace kalmor::ui
