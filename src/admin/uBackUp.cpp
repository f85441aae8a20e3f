#include "admin/uBackUp.h"

#include "core/AppPath.h"
#include "core/Backup.h"
#include "core/Restore.h"
#include "ui/KeyNavigation.h"
#include "ui/Messages.h"
#include "ui/Termination.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

const QString kFilter = u"bak文件(*.bak)"_s;

QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setMinimumHeight(48);
    return b;
}

QString backUpFolder() { return GetAppPath() + u"BackUp"_s; }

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
    bool ok = false;
    {
        ui::HourGlass wait;
        ok = BackupDatabaseTo(ManualBackupFile(chosen));
    }
    ui::ShowMessage(ok ? u"备份成功！"_s : u"备份失败，请重试！"_s, this);
}

void TfrmBackUp::btnHFClick()
{
    const QString chosen = ChooseOpenFile(this, backUpFolder());
    if (chosen.trimmed().isEmpty())
        return;
    RestoreResult r;
    {
        ui::HourGlass wait;
        r = RestoreDatabaseFrom(chosen);
    }
    switch (r) {
    case RestoreResult::Invalid: ui::ShowMessage(u"恢复错误"_s, this); return;
    case RestoreResult::InUse: ui::ShowMessage(kRestoreInUse, this); return;
    case RestoreResult::InstallFailed: ui::ShowMessage(u"恢复失败，请重试!"_s, this); return;
    case RestoreResult::Restored: break;
    }
    ui::ShowMessage(u"成功恢复数据！"_s, this);
    ui::RequestTermination();
    accept();
}

void TfrmBackUp::btnSJYSClick()
{
    bool ok = false;
    {
        ui::HourGlass wait;
        ok = CompactDatabase();
    }
    ui::ShowMessage(ok ? u"数据压缩成功！"_s : u"数据压缩失败！"_s, this);
    // The program ends whether or not the compaction succeeded.
    ui::RequestTermination();
    accept();
}

}  // namespace kalmor
