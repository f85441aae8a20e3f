#pragma once
#include "ui/MasterTable.h"

namespace kalmor {

// The description shared by the flat tables with a code, a name, a mnemonic and a remark
// (warehouses, units, brands, departments): list columns ID (hidden), code, name, "助记码"
// (searched in, so shown as in every list), "备注"; picker columns ID (hidden), code, name,
// "助记码"; dialog editors code, name, "助  记  码", "备        注". After a save, the list
// and the picker reopen the table's shared lookup list, so boxes elsewhere know the new rows.
ui::MasterTable SimpleTable(MasterKind kind, const QString &caption, const QString &pickerCaption,
                            const QString &pickerSearchCaption);

}  // namespace kalmor
