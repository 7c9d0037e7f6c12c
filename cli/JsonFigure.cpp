/*
 * Rounds a figure by printing it with fixed decimals and parsing that text back.
 */
#include "JsonFigure.h"

#include "DisplayText.h"
#include "NumericText.h"

namespace selvane::cli {

double jsonFigure(double value, int decimals)
{
    return textValue(fixedText(value, decimals, "."), NumberFormat{}) + 0.0; // -0 + 0 is +0
}

} // namespace selvane::cli
