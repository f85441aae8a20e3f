#pragma once
// The money-row grid of the document window: amounts paid or received with the document, one
// row per account ("科目编号", "科目名称", "金额", "备注").
#include "core/db/DocTypes.h"

#include <QObject>

class QWidget;

namespace kalmor::ui {

class DataGrid;
class GridModel;
struct DocKind;

class DocMoneyGrid : public QObject {
    Q_OBJECT
public:
    DocMoneyGrid(const DocKind &kind, QWidget *form);

    DataGrid *grid() const { return m_grid; }
    GridModel *model() const;
    // The lookup of the accounts the kind offers (money accounts, and its extra subjects).
    static QString subjectSourceName(const DocKind &kind);
    static bool reloadSubjects(const DocKind &kind);

    void load(const QList<MoneyRow> &rows);
    QList<MoneyRow> rows() const;
    void setEditable(bool on);
    double sum() const;
    bool removeRow(int row);

signals:
    void rowsChanged();

private:
    const DocKind &m_kind;
    QWidget *m_form;
    DataGrid *m_grid;
};

}  // namespace kalmor::ui
