#pragma once
#include <QDialog>
#include <functional>

class QPushButton;

namespace kalmor {

// "数据备份恢复": backup, restore and compaction of the database. Restore and compaction end
// the program.
class TfrmBackUp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBackUp(QWidget *parent = nullptr);

    QPushButton *btnBF, *btnHF, *btnSJYS, *btnTC;

    // The file dialogs; tests answer them without a modal loop. An empty name means cancelled.
    std::function<QString(QWidget *parent, const QString &proposed)> ChooseSaveFile;
    std::function<QString(QWidget *parent, const QString &folder)> ChooseOpenFile;

    void btnBFClick();
    void btnHFClick();
    void btnSJYSClick();
};

}  // namespace kalmor
