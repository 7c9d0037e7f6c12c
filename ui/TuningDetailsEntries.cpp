#include "TuningDetailsEntries.h"

#include "OutcomeText.h"
#include "TuningText.h"

namespace selvane {

DetailsEntry measurementEntry(const TuningDetails &details, std::optional<float> reference,
                              const std::string &decimalSeparator)
{
    picture::PictureData data;
    data.title = reference ? "Measurement" : "Measuring…";
    data.details = details;
    data.reference = reference;
    data.decimalSeparator = decimalSeparator;
    return {data.title + ": " + tuningSentence(details.overall, decimalSeparator), data};
}

std::vector<DetailsEntry> fileCheckEntries(const std::vector<analysis::InputFile> &inputs,
                                           const std::vector<analysis::AnalysisOutcome> &outcomes,
                                           const std::string &decimalSeparator)
{
    std::vector<DetailsEntry> entries;
    for (size_t i = 0; i < outcomes.size() && i < inputs.size(); ++i) {
        const std::filesystem::path name = inputs[i].path.filename();
        if (const auto *failure = std::get_if<analysis::Failure>(&outcomes[i])) {
            entries.push_back({analysis::failureLine(name, *failure), std::nullopt});
            continue;
        }
        const auto &result = std::get<analysis::Analysis>(outcomes[i]);
        picture::PictureData data;
        data.title = analysis::printablePath(name);
        data.details = result.tuningDetails;
        data.reference = result.reference;
        data.decimalSeparator = decimalSeparator;
        entries.push_back({data.title + ": " + analysis::verdictLabel(result.verdict432) + ", " +
                               tuningSentence(result.tuning, decimalSeparator),
                           data});
    }
    return entries;
}

} // namespace selvane
