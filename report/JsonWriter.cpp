/*
 * Builds one JSON object per outcome and writes it on a single line. It uses nlohmann's
 * ordered_json, so the keys appear in the order they are set. A result carries the reference as
 * both a number and text, the verdicts, the source facts, a nested tuning object, notes when there
 * are any and, on request, the timeline. A failure carries only the path, error and message.
 * Tuning figures are formatted by tuningFigure and parsed back, so each JSON number equals the
 * figure the text and CSV outputs print.
 */
#include "ResultWriter.h"

#include "OutcomeText.h"
#include "TimelineOutput.h"

#include <nlohmann/json.hpp>

#include <charconv>

namespace selvane::cli {
namespace {

using Json = nlohmann::ordered_json;

// If the text does not parse, std::from_chars leaves value untouched, so the result is 0.0. For
// example, "432.07" gives 432.07.
double numberOf(const std::string &text)
{
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The number the reference text shows, so that both fields agree.
double referenceNumber(float reference)
{
    return numberOf(referenceLabel(reference));
}

// The value is rounded through the shared two-decimal text. For example, 432.0749 becomes "432.07"
// and then 432.07, and -0.001 becomes "0.00" and then 0.
Json figure(double value) { return numberOf(tuningFigure(value, 2)); }

// Two decimals say all the estimate knows; an unreliable one claims no figure.
Json tuningObject(const TuningEstimate &tuning)
{
    // The confidence is always present, even when the estimate is unreliable. The change key is
    // always present too, as either an object or null.
    Json object;
    object["a4_hz"] = tuning.reliable ? figure(tuning.a4Hz) : Json(nullptr);
    object["cents"] = tuning.reliable ? figure(tuning.cents) : Json(nullptr);
    object["uncertainty_cents"] = tuning.reliable ? figure(tuning.uncertaintyCents) : Json(nullptr);
    object["confidence"] = figure(tuning.confidence);
    object["reliable"] = tuning.reliable;
    object["no_signal"] = tuning.noSignal;
    object["changes"] = tuning.change.has_value();
    if (tuning.change)
        object["change"] = {{"from_a4_hz", figure(tuning.change->fromA4Hz)},
                            {"to_a4_hz", figure(tuning.change->toA4Hz)},
                            {"at_seconds", figure(tuning.change->atSeconds)}};
    else
        object["change"] = nullptr;
    return object;
}

// source_duration becomes null when the source does not report its length. The notes key is left
// out entirely when there are no notes. seconds_analysed is written unrounded.
Json resultObject(const std::string &path, const analysis::Analysis &result)
{
    Json object;
    object["path"] = path;
    object["reference"] = referenceNumber(result.reference);
    object["reference_text"] = referenceLabel(result.reference);
    object["verdict"] = analysis::verdictLabel(result.verdict432);
    object["reference_verdict"] = analysis::verdictLabel(result.referenceVerdict432);
    object["transforms"] = result.transforms;
    object["seconds_analysed"] = result.secondsAnalysed;
    object["zero_padded"] = result.zeroPadded;
    object["source_duration"] =
        result.source.durationSeconds ? Json(*result.source.durationSeconds) : Json(nullptr);
    object["sample_rate"] = result.source.sampleRate;
    object["channels"] = result.source.channels;
    object["tuning"] = tuningObject(result.tuning);
    if (!result.notes.empty())
        object["notes"] = result.notes;
    return object;
}

Json failureObject(const std::string &path, const analysis::Failure &failure)
{
    Json object;
    object["path"] = path;
    object["error"] = std::string(reasonKeyword(failure.reason));
    object["message"] = failure.detail;
    return object;
}

class JsonWriter final : public ResultWriter {
public:
    JsonWriter(std::ostream &out, bool timeline) : out_(out), timeline_(timeline) {}

    void write(const std::filesystem::path &path, const analysis::AnalysisOutcome &outcome) override
    {
        // Analysis goes to resultObject and every other alternative goes to failureObject, which
        // must accept it.
        Json object = std::visit(
            [&](const auto &value) {
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, analysis::Analysis>)
                    return resultObject(path.string(), value);
                else
                    return failureObject(path.string(), value);
            },
            outcome);
        // A timeline is added only for a result and only when the writer was built with the flag.
        // Its key comes after all the others.
        if (const auto *result = std::get_if<analysis::Analysis>(&outcome); result && timeline_)
            object["timeline"] = timelineJson(result->tuningDetails.timeline);
        // File names need not be UTF-8; such bytes become U+FFFD rather than
        // aborting the output.
        out_ << object.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    }

private:
    std::ostream &out_;
    // This flag is set once at construction and decides whether results carry a timeline key.
    bool timeline_;
};

} // namespace

std::unique_ptr<ResultWriter> makeJsonWriter(std::ostream &out, bool timeline)
{
    return std::make_unique<JsonWriter>(out, timeline);
}

} // namespace selvane::cli
