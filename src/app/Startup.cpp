#include "app/Startup.h"

#include "app/uDH.h"
#include "app/uDataM.h"
#include "app/uLogin.h"
#include "app/uMain.h"
#include "core/db/Database.h"
#include "ui/KeyNavigation.h"
#include "ui/MdiHost.h"
#include "ui/Messages.h"
#include "ui/Termination.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

namespace kalmor {

void PrepareApplication(QApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    app.setApplicationName(ui::AppTitle());
    app.setApplicationDisplayName(ui::AppTitle());
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(app.style()->standardPalette());
    QFont f = app.font();
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), f.family()});
    app.setFont(f);
    ui::EnterPressesButtons();  // in every window and dialog of the program
    auto *qt = new QTranslator(&app);
    if (qt->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qt);
}

int RunKalmor(QApplication &app)
{
    TfrmDataM dataModule;
    if (!dataModule.DataModuleCreate())
        return 1;  // the login never runs a statement on a database we could not open

    {
        TfrmLogin login;
        if (login.exec() != QDialog::Accepted)
            return 0;
    }

    auto *main = new TfrmMain;
    main->setAttribute(Qt::WA_DeleteOnClose);
    // Compaction and a restore ask from inside their modal dialog: closing the frame there would
    // delete that dialog under its own exec(), so every event loop simply ends, and the frame
    // goes without its exit question, exit backup or closing of child windows.
    ui::SetTerminationHandler([] { QCoreApplication::exit(0); });
    if (!frmDH)
        ui::ShowAsMdiChild(new TfrmDH);
    else
        ui::BringToFront(frmDH);
    main->ShowOnWholeScreen();
    const QPointer<TfrmMain> frame(main);
    const int rc = app.exec();
    delete frame.data();
    // The last of the day's work written into the file itself; a full disk keeps it in the log
    // beside the file, and the shop must know not to take the file alone.
    if (!CloseDatabase())
        ui::ShowInfo(FileNotWholeText(CurrentConnection().sqlitePath));
    return rc;
}

}  // namespace kalmor
