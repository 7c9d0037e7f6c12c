#pragma once

#include "AnalysisOutcome.h"

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace selvane::cli {

// Writes one input's outcome in one of the output formats.
class ResultWriter {
public:
    virtual ~ResultWriter() = default;
    virtual void write(const std::filesystem::path &path, const analysis::AnalysisOutcome &outcome) = 0;
};

// "<path>: A4 = 432.07 ± 0.12 Hz (-31.5 c), 432, 20.06 s analysed,
// confidence 0.83, reference 433.3006 Hz" ("no steady pitch" or "no signal"
// in place of the figure), and "  tuning changes from 440.3 to 431.9 Hz at
// 0:31" on a line of its own where it does. Failures are left to the
// caller's error lines.
std::unique_ptr<ResultWriter> makeTextWriter(std::ostream &out);

// One JSON object per line, for results and failures alike; with
// `timeline`, each result's stretches too (TimelineOutput.h).
std::unique_ptr<ResultWriter> makeJsonWriter(std::ostream &out, bool timeline = false);

// A header row, then one row per input, for results and failures alike.
std::unique_ptr<ResultWriter> makeCsvWriter(std::ostream &out);

// A CSV field: quoted when it holds a separator, a quote or a line break.
std::string csvField(std::string_view text);

// The reference as the window's labelFreq shows it, with "." as separator.
std::string referenceLabel(float reference);

// A tuning figure as the outputs print it: fixed `decimals`, "." as
// separator, never "-0.00".
std::string tuningFigure(double value, int decimals);

} // namespace selvane::cli
