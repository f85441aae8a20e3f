#pragma once
// Two sets of goods lines shown one above the other, each in a lines grid of its own (the same
// DocLineGrid, given its set): an assembly's goods going out above, those coming in below. To
// the window they are one set of lines: the stored lines are shown in the grid of their
// category, the store gets those of the upper grid and then those of the lower one, and a
// refusal is shown in the grid of the set it names.
#include "ui/DocLines.h"

class QSplitter;

namespace kalmor::ui {

class DocLineGrid;

class DocLineSets : public DocLines {
    Q_OBJECT
public:
    // Takes both grids (children of the window); their widgets go into one splitter, half each.
    DocLineSets(DocLineGrid *upper, DocLineGrid *lower, QWidget *form);

    DocLineGrid *upper() const { return m_upper; }
    DocLineGrid *lower() const { return m_lower; }

    DataGrid *grid() const override;  // the upper grid ("配置")
    QWidget *widget() const override;
    QList<DataGrid *> grids() const override;
    DataGrid *gridFor(const Refusal &r, int *row) const override;

    void load(const QList<DocLine> &lines) override;
    QList<DocLine> lines() override;
    void setEditable(bool on) override;
    bool removeLine(int row) override;
    void pickForCell(int row, const QString &field) override;
    void dropSourceLines() override;
    double sumBCJSJE() const override;

private:
    DocLineGrid *m_upper, *m_lower;
    QSplitter *m_split;
};

}  // namespace kalmor::ui
