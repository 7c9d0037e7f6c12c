/*
 * Writes one CSV row per tuning stretch of each successful result, under a header written at
 * construction. Failures add no rows. The path is quoted once per file and repeated on each row.
 * The start and end are always filled, while the figures are empty for an unreliable stretch.
 */
#include "TimelineOutput.h"

namespace selvane::cli {
namespace {

class TimelineCsvWriter final : public ResultWriter {
public:
    explicit TimelineCsvWriter(std::ostream &out) : out_(out)
    {
        out_ << kTimelineCsvHeader;
    }

    void write(const std::filesystem::path &path, const analysis::AnalysisOutcome &outcome) override
    {
        const auto *result = std::get_if<analysis::Analysis>(&outcome);
        if (!result)
            return;
        const std::string quotedPath = csvField(path.string());
        for (const TuningStretch &stretch : result->tuningDetails.timeline) {
            const TuningEstimate &tuning = stretch.tuning;
            const auto figure = [&](double value) {
                // An unreliable stretch gives an empty field, which keeps all seven columns in
                // place.
                return tuning.reliable ? tuningFigure(value, 2) : std::string();
            };
            out_ << quotedPath << ',' << tuningFigure(stretch.startSeconds, 2) << ','
                 << tuningFigure(stretch.endSeconds, 2) << ',' << figure(tuning.a4Hz) << ','
                 << figure(tuning.cents) << ',' << figure(tuning.uncertaintyCents) << ','
                 << (tuning.reliable ? "true" : "false") << '\n';
        }
    }

private:
    std::ostream &out_;
};

} // namespace

std::unique_ptr<ResultWriter> makeTimelineCsvWriter(std::ostream &out)
{
    return std::make_unique<TimelineCsvWriter>(out);
}

} // namespace selvane::cli
