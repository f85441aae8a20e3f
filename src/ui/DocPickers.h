#pragma once
// The pickers a document window opens on a double click. The master-data folder, which holds
// the picker windows, installs them at start-up; a picker not installed opens nothing.
#include "core/GoodsUnits.h"
#include "core/LineValues.h"

#include <QList>
#include <functional>
#include <optional>

class QWidget;

namespace kalmor::ui {

struct DocPickers {
    // Header boxes: the chosen id, nullopt when cancelled. partnerKind 1 customers, 2 suppliers.
    std::function<std::optional<qint64>(QWidget *parent, int partnerKind)> pickPartner;
    std::function<std::optional<qint64>(QWidget *parent)> pickEmployee;
    std::function<std::optional<qint64>(QWidget *parent)> pickDepartment;
    std::function<std::optional<qint64>(QWidget *parent)> pickWarehouse;
    // Lines: goods (several on the append row), the money account of a money row for a category.
    std::function<QList<qint64>(QWidget *parent, bool several)> pickGoods;
    std::function<std::optional<qint64>(QWidget *parent, int djlb)> pickSubject;
    // The multi-unit quantity dialog: the line's new quantity in its unit, nullopt when cancelled.
    std::function<std::optional<double>(QWidget *parent, const LineValues &line)> editMultiUnitQty;
};

// The process-wide pickers.
DocPickers &DocumentPickers();

}  // namespace kalmor::ui
