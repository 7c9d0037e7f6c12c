#pragma once

#include "AnalysisOutcome.h"
#include "AudioInputs.h"

#include <cstddef>
#include <string>
#include <vector>

namespace selvane {

// What a check found in one file, as the counts of a check tell it.
enum class FileVerdict {
    Tuned432,      // a reliable tuning from 430 up to 435 Hz
    Other,         // a reliable tuning elsewhere: No432
    NoSteadyPitch, // noise, drums, speech: no tuning to tell
    Silent,        // nothing but silence
    Failed,        // could not be analysed
};
FileVerdict fileVerdict(const analysis::AnalysisOutcome &outcome);

// How many files of a check found what.
struct FileCounts {
    size_t tuned432 = 0, other = 0, noSteadyPitch = 0, silent = 0, failed = 0;

    void add(FileVerdict verdict);
    size_t files() const { return tuned432 + other + noSteadyPitch + silent + failed; }
};
FileCounts countFiles(const std::vector<analysis::AnalysisOutcome> &outcomes);

// "41 files: 7 at 432 Hz, 30 No432, 4 without a steady pitch", then ", 2
// silent" and ", 1 not analysed" when there are such.
std::string fileCountLine(const FileCounts &counts);

// "432, A4 = 432.07 ± 0.12 Hz, ..." or "No432, A4 = ..."; for a file
// without a steady pitch or a silent one, the tuning's sentence alone,
// since it has no verdict of its own to count.
std::string resultSentence(const analysis::Analysis &result, const std::string &decimalSeparator);

// The last file that was analysed, whose badge a check shows; null when
// none was.
const analysis::Analysis *lastAnalysis(const std::vector<analysis::AnalysisOutcome> &outcomes);

// The badge's tooltip after a check: the file the badge is for, its tuning,
// the reference found and the seconds analysed; for several files, their
// count first and a line for each after it (verdict and tuning, or why it failed), up to a dozen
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
