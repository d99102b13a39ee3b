#pragma once

#include <QStringView>

// The number a text begins with: blanks skipped, then as much as reads as a decimal number (sign,
// digits, decimal point, exponent); 0 when the text does not begin with one. "1a" gives 1.
double LeadingNumber(QStringView text);

// Rounds to the nearest whole number, halves to even (2.5 gives 2, 3.5 gives 4).
double RoundHalfEven(double value);
