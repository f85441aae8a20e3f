#pragma once
#include <QList>
#include <QString>
#include <array>

namespace kalmor {

// The six flags of a rights row, in their column order: SY, XZ, XG, SC, DY, SH.
constexpr int kRightFlagCount = 6;
const std::array<const char *, kRightFlagCount> &RightFlagColumns();

// One CZYQX row as the permissions window shows it: 1 granted, 0 refused, -1 not applicable.
struct RightRow {
    qint64 id = 0;
    int qxId = 0;
    QString gn;  // the catalogue caption
    std::array<int, kRightFlagCount> flags{};
    bool changed = false;
};

// The operator's rights rows whose catalogue row belongs to the module, in row order. False
// after the statement's message.
bool LoadOperatorRights(int czyId, int mkId, QList<RightRow> &rows);

// Nobody edits his own rights; everyone else's may be edited by whoever opened the window.
bool CanEditRightsOf(int czyId);

// A flag cell may change only when it is applicable (not -1).
bool IsFlagEditable(int value);
// Toggles one applicable flag and marks the row changed; -1 stays.
void ToggleFlag(RightRow &row, int flag);

// "全选" turns every 0 into 1, "全清" every 1 into 0; -1 never changes.
void SelectAllRights(QList<RightRow> &rows);
void ClearAllRights(QList<RightRow> &rows);

// Writes every changed row in one transaction; false (nothing written) after the failing
// statement's message, or when the rows are the logged-in operator's own.
bool SaveOperatorRights(int czyId, QList<RightRow> &rows);

}  // namespace kalmor
