#pragma once
#include "ui/uMasterXZ.h"

namespace kalmor {

// The subject picker "会计科目": the rows offered follow the opener's document category i_DJLB
// (money accounts, with the advance subject of the trade side where it applies, or the income
// or expense types), narrowed by the three search boxes. Results i_KMID, or s_KMID in
// multi-select. Its openers hide "新增".
class TfrmKJKMXZ : public ui::TfrmMasterXZ {
    Q_OBJECT
    Q_PROPERTY(int i_DJLB MEMBER i_DJLB)
public:
    explicit TfrmKJKMXZ(QWidget *parent = nullptr);
    int i_DJLB = 0;
    qint64 &i_KMID = i_ID;
    QString &s_KMID = s_ID;

protected:
    BoundSql searchSql() const override;
};

}  // namespace kalmor
