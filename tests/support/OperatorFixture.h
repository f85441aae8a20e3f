#pragma once
// Operators for the tests of the operators and what refers to them.
#include "core/access/Operators.h"

#include <QString>

namespace kalmor::test {

// An operator saved as the operators window saves one (a rights row per catalogue row, at its
// defaults), with the password given; its ID, 0 when it was not saved.
inline int addOperator(const QString &name, const QString &password = QString())
{
    OperatorData op;
    op.czyxm = name;
    return SaveOperator(op, password, password) == OperatorSave::Saved ? op.id : 0;
}

}  // namespace kalmor::test
