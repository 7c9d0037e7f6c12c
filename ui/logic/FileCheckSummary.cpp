/*
 * Turns the outcomes of a check into text. Each outcome is classed as one FileVerdict, and the
 * verdicts are tallied into FileCounts. The tooltip and the failure list are built from those
 * counts and from one line per file. Inputs and outcomes are read by the same index, so both
 * vectors must have the same length. Lists stop at kListedFiles lines and end with a count of the
 * lines left out.
 */
#include "FileCheckSummary.h"

#include "DisplayText.h"
#include "OutcomeText.h"
#include "TuningText.h"

namespace selvane {
namespace {

constexpr size_t kListedFiles = 12;

std::string fileName(const analysis::InputFile &input)
{
    return analysis::printablePath(input.path.filename());
}

std::string fileLine(const analysis::InputFile &input, const analysis::AnalysisOutcome &outcome,
                     const std::string &decimalSeparator)
{
    // A failure names the file by its file name alone, as a success does, not by its full path.
    if (const auto *failure = std::get_if<analysis::Failure>(&outcome))
        return analysis::failureLine(input.path.filename(), *failure);
    return fileName(input) + ": " +
           resultSentence(std::get<analysis::Analysis>(outcome), decimalSeparator);
}

std::string moreLine(size_t count)
{
    return "\n… and " + std::to_string(count) + " more";
}

} // namespace

FileVerdict fileVerdict(const analysis::AnalysisOutcome &outcome)
{
    const auto *result = std::get_if<analysis::Analysis>(&outcome);
    if (!result)
        return FileVerdict::Failed;
    // noSignal is tested before reliable, so a silent file counts as Silent even when its tuning
    // is also unreliable; only a reliable tuning reaches the 432 verdict.
    if (result->tuning.noSignal)
        return FileVerdict::Silent;
    if (!result->tuning.reliable)
        return FileVerdict::NoSteadyPitch;
    return result->verdict432 ? FileVerdict::Tuned432 : FileVerdict::Other;
}

void FileCounts::add(FileVerdict verdict)
{
    switch (verdict) {
    case FileVerdict::Tuned432: ++tuned432; break;
    case FileVerdict::Other: ++other; break;
    case FileVerdict::NoSteadyPitch: ++noSteadyPitch; break;
    case FileVerdict::Silent: ++silent; break;
    case FileVerdict::Failed: ++failed; break;
    }
}

FileCounts countFiles(const std::vector<analysis::AnalysisOutcome> &outcomes)
{
    FileCounts counts;
    for (const auto &outcome : outcomes)
        counts.add(fileVerdict(outcome));
    return counts;
}

std::string fileCountLine(const FileCounts &counts)
{
    const size_t files = counts.files();
    // One file at 432 gives "1 file: 1 at 432 Hz, 0 No432, 0 without a steady pitch"; the silent
    // and failed parts appear only when nonzero.
    std::string line = std::to_string(files) + (files == 1 ? " file: " : " files: ") +
                       std::to_string(counts.tuned432) + " at 432 Hz, " +
                       std::to_string(counts.other) + " No432, " +
                       std::to_string(counts.noSteadyPitch) + " without a steady pitch";
    if (counts.silent > 0)
        line += ", " + std::to_string(counts.silent) + " silent";
    if (counts.failed > 0)
        line += ", " + std::to_string(counts.failed) + " not analysed";
    return line;
}

std::string resultSentence(const analysis::Analysis &result, const std::string &decimalSeparator)
{
    const std::string sentence = tuningSentence(result.tuning, decimalSeparator);
    // An unreliable tuning gets no verdict label, matching the counts, which place it under
    // neither 432 nor No432.
    if (!result.tuning.reliable)
        return sentence;
    return analysis::verdictLabel(result.verdict432) + (", " + sentence);
}

const analysis::Analysis *lastAnalysis(const std::vector<analysis::AnalysisOutcome> &outcomes)
{
    // Searched from the back, so the newest successful outcome wins over earlier ones.
    for (auto it = outcomes.rbegin(); it != outcomes.rend(); ++it)
        if (const auto *result = std::get_if<analysis::Analysis>(&*it))
            return result;
    return nullptr;
}

std::string fileCheckToolTip(const std::vector<analysis::InputFile> &inputs,
                             const std::vector<analysis::AnalysisOutcome> &outcomes,
                             const std::string &decimalSeparator)
{
    std::string text;
    // The test i-- > 0 walks from the last index down to 0 without wrapping the unsigned index;
    // text stays empty when no outcome is an Analysis.
    for (size_t i = outcomes.size(); i-- > 0;) {
        if (const auto *result = std::get_if<analysis::Analysis>(&outcomes[i])) {
            text = fileName(inputs[i]) + "\n" +
                   badgeToolTip(result->tuning, result->reference, decimalSeparator) + "\n" +
                   fixedText(result->secondsAnalysed, 1, decimalSeparator) + " s analysed";
            break;
        }
    }
    // With no outcome or one, the tooltip is the badge's part alone, with no count and no list.
    if (outcomes.size() < 2)
        return text;
    text = fileCountLine(countFiles(outcomes)) + "\n\n" + text + "\n";
    size_t listed = 0, failuresListed = 0;
    for (size_t i = 0; i < outcomes.size(); ++i) {
        // Past the first dozen, only failures: their reasons are shown nowhere else.
        const bool failed = std::holds_alternative<analysis::Failure>(outcomes[i]);
        // With 30 outcomes and 3 failures among indices 12 to 29, indices 0 to 11 are listed along
        // with those 3 failures, so listed is 15 and the tooltip ends with "… and 15 more".
        if (i >= kListedFiles && !(failed && failuresListed < kListedFiles))
            continue;
        text += "\n" + fileLine(inputs[i], outcomes[i], decimalSeparator);
        ++listed;
        // This adds 1 only for lines past the first dozen, so failures within the dozen do not use
        // up the second cap.
        failuresListed += i >= kListedFiles;
    }
    if (listed < outcomes.size())
        text += moreLine(outcomes.size() - listed);
    return text;
}

std::string failureList(const std::vector<analysis::InputFile> &inputs,
                        const std::vector<analysis::AnalysisOutcome> &outcomes)
{
    std::string text;
    size_t failures = 0;
    for (size_t i = 0; i < outcomes.size(); ++i) {
        const auto *failure = std::get_if<analysis::Failure>(&outcomes[i]);
        // ++failures counts every failure, even those past the cap, so the closing count is exact;
        // with 15 failures, 12 lines are written followed by "… and 3 more".
        if (failure == nullptr || ++failures > kListedFiles)
            continue;
        // Breaks go only between lines, so the list starts with no empty line; moreLine brings its
        // own break.
        if (!text.empty())
            text += "\n";
        text += analysis::failureLine(inputs[i].path.filename(), *failure);
    }
    if (failures > kListedFiles)
        text += moreLine(failures - kListedFiles);
    return text;
}

} // namespace selvane
