#include "ResultWriter.h"

#include "DisplayText.h"
#include "OutcomeText.h"

#include <cstdio>

namespace selvane::cli {
namespace {

class TextWriter final : public ResultWriter {
public:
    explicit TextWriter(std::ostream &out) : out_(out) {}

    void write(const std::filesystem::path &path, const analysis::AnalysisOutcome &outcome) override
    {
        const auto *result = std::get_if<analysis::Analysis>(&outcome);
        if (!result)
            return;
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", result->secondsAnalysed);
        out_ << analysis::printablePath(path) << ": " << referenceLabel(result->reference) << " Hz, "
             << analysis::verdictLabel(result->verdict432) << ", " << seconds << " s analysed"
             << (result->zeroPadded ? " (shorter than one transform, zero-padded)" : "") << ", "
             << tuningPhrase(result->tuning) << '\n';
    }

private:
    // "A4 = 432.07 Hz (-31.5 cents), confidence 0.83"; cents above 440 Hz
    // carry a plus sign.
    static std::string tuningPhrase(const TuningEstimate &tuning)
    {
        if (!tuning.reliable)
            return "no reliable tuning";
        std::string cents = tuningFigure(tuning.cents, 1);
        if (!cents.starts_with('-') && cents != "0.0")
            cents.insert(0, "+");
        return "A4 = " + tuningFigure(tuning.a4Hz, 2) + " Hz (" + cents + " cents), confidence " +
               tuningFigure(tuning.confidence, 2);
    }

    std::ostream &out_;
};

} // namespace

std::unique_ptr<ResultWriter> makeTextWriter(std::ostream &out)
{
    return std::make_unique<TextWriter>(out);
}

std::string referenceLabel(float reference)
{
    return referenceText(reference, ".");
}

std::string tuningFigure(double value, int decimals)
{
    std::string figure = fixedText(value, decimals, ".");
    if (figure.starts_with('-') && figure.find_first_not_of("-0.") == std::string::npos)
        figure.erase(0, 1); // a value that rounds to zero has no sign
    return figure;
}

} // namespace selvane::cli
