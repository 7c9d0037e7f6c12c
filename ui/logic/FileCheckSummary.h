#pragma once

#include "AnalysisOutcome.h"
#include "AudioInputs.h"

#include <string>
#include <vector>

namespace selvane {

// The last file that was analysed, whose badge a check shows; null when
// none was.
const analysis::Analysis *lastAnalysis(const std::vector<analysis::AnalysisOutcome> &outcomes);

// The badge's tooltip after a check: the file the badge is for, its tuning,
// the reference found and the seconds analysed; for several files, a line
// for each after it (verdict and tuning, or why it failed), up to a dozen
// and then the failed ones only, up to a dozen more, with a count of the
// rest.
std::string fileCheckToolTip(const std::vector<analysis::InputFile> &inputs,
                             const std::vector<analysis::AnalysisOutcome> &outcomes,
                             const std::string &decimalSeparator);

// Why the files failed, a line for each ("name: reason: detail"), up to a
// dozen, with a count of the rest.
std::string failureList(const std::vector<analysis::InputFile> &inputs,
                        const std::vector<analysis::AnalysisOutcome> &outcomes);

} // namespace selvane
