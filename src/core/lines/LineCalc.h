#pragma once
// Line arithmetic of every goods line (trade documents, stock documents, stock count): after one
// of the ten amount fields was changed, the fields that depend on it are recomputed so that
//   JE = SL x DJ, ZHDJ = DJ x ZK, ZHJE = JE x ZK, HSDJ = ZHDJ x T, SHE = ZHJE x r, JSHJ = ZHJE x T
// (T = 1 + SHL/100, r = SHL/100) hold again, solving back for the others when a derived field was
// typed. Each recalculation assigns its fields in a fixed order; every result is rounded to its
// field's scale (LineFieldScale: ZK and SL keep 2 decimals, prices and amounts 4; half away from
// zero) and read back from the line by the next formula, and an empty field counts as 0. So a
// discount factor solved from a price comes out as 0.67, and the amounts follow from 0.67.
//
// A division whose divisor is 0 (SL, ZK, JE or T of 0 or empty where the field is solved back) has
// no value: the quotient is left empty, and so is every field this recalculation computes from it,
// while the remaining assignments still run. The defined guards stay as they are: ZK = ZHDJ / DJ
// gives 0 when DJ is 0, ZK = ZHJE / JE is empty when JE is empty (and then counts as 0), and
// SHL = SHE / (ZHJE / 100) keeps SHL when ZHJE is 0.
//
// LineCalc touches only the amounts of the line and knows nothing about handlers: LineEntry
// (LineEntry.h) decides when a recalculation runs.

#include "core/lines/LineValues.h"

namespace kalmor {

class LineCalc {
public:
    // The recalculation for a change of `changed`; returns the fields it assigned, in order.
    static QList<LineField> Recalc(LineValues &line, LineField changed);

    static QList<LineField> RecalcBySL(LineValues &line);
    static QList<LineField> RecalcByDJ(LineValues &line);
    static QList<LineField> RecalcByJE(LineValues &line);
    static QList<LineField> RecalcByZK(LineValues &line);
    static QList<LineField> RecalcByZHDJ(LineValues &line);
    static QList<LineField> RecalcByZHJE(LineValues &line);
    static QList<LineField> RecalcBySHL(LineValues &line);
    static QList<LineField> RecalcByHSDJ(LineValues &line);
    static QList<LineField> RecalcBySHE(LineValues &line);
    static QList<LineField> RecalcByJSHJ(LineValues &line);
};

}  // namespace kalmor
