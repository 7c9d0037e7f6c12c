/*
 * Writes one readable line for each successful result, and nothing at all for a failure. When the
 * tuning changes, it adds an indented second line. The file also defines referenceLabel and
 * tuningFigure, which the CSV, JSON and timeline writers use so that every output prints the same
 * figures.
 */
#include "ResultWriter.h"

#include "DisplayText.h"
#include "OutcomeText.h"
#include "TuningText.h"

#include <cctype>
#include <cstdio>

namespace selvane::cli {
namespace {

class TextWriter final : public ResultWriter {
public:
    explicit TextWriter(std::ostream &out) : out_(out) {}

    void write(const std::filesystem::path &path, const analysis::AnalysisOutcome &outcome) override
    {
        const auto *result = std::get_if<analysis::Analysis>(&outcome);
        // A failure produces no output here, because its message is left to the caller.
        if (!result)
            return;
        char seconds[32];
        // The seconds are printed with two decimals, so 20.0649 shows as "20.06".
        std::snprintf(seconds, sizeof seconds, "%.2f", result->secondsAnalysed);
        const TuningEstimate &tuning = result->tuning;
        out_ << analysis::printablePath(path) << ": " << tuningPhrase(tuning) << ", "
             << analysis::verdictLabel(result->verdict432) << ", " << seconds << " s analysed"
             << (result->zeroPadded ? " (shorter than one transform, zero-padded)" : "");
        // The confidence is shown only next to a reliable figure.
        if (tuning.reliable)
            out_ << ", confidence " << tuningFigure(tuning.confidence, 2);
        // With no signal there is nothing to compare, so the reference is left out.
        if (!tuning.noSignal)
            out_ << ", reference " << referenceLabel(result->reference) << " Hz";
        out_ << '\n';
        // Only the first character of the change sentence is lowered, to suit its indented place
        // after the result line.
        if (tuning.change)
            out_ << "  " << lowerFirst(tuningChangeSentence(tuning, ".")) << '\n';
    }

private:
    // "A4 = 432.07 ± 0.12 Hz (-31.5 c)"; cents above 440 Hz carry a plus
    // sign. "no steady pitch" or "no signal" where there is no figure.
    static std::string tuningPhrase(const TuningEstimate &tuning)
    {
        // noSignal is tested before reliable, so an estimate with no signal always reads "no
        // signal".
        if (tuning.noSignal)
            return "no signal";
        if (!tuning.reliable)
            return "no steady pitch";
        std::string cents = tuningFigure(tuning.cents, 1);
        // Some examples: 12.34 gives "12.3", which becomes "+12.3". -31.5 stays "-31.5". -0.04
        // rounds to "0.0" and gets no sign.
        if (!cents.starts_with('-') && cents != "0.0")
            cents.insert(0, "+");
        return "A4 = " + tuningFigure(tuning.a4Hz, 2) + " ± " + tuningFigure(uncertaintyHz(tuning), 2) +
               " Hz (" + cents + " c)";
    }

    static std::string lowerFirst(std::string text)
    {
        // The cast to unsigned char keeps std::tolower defined for bytes above 127. Only the first
        // byte changes.
        if (!text.empty())
            text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
        return text;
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
    // For example, -0.004 at two decimals formats as "-0.00". Every character is '-', '0' or '.',
    // so the sign is dropped and the result is "0.00". A value such as "-10.00" keeps its sign.
    if (figure.starts_with('-') && figure.find_first_not_of("-0.") == std::string::npos)
        figure.erase(0, 1); // a value that rounds to zero has no sign
    return figure;
}

} // namespace selvane::cli
