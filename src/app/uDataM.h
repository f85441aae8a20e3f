#pragma once
#include <QObject>

namespace kalmor {

// The data module: opens the one database connection of the process (and closes it when it
// goes) and routes the messages of core through the message service. When the database cannot be opened it says so, and the
// program ends before any window reads from it.
class TfrmDataM : public QObject {
    Q_OBJECT
public:
    explicit TfrmDataM(QObject *parent = nullptr);
    ~TfrmDataM() override;

    bool DataModuleCreate();
    bool connected() const { return m_connected; }

private:
    // The books follow this version's costing rule: costed afresh once where they did not. False
    // (said) when that failed; nothing was changed then.
    bool BooksUpToDate();

    bool m_connected = false;
};

extern TfrmDataM *frmDataM;

}  // namespace kalmor
