#pragma once
#include <QWidget>

class QPushButton;

namespace kalmor {

namespace ui {
class DataGrid;
}

// "查看单据": the loss and surplus reports made from one stock count, read-only; a double click
// on a number opens that report. One per count, owned by the count window that opened it
// (frmCKBSBY: the newest).
class TfrmCKBSBY : public QWidget {
    Q_OBJECT
public:
    TfrmCKBSBY(QWidget *owner, qint64 countId);

    qint64 i_ID = 0;
    ui::DataGrid *cxGrid1DBTableView1;
    QPushButton *btnExit;

    // Re-reads the document of the row and opens it in its window (13 报损单, 14 报溢单).
    void OpenRow(int row);
};

extern TfrmCKBSBY *frmCKBSBY;

// "查看": the window of the count, or, when that count's is open, it brought to the front.
TfrmCKBSBY *ShowCountDocuments(QWidget *owner, qint64 countId);

}  // namespace kalmor
