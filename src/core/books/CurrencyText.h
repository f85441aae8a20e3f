#pragma once
#include <QString>

namespace kalmor {

// An amount in Chinese capital numerals for printed documents:
//   CurrencyToChinese(1234.56) == "壹仟贰佰叁拾肆元伍角陆分", (1005) == "壹仟零伍元整",
//   (100000001) == "壹亿零壹元整", (-3.2) == "负叁元贰角整", (0) == "零元整".
// The amount is taken at four decimals (毫, 厘, 分, 角 below 元); `decimals` (0..4, larger acts as
// 4, smaller as 0) says how many are kept, the rest rounded half to even:
//   CurrencyToChinese(1.235, 2) == CurrencyToChinese(1.245, 2) == "壹元贰角肆分".
// 整 closes an amount whose smallest written digit is 角 or above. Zeros between digits are read
// as one 零; a group of four zeros leaves no 万, so 万 never stands right before 亿.
// The print windows always pass 4; templates reach this function under the same name.
QString CurrencyToChinese(double amount, int decimals = 4);
// The same for an amount already counted in units of 0.0001.
QString CurrencyToChineseUnits(qint64 tenThousandths, int decimals = 4);

// Rounds through decimal text, half away from zero: the value's shortest decimal form is
// rounded to `decimals` places (0 or fewer: to a whole number).
//   RoundToDecimals(4, 2.000049999) == 2, RoundToDecimals(2, 1.005) == 1.01.
// A value that rounds to nothing gives 0.
double RoundToDecimals(int decimals, double value);

}  // namespace kalmor
