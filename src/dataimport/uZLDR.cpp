/*
 * Lays out five buttons in a row, four leading to an exchange window and the last closing the
 * dialog. Each of the four click slots only picks a window class with its entity and passes them
 * to run, which asks for the right, creates the window and shows it modally. The launcher stays
 * open underneath.
 */
#include "dataimport/uZLDR.h"

#include "dataimport/uGYSDR.h"
#include "dataimport/uHPDR.h"
#include "dataimport/uKHDR.h"
#include "dataimport/uZYDR.h"
#include "ui/KeyNavigation.h"
#include "ui/Modal.h"
#include "ui/MoveButtons.h"
#include "ui/WindowRegistry.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <memory>

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmZLDR *frmZLDR = nullptr;

TfrmZLDR::TfrmZLDR(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmZLDR"_s);
    setWindowTitle(u"基本资料导入"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ui::TrackReference(this, frmZLDR);
    btnHP = ui::DialogButton(this, u"btnHP"_s, u"货品"_s);
    btnKH = ui::DialogButton(this, u"btnKH"_s, u"客户"_s);
    btnGYS = ui::DialogButton(this, u"btnGYS"_s, u"供应商"_s);
    btnZY = ui::DialogButton(this, u"btnZY"_s, u"职员"_s);
    btnGB = ui::DialogButton(this, u"btnGB"_s, u"关闭"_s);
    auto *lay = new QHBoxLayout(this);
    lay->setSpacing(12);
    lay->setContentsMargins(20, 20, 20, 20);
    for (QPushButton *b : {btnHP, btnKH, btnGYS, btnZY, btnGB}) {
        b->setMinimumSize(96, 56);
        lay->addWidget(b);
    }
    connect(btnHP, &QPushButton::clicked, this, &TfrmZLDR::btnHPClick);
    connect(btnKH, &QPushButton::clicked, this, &TfrmZLDR::btnKHClick);
    connect(btnGYS, &QPushButton::clicked, this, &TfrmZLDR::btnGYSClick);
    connect(btnZY, &QPushButton::clicked, this, &TfrmZLDR::btnZYClick);
    connect(btnGB, &QPushButton::clicked, this, &QDialog::reject);
    ui::InstallEntryKeys(this);
}

// W and entity have to match: entity decides only which right is asked for, while the constructor
// of W decides what is exchanged.
template <class W>
void TfrmZLDR::run(ExchangeEntity entity)
{
    // The window shows every record of its entity, as the entity's own list does: it needs
    // that list's use right.
    if (!ui::MayUse(ExchangeSheetOf(entity).tag, this))
        return;
    // A new window every time, freed when it closes: nothing of an earlier one survives.
    std::unique_ptr<W> w(new W(this));
    // Both w and the parent own the window. As w deletes it first, Qt takes it off the parent's
    // child list and it is not deleted twice.
    ui::ExecModal(w.get());
}

void TfrmZLDR::btnHPClick() { run<TfrmHPDR>(ExchangeEntity::HP); }
void TfrmZLDR::btnKHClick() { run<TfrmKHDR>(ExchangeEntity::KH); }
void TfrmZLDR::btnGYSClick() { run<TfrmGYSDR>(ExchangeEntity::GYS); }
void TfrmZLDR::btnZYClick() { run<TfrmZYDR>(ExchangeEntity::ZY); }

}  // namespace kalmor
