#pragma once
// The lines of other income and general expenses: one income or expense type per line with its
// amount ("科目编号", "科目名称", "金额", "备注"). Lines are typed into the append row or added
// by the subject picker of a double click; "删除" removes one without asking.
#include "ui/DocLines.h"

#include <QHash>
#include <functional>

class QWidget;

namespace kalmor::ui {

struct DocKind;

class DocSubjectGrid : public DocLines {
    Q_OBJECT
public:
    DocSubjectGrid(const DocKind &kind, QWidget *form, std::function<QString()> zdbh);

    // The lookup of the subjects the kind's lines offer (KJKM rows of its subjectLB).
    static QString subjectSourceName(const DocKind &kind);
    static bool reloadSubjects(const DocKind &kind);

    DataGrid *grid() const override { return m_grid; }
    void load(const QList<DocLine> &lines) override;
    // A row appended and left empty is no line.
    QList<DocLine> lines() override;
    void setEditable(bool on) override;
    bool removeLine(int row) override;
    // A subject cell: the subject picker of the kind (several subjects on a fresh row).
    void pickForCell(int row, const QString &field) override;
    void dropSourceLines() override {}
    double sumBCJSJE() const override { return 0; }

    // Typed into a cell: false when not editable.
    bool typeValue(int row, const QString &field, const QVariant &value);

private:
    const DocKind &m_kind;
    QWidget *m_form;
    std::function<QString()> m_zdbh;
    DataGrid *m_grid;
    QHash<qint64, DocLine> m_stored;
};

}  // namespace kalmor::ui
