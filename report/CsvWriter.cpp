/*
 * Turns each analysis outcome into one CSV row under a header that is written once, when the
 * writer is built. A success fills the path, verdict, source and tuning columns and leaves error
 * and message empty. A failure fills only the path, error and message and leaves every other
 * column empty. Tuning figures are blank unless the estimate is reliable, and the change columns
 * are blank when no change was found. row() joins the fields with commas and ends each row with a
 * newline.
 */
#include "ResultWriter.h"

#include "OutcomeText.h"

#include <charconv>
#include <initializer_list>
#include <string_view>

namespace selvane::cli {
namespace {

// Both branches of write() must supply their 22 values in exactly this column order, or the values
// land under the wrong names.
constexpr std::string_view kHeader =
    "path,reference,verdict,transforms,seconds_analysed,zero_padded,source_duration,"
    "sample_rate,channels,error,message,tuning_a4_hz,tuning_cents,tuning_confidence,"
    "tuning_reliable,tuning_uncertainty_cents,reference_verdict,no_signal,tuning_changes,"
    "tuning_change_from_a4_hz,tuning_change_to_a4_hz,tuning_change_at_seconds";

// Quoted when it holds a separator, a quote or a line break; quotes doubled.
std::string field(std::string_view text)
{
    // Text with no separator, quote or line break passes through unchanged. For example, a,b
    // becomes "a,b", and say "hi" becomes "say ""hi""".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

const char *boolean(bool value) { return value ? "true" : "false"; }

// std::to_chars with no format gives the shortest text that reads back to the same double, so
// 20.06 becomes "20.06" rather than a padded fixed form.
std::string number(double value)
{
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

class CsvWriter final : public ResultWriter {
public:
    // The header goes out in the constructor, so a run with no inputs still produces a header
    // line.
    explicit CsvWriter(std::ostream &out) : out_(out) { out_ << kHeader << '\n'; }

    void write(const std::filesystem::path &path, const analysis::AnalysisOutcome &outcome) override
    {
        // Each tuning figure and the duration becomes an empty string when it has no value. Empty
        // fields keep the column count fixed.
        if (const auto *result = std::get_if<analysis::Analysis>(&outcome)) {
            const auto &source = result->source;
            const auto &tuning = result->tuning;
            row({field(path.string()), referenceLabel(result->reference),
                 analysis::verdictLabel(result->verdict432), std::to_string(result->transforms),
                 number(result->secondsAnalysed), result->zeroPadded ? "true" : "false",
                 source.durationSeconds ? number(*source.durationSeconds) : "",
                 std::to_string(source.sampleRate), std::to_string(source.channels), "", "",
                 tuning.reliable ? tuningFigure(tuning.a4Hz, 2) : "",
                 tuning.reliable ? tuningFigure(tuning.cents, 2) : "",
                 tuningFigure(tuning.confidence, 2), boolean(tuning.reliable),
                 tuning.reliable ? tuningFigure(tuning.uncertaintyCents, 2) : "",
                 analysis::verdictLabel(result->referenceVerdict432), boolean(tuning.noSignal),
                 boolean(tuning.change.has_value()),
                 tuning.change ? tuningFigure(tuning.change->fromA4Hz, 2) : "",
                 tuning.change ? tuningFigure(tuning.change->toA4Hz, 2) : "",
                 tuning.change ? tuningFigure(tuning.change->atSeconds, 2) : ""});
        } else {
            // This branch takes the outcome to hold a Failure. Any other alternative would make
            // std::get throw std::bad_variant_access.
            const auto &failure = std::get<analysis::Failure>(outcome);
            row({field(path.string()), "", "", "", "", "", "", "", "",
                 field(analysis::reasonKeyword(failure.reason)), field(failure.detail), "", "", "",
                 "", "", "", "", "", "", "", ""});
        }
    }

private:
    // Commas go only between fields, so the last field has none after it.
    void row(std::initializer_list<std::string> fields)
    {
        bool first = true;
        for (const std::string &f : fields) {
            out_ << (first ? "" : ",") << f;
            first = false;
        }
        out_ << '\n';
    }

    // The writer keeps only a reference, so the stream must outlive it.
    std::ostream &out_;
};

} // namespace

// This exposes the quoting rule so the timeline CSV quotes paths in the same way.
std::string csvField(std::string_view text) { return field(text); }

std::unique_ptr<ResultWriter> makeCsvWriter(std::ostream &out)
{
    return std::make_unique<CsvWriter>(out);
}

} // namespace selvane::cli
