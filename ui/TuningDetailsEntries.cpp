/*
 * Turns a check's or a measurement's results into the details window's entries, each pairing a
 * list line with picture data and, for a file of a check, a table row. fileCheckEntries walks
 * inputs and outcomes side by side and builds a row with fileRow. It adds a picture unless the
 * outcome is a Failure. Rows carry display texts and numeric sort keys, and tuning figures only
 * when the estimate is reliable.
 */
#include "TuningDetailsEntries.h"

#include "DisplayText.h"
#include "OutcomeText.h"
#include "TuningText.h"

#include <cmath>

namespace selvane {
namespace {

std::string verdictText(FileVerdict verdict)
{
    // Failed leaves the switch and takes the text after it, as would any value the switch does not
    // name.
    switch (verdict) {
    case FileVerdict::Tuned432: return analysis::verdictLabel(true);
    case FileVerdict::Other: return analysis::verdictLabel(false);
    case FileVerdict::NoSteadyPitch: return "No steady pitch";
    case FileVerdict::Silent: return "Silent";
    case FileVerdict::Failed: break;
    }
    return "Not analysed";
}

DetailsFileRow fileRow(const analysis::InputFile &input, const analysis::AnalysisOutcome &outcome,
                       const std::string &decimalSeparator)
{
    DetailsFileRow row;
    row.path = analysis::printablePath(input.path);
    row.name = analysis::printablePath(input.path.filename());
    row.verdict = fileVerdict(outcome);
    row.verdictText = verdictText(row.verdict);
    // A failed file has no analysis, so its row keeps empty tuning texts and zero sort keys, and
    // its verdict text gains ": " and the reason keyword.
    if (const auto *failure = std::get_if<analysis::Failure>(&outcome)) {
        row.verdictText += ": " + std::string(analysis::reasonKeyword(failure->reason));
        return row;
    }
    const TuningEstimate &tuning = std::get<analysis::Analysis>(outcome).tuning;
    // An unreliable estimate leaves a4Hz and confidence at 0, so such rows sort before every
    // measured tuning in ascending order.
    if (!tuning.reliable)
        return row;
    row.a4Hz = tuning.a4Hz;
    row.confidence = tuning.confidence;
    row.tuningText = fixedText(tuning.a4Hz, 2, decimalSeparator) + " Hz ± " +
                     fixedText(tuning.uncertaintyCents, 1, decimalSeparator) + " cents";
    // Confidence is scaled by 100 and rounded: 0.834 gives lround(83.4) = 83, shown as "83 %".
    row.confidenceText = std::to_string(std::lround(tuning.confidence * 100.0)) + " %";
    return row;
}

} // namespace

DetailsEntry measurementEntry(const TuningDetails &details, std::optional<float> reference,
                              const std::string &decimalSeparator)
{
    picture::PictureData data;
    // With no reference yet the measurement is still running, hence "Measuring…"; the entry has no
    // file row, so it adds nothing to the file counts.
    data.title = reference ? "Measurement" : "Measuring…";
    data.details = details;
    data.reference = reference;
    data.decimalSeparator = decimalSeparator;
    return {data.title + ": " + tuningSentence(details.overall, decimalSeparator), data, std::nullopt};
}

std::vector<DetailsEntry> fileCheckEntries(const std::vector<analysis::InputFile> &inputs,
                                           const std::vector<analysis::AnalysisOutcome> &outcomes,
                                           const std::string &decimalSeparator)
{
    std::vector<DetailsEntry> entries;
    // Inputs and outcomes are paired by index, and the loop stops at the shorter list, so extra
    // items of either get no entry.
    for (size_t i = 0; i < outcomes.size() && i < inputs.size(); ++i) {
        const std::filesystem::path name = inputs[i].path.filename();
        DetailsFileRow row = fileRow(inputs[i], outcomes[i], decimalSeparator);
        // A failed file gets its failure line and its row but no picture, so the window shows the
        // line as text.
        if (const auto *failure = std::get_if<analysis::Failure>(&outcomes[i])) {
            entries.push_back({analysis::failureLine(name, *failure), std::nullopt, std::move(row)});
            continue;
        }
        const auto &result = std::get<analysis::Analysis>(outcomes[i]);
        picture::PictureData data;
        data.title = analysis::printablePath(name);
        data.details = result.tuningDetails;
        data.reference = result.reference;
        data.decimalSeparator = decimalSeparator;
        entries.push_back({data.title + ": " + resultSentence(result, decimalSeparator), data,
                           std::move(row)});
    }
    return entries;
}

} // namespace selvane
