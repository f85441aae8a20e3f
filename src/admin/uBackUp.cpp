/*
 * Runs backup, restore and compaction of the database from one dialog, each button leading to one
 * handler. A handler first settles everything that may stop it (rights, file choice, questions),
 * then does the work under an hourglass and reports the outcome. After a backup or a failed
 * restore the dialog stays open. After a successful restore, and after compaction whatever its
 * result, it requests the end of the program and closes.
 */
#include "admin/uBackUp.h"

#include "core/db/AppPath.h"
#include "core/db/Backup.h"
#include "core/db/Restore.h"
#include "core/db/RestoreChecks.h"
#include "ui/CloseGuard.h"
#include "ui/KeyNavigation.h"
#include "ui/MdiHost.h"
#include "ui/Messages.h"
#include "ui/Termination.h"
#include "ui/WindowRegistry.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

const QString kFilter = u"bak文件(*.bak)"_s;

QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one, starting a restore or a compaction unasked.
    b->setAutoDefault(false);
    b->setMinimumHeight(48);
    return b;
}

// Both file dialogs start there: made first, as a dialog given a folder that does not exist starts
// in the working folder instead.
QString backUpFolder()
{
    const QString folder = GetAppPath() + u"BackUp"_s;
    QDir().mkpath(folder);
    return folder;
}

// What a file that is no backup of ours may lack, said before it replaces the books.
QString originWarning(BackupOrigin origin, const QString &name)
{
    switch (origin) {
    case BackupOrigin::WalCopy:
        return u"注意：文件[%1]不是本程序做的备份，而是程序运行时直接复制的数据库文件。复制时还在其日志（-wal文件）中的"
               "修改不在其中，最近保存的单据和资料可能缺失。\n\n"_s.arg(name);
    case BackupOrigin::Unmarked:
        return u"注意：文件[%1]没有本程序备份的标记（可能是旧版本做的备份，或别处复制来的数据库文件），无法确认其中的数据"
               "完整，最近保存的单据和资料可能缺失。\n\n"_s.arg(name);
    case BackupOrigin::Ours:
    case BackupOrigin::Unknown: break;
    }
    // Our own backup needs no warning, and for Unknown the caller skips the question altogether.
    return QString();
}

// Gives the text for each outcome but Restored. An Invalid file with the detail "X" gives
// "恢复错误：X。数据没有改变。"; without a detail only "恢复错误" is said, with no claim about the data.
QString restoreFailure(RestoreResult r, const QString &detail)
{
    switch (r) {
    case RestoreResult::Invalid: return detail.isEmpty() ? u"恢复错误"_s : u"恢复错误：%1。数据没有改变。"_s.arg(detail);
    case RestoreResult::InUse: return kRestoreInUse;
    case RestoreResult::StorageFailed: return kRestoreStorageFailed;
    // No full stop follows %1 here, unlike in the Invalid text, so the detail has to bring its
    // own.
    case RestoreResult::InstallFailed: return detail.isEmpty() ? u"恢复失败，请重试!"_s : u"恢复失败：%1数据没有改变。"_s.arg(detail);
    case RestoreResult::Restored: break;
    }
    return QString();
}

// The windows of the frame: compaction ends the program, so work not yet saved is asked for
// first, as at the exit.
QList<QWidget *> openWindows()
{
    QList<QWidget *> out;
    // Without an MDI area the list stays empty, and there is no window to ask.
    if (QMdiArea *area = ui::MdiArea())
        for (QMdiSubWindow *sub : area->subWindowList())
            if (sub->widget())
                out << sub->widget();
    return out;
}

}  // namespace

TfrmBackUp::TfrmBackUp(QWidget *parent)
    : QDialog(parent), btnBF(button(this, u"btnBF"_s, u"数据备份"_s)), btnHF(button(this, u"btnHF"_s, u"数据恢复"_s)),
      btnSJYS(button(this, u"btnSJYS"_s, u"数据压缩"_s)), btnTC(button(this, u"btnTC"_s, u"退出"_s))
{
    setObjectName(u"frmBackUp"_s);
    setWindowTitle(u"数据备份恢复"_s);
    auto *lay = new QHBoxLayout(this);
    for (QPushButton *b : {btnBF, btnHF, btnSJYS, btnTC})
        lay->addWidget(b);

    // Both choosers are set before the buttons are connected, since the handlers call them without
    // testing for an empty function.
    ChooseSaveFile = [](QWidget *p, const QString &proposed) {
        return QFileDialog::getSaveFileName(p, QString(), proposed, kFilter);
    };
    ChooseOpenFile = [](QWidget *p, const QString &folder) {
        return QFileDialog::getOpenFileName(p, QString(), folder, kFilter);
    };
    connect(btnBF, &QPushButton::clicked, this, &TfrmBackUp::btnBFClick);
    connect(btnHF, &QPushButton::clicked, this, &TfrmBackUp::btnHFClick);
    connect(btnSJYS, &QPushButton::clicked, this, &TfrmBackUp::btnSJYSClick);
    connect(btnTC, &QPushButton::clicked, this, &QDialog::reject);
    ui::InstallEntryKeys(this);
}

void TfrmBackUp::btnBFClick()
{
    const QString chosen = ChooseSaveFile(this, QDir(backUpFolder()).filePath(DefaultBackupName()));
    if (chosen.trimmed().isEmpty())
        return;
    bool ok = false, full = false;
    {
        // The inner block destroys the hourglass before the message box opens.
        ui::HourGlass wait;
        ok = BackupDatabaseTo(ManualBackupFile(chosen), &full);
    }
    // The flag counts only when the backup failed: it then picks the storage message instead of
    // the advice to try again.
    ui::ShowMessage(ok ? u"备份成功！"_s : full ? kBackupStorageFailed : u"备份失败，请重试！"_s, this);
}

// Replaces the whole database with a chosen backup: right, file, inspection, question, restore.
// Every return before RestoreDatabaseFrom leaves the database as it was.
void TfrmBackUp::btnHFClick()
{
    // The window's own right, asked again: a restore replaces everyone's books.
    if (!ui::MayOpenWindow(u"TfrmBackUp"_s, this))
        return;
    const QString chosen = ChooseOpenFile(this, backUpFolder());
    if (chosen.trimmed().isEmpty())
        return;
    const BackupFileInfo info = InspectBackupFile(chosen);
    // A file that is no database at all is refused by the restore without a question.
    if (info.origin != BackupOrigin::Unknown) {
        const QString name = QFileInfo(chosen).fileName();
        // The arg call binds tighter than +, so it fills in the question only and not the warning
        // before it, which already contains the name. Both values go in with one call, so a file
        // name that contains "%2" is not taken for a placeholder.
        const QString question = originWarning(info.origin, name) +
            u"确定用备份文件[%1]（%2）恢复数据吗？\n现有的全部数据将被备份中的数据替换，恢复成功后程序将关闭。"_s.arg(
                name, info.modified.toString(u"yyyy-MM-dd hh:mm"_s));
        if (!ui::AskYesNo(question, u"数据恢复"_s, this))
            return;
    }
    RestoreResult r;
    QString detail;
    {
        ui::HourGlass wait;
        r = RestoreDatabaseFrom(chosen, &detail);
    }
    // After a failure the program goes on and the dialog stays open for another try.
    if (r != RestoreResult::Restored) {
        ui::ShowMessage(restoreFailure(r, detail), this);
        return;
    }
    ui::ShowMessage(u"成功恢复数据！"_s, this);
    ui::RequestTermination();
    accept();
}

// Compacts the database. The question says beforehand that the program ends even on failure,
// because both paths below lead to RequestTermination.
void TfrmBackUp::btnSJYSClick()
{
    if (!ui::MayOpenWindow(u"TfrmBackUp"_s, this))
        return;
    // The open windows are asked only after a yes here, and a refusal by one of them stops the
    // compaction before it begins.
    if (!ui::AskYesNo(u"数据压缩结束后程序将关闭（压缩失败也一样），之后请重新启动本程序。确定压缩数据吗？"_s, u"数据压缩"_s, this) ||
        !ui::MayCloseAll(openWindows()))
        return;
    CompactResult r = CompactResult::Failed;
    {
        ui::HourGlass wait;
        r = CompactDatabase();
    }
    switch (r) {
    case CompactResult::Compacted: ui::ShowMessage(u"数据压缩成功！"_s, this); break;
    case CompactResult::InUse: ui::ShowMessage(kCompactInUse, this); break;
    case CompactResult::StorageFailed:
        ui::ShowMessage(kStorageFull + u"，数据压缩没有完成，数据没有改变。请腾出磁盘空间后再试。"_s, this);
        break;
    case CompactResult::Failed: ui::ShowMessage(u"数据压缩失败！"_s, this); break;
    }
    // The program ends whether or not the compaction succeeded.
    ui::RequestTermination();
    accept();
}

}  // namespace kalmor
