#pragma once
#include "core/exchange/MasterExchange.h"

#include <QDialog>
#include <functional>

class QPushButton;

namespace kalmor::ui {
class DataGrid;
}

namespace kalmor {

// The frame of the four exchange windows (employees, customers, suppliers, goods): a read-only
// grid with a check box on every row, and under it
//   "显示…数据" (btnXSSJ)  the records of the database, which can then be exported;
//   "导出" (btnDC)         the ticked rows into a new .xlsx workbook under the sheet's headings
//                          (no row ticked gives an empty template);
//   "打开文件" (btnWJ)     a workbook (.xls or .xlsx) whose headings match, which can then be
//                          imported;
//   "导入" (btnDR)         the ticked rows as new records, all or nothing, after every row was
//                          checked; the findings are listed together and nothing is written;
//   "关闭" (btnGB).
// A window is its entity's description (ExchangeSheetOf); the rules live in core/MasterExchange.
class ExchangeWindow : public QDialog {
    Q_OBJECT
public:
    ExchangeWindow(ExchangeEntity entity, QWidget *parent = nullptr);

    ui::DataGrid *cxGrid1TableView1;
    QPushButton *btnXSSJ, *btnDC, *btnWJ, *btnDR, *btnGB;

    // The file dialogs; tests answer them without a modal loop. An empty name means cancelled.
    std::function<QString(QWidget *parent, const QString &proposed)> ChooseSaveFile;
    std::function<QString(QWidget *parent)> ChooseOpenFile;

    void btnXSSJClick();
    void btnDCClick();
    void btnWJClick();
    void btnDRClick();

    ExchangeEntity entity() const { return m_entity; }
    // The ticked rows, in grid order, their numbers as the grid shows them (序号), and the rows
    // of the spreadsheet they were read from (none for rows shown from the database).
    ExchangeRows selectedRows() const;
    QList<int> selectedRowNumbers() const;
    QList<int> selectedSheetRows() const;

private:
    bool ExportGridToExcel();
    void fill(const ExchangeRows &rows, const QList<int> &sheetRows = {});

    ExchangeEntity m_entity;
};

}  // namespace kalmor
