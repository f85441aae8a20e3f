#pragma once
// The settlement lines of a payment or receipt: one line per open document it settles, with the
// document's date and number, its total, settled and open amounts as they were when it was
// taken, the amount settled now (the only amount typed) and what stays open ("余额"). Lines come
// only from the settlement picker (选单); a line is removed with the Delete key or "删除" after a
// question.
#include "ui/DocLines.h"

#include <QHash>
#include <functional>

class QWidget;

namespace kalmor::ui {

struct DocKind;

class DocSettlementGrid : public DocLines {
    Q_OBJECT
public:
    struct Header {
        std::function<QString()> ZDBH;
        std::function<qint64()> DWID;  // the partner in the header box
    };

    DocSettlementGrid(const DocKind &kind, QWidget *form, Header header);

    DataGrid *grid() const override { return m_grid; }
    void load(const QList<DocLine> &lines) override;
    QList<DocLine> lines() override;
    void setEditable(bool on) override;
    // Asks first, as the grid's own delete does.
    bool removeLine(int row) override;
    void pickForCell(int, const QString &) override {}
    // Every line goes when one of them settles a document of another partner.
    void dropSourceLines() override;
    double sumBCJSJE() const override;

    // The documents chosen in the picker ("|"-joined IDs) as new lines, after removing every
    // line unless `keep`; documents already on a line are skipped. False when a lookup failed.
    bool addSources(bool keep, const QString &idList);
    // Typed into a cell ("本次结算金额", "备注"): false when refused (message shown).
    bool typeValue(int row, const QString &field, const QVariant &value);

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    void appendLine(const DocLine &l);
    bool readSources(const QList<qint64> &ids);

    const DocKind &m_kind;
    QWidget *m_form;
    Header m_header;
    DataGrid *m_grid;
    QHash<qint64, DocLine> m_stored;  // the stored lines by ID, for the columns not shown
    struct Source {
        QVariant DJRQ, DJBH;
        qint64 DWID = 0;
    };
    QHash<qint64, Source> m_sources;  // the settled documents by ID
};

}  // namespace kalmor::ui
