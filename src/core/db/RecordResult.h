#pragma once
#include <QString>

namespace kalmor {

// "确定" of every add/edit dialog refuses a post the database does not take with this text.
inline const QString kDuplicateOrInvalid = QStringLiteral("录入的资料有重复或无效,请检查!");

// The outcome of saving or deleting one master record. On refusal `message` holds the text the
// window shows (exactly as the user sees it) and `field` the column whose editor takes the
// focus (empty when none); nothing was written. On success `id` is the row's ID.
struct RecordResult {
    bool ok = false;
    qint64 id = 0;
    QString message;
    QString field;

    static RecordResult success(qint64 id) { return RecordResult{true, id, QString(), QString()}; }
    static RecordResult refused(const QString &message, const QString &field = QString())
    {
        return RecordResult{false, 0, message, field};
    }
};

}  // namespace kalmor
