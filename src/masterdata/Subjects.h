#pragma once
#include "ui/MasterTable.h"

namespace kalmor {

// The three kinds of accounting subject kept as flat lists (KJKM by LB): money accounts (1),
// income types (2), expense types (3). Each kind numbers its codes on its own; a system row
// (XTKM) shows "修改" and "删除" disabled and is never written or deleted.
// `formName` names the windows ("YHZH": frmYHZH), which key their saved column layouts.
ui::MasterTable SubjectTable(MasterKind kind, const QString &formName, const QString &caption,
                             const QString &dialogCaption);

}  // namespace kalmor
