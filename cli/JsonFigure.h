#pragma once

namespace selvane::cli {

// A measured figure for a JSON output: rounded to `decimals` places as the
// text outputs print it, and never -0, so no digit claims more than the
// measurement knows.
double jsonFigure(double value, int decimals);

} // namespace selvane::cli
