// Saving an edited file (a report template): the previous text kept as .bak, and what saves
// that were killed halfway left beside the templates removed at the next save, once stale.
#include "core/db/FileSave.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &data, bool old)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.flush();  // written before the time is set, or closing would write it again
    if (old)
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-2 * 3600), QFileDevice::FileModificationTime));
}

}  // namespace

class TestFileSave : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void leftoversOfKilledSavesGo()
    {
        const QString rep = dir.filePath(u"Rep/"_s);
        QVERIFY(QDir().mkpath(rep));
        write(rep + u"XSD.html"_s, "old", false);
        // Killed saves of this and of another template, and files that are not leftovers.
        for (const QString &f : {u"XSD.html.k3J9aB"_s, u"JHD.html.Zz0912"_s, u"JHD.html.bak.new"_s})
            write(rep + f, "half", true);
        write(rep + u"XSD.html.Ab12Cd"_s, "a save running now", false);
        for (const QString &f : {u"notes.backup"_s, u"JHD.html.bak"_s, u"readme.html.txt"_s})
            write(rep + f, "mine", true);

        QVERIFY(SaveFileWithBackup(rep + u"XSD.html"_s, "new"));
        QCOMPARE(contents(rep + u"XSD.html"_s), QByteArray("new"));
        QCOMPARE(contents(rep + u"XSD.html.bak"_s), QByteArray("old"));
        QStringList files = QDir(rep).entryList(QDir::Files);
        files.sort();
        QCOMPARE(files, (QStringList{u"JHD.html.bak"_s, u"XSD.html"_s, u"XSD.html.Ab12Cd"_s, u"XSD.html.bak"_s,
                                     u"notes.backup"_s, u"readme.html.txt"_s}));
    }

    // A save that fails at its last step leaves the target as it was and nothing beside it.
    void failedSaveLeavesNothing()
    {
        const QString path = dir.filePath(u"fail/JHD.html"_s);
        QVERIFY(SaveFileWithBackup(path, "one"));
        SetSaveFailureInjector([](const QString &) { return true; });
        QVERIFY(!SaveFileWithBackup(path, "two"));
        SetSaveFailureInjector({});
        QCOMPARE(contents(path), QByteArray("one"));
        QStringList files = QDir(dir.filePath(u"fail"_s)).entryList(QDir::Files);
        files.sort();
        QCOMPARE(files, (QStringList{u"JHD.html"_s, u"JHD.html.bak"_s}));
    }
};

QTEST_GUILESS_MAIN(TestFileSave)
#include "tst_filesave.moc"
