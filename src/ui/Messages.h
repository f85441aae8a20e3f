#pragma once
#include <QCursor>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QMessageBox;
class QWidget;

namespace kalmor::ui {

enum class MsgIcon { None, Information, Warning, Critical, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgResult { Ok, Cancel, Yes, No };
// The button Enter presses: the first (OK, Yes), or, for a question whose OK destroys or cannot
// be taken back (删除, 数据恢复, 系统重建), the one that changes nothing (取消, 否).
enum class MsgDefault { Affirm, Refuse };

// Every message box, question and error list of the program goes through the one service, so
// the texts stay the system's own and tests can answer questions without a modal loop.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual MsgResult show(QWidget *parent, const QString &text, const QString &caption, MsgIcon icon,
                           MsgButtons buttons, MsgDefault dflt = MsgDefault::Affirm) = 0;
    // The error-list window "错误": one finding per line.
    virtual void showErrorList(QWidget *parent, const QStringList &lines) = 0;
};

// The box the real service shows: wide enough for its whole caption on the title bar, as the
// window system writes it (with the program's name after a caption that is not the name
// itself), and room for the title bar's buttons; a short text ("货品[fb]不存在") would otherwise
// leave the title cut to "Kalm…软件".
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget *parent, const QString &text, const QString &caption,
                                            MsgIcon icon, MsgButtons buttons,
                                            MsgDefault dflt = MsgDefault::Affirm);
// The width a box needs for that caption on its title bar.
int TitleBarWidth(const QString &caption);

MessageService &Messages();
// Installs another service (tests); nullptr restores the real one. Returns the previous one.
MessageService *SetMessageService(MessageService *service);

// Application title, also the caption of plain message boxes.
QString AppTitle();

// A plain box with the application title as caption, as ShowMessage did.
void ShowMessage(const QString &text, QWidget *parent = nullptr);
// Box with caption "提示信息" and the information icon.
void ShowInfo(const QString &text, QWidget *parent = nullptr);
// Yes/No question; true for Yes.
bool AskYesNo(const QString &text, const QString &caption, QWidget *parent = nullptr);
// OK/Cancel question; true for OK.
bool AskOkCancel(const QString &text, const QString &caption, QWidget *parent = nullptr);
// A question before something that destroys or cannot be taken back (deleting a document, a
// record or a line; restoring, compacting or emptying the database): Enter answers 取消 (or
// 否), so only a deliberate choice of 确定 (是) goes on. True for OK (Yes).
bool ConfirmDestructive(const QString &text, const QString &caption, QWidget *parent = nullptr,
                        MsgButtons buttons = MsgButtons::OkCancel);
// Yes/No/Cancel question (save before closing?).
MsgResult AskYesNoCancel(const QString &text, const QString &caption, QWidget *parent = nullptr);
void ShowErrorList(const QStringList &lines, QWidget *parent = nullptr);

// The hourglass cursor for as long as the guard lives, whatever way the handler leaves.
class HourGlass {
public:
    HourGlass();
    ~HourGlass();
    HourGlass(const HourGlass &) = delete;
    HourGlass &operator=(const HourGlass &) = delete;
};

// Routes the messages of core (failed statements) through this service.
void InstallCoreMessages();

// For tests: records every message and answers questions from a queue (default answer when empty).
class MessageRecorder : public MessageService {
public:
    struct Record {
        QString text;
        QString caption;
        MsgIcon icon;
        MsgButtons buttons;
        MsgDefault dflt;
    };
    MessageRecorder();
    ~MessageRecorder() override;

    MsgResult show(QWidget *parent, const QString &text, const QString &caption, MsgIcon icon,
                   MsgButtons buttons, MsgDefault dflt = MsgDefault::Affirm) override;
    void showErrorList(QWidget *parent, const QStringList &lines) override;

    QList<Record> records;
    QList<QStringList> errorLists;
    QList<MsgResult> answers;  // taken from the front for each question
    MsgResult defaultAnswer = MsgResult::Yes;
    // Questions the queue does not answer are answered as Enter would: by the box's default
    // button (the walk of a window by keys alone).
    bool answerAsEnter = false;

    QStringList texts() const;
    QString last() const { return records.isEmpty() ? QString() : records.last().text; }
    void clear()
    {
        records.clear();
        errorLists.clear();
    }

private:
    MessageService *m_previous = nullptr;
};

}  // namespace kalmor::ui
