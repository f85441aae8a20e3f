#pragma once
// Stock alarm limits: a lower and an upper quantity per goods, over the whole stock (DJLB 1) or
// per warehouse (DJLB 2), kept in KCBJ. A limit row is written only when a limit is saved, by an
// upsert on the unique key over category, goods and warehouse, so two workstations saving the
// same goods leave one row; the editors show every goods joined to its row, if any.
#include "core/masters/Pickers.h"

#include "core/db/RecordStamp.h"

#include <QString>
#include <optional>

namespace kalmor {

namespace AlarmLimit {
constexpr int WholeStock = 1, PerWarehouse = 2;
}

// The limits as the editor reads them: every goods (code, name), the ID of its limit row (null
// when none) and its limits, in goods order. ckid is the warehouse of per-warehouse limits.
BoundSql AlarmLimitRowsSql(int djlb, qint64 ckid);

// The save's own check: "报警下限不能高于等于报警上线,请检查!" when both limits are given and the
// lower is not below the upper; empty when the limits may be saved. A one-sided limit is fine.
QString CheckAlarmLimits(std::optional<double> xx, std::optional<double> sx);

// What the editor loads when "修改" starts: the stored limits of one goods (and warehouse), no
// row when none was ever saved.
RecordStamp AlarmLimitStamp(int djlb, qint64 hpid, qint64 ckid, bool *ok = nullptr);

// Saves the limits of one goods (and warehouse) in one transaction: the check, the modify right
// of the editor (tag), then the upsert. Returns the refusal text, empty on success; a failing
// statement has shown its message and returns "录入的资料有重复或无效,请检查!". Limits saved
// meanwhile by another workstation over what the editor loaded (`loaded`) are refused with
// RecordChangedMessage().
QString SaveAlarmLimit(int tag, int djlb, qint64 hpid, qint64 ckid, std::optional<double> xx,
                       std::optional<double> sx, const RecordStamp &loaded = RecordStamp());

}  // namespace kalmor
