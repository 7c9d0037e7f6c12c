/*
 * Converts a HistoryEntry to one JSON object on a single line and back. historyLine writes every
 * field, with null where a figure is absent or not claimed. parseHistoryLine accepts a line only
 * when each required field is present with the right type; otherwise it returns nullopt, and
 * callers treat the line as unreadable. ordered_json keeps keys in the order they are written, so
 * equal entries give equal text, which the history file relies on when it matches lines against
 * entries.
 */
#include "HistoryLine.h"

#include "OutcomeText.h"
#include "ReferenceSearch.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <ctime>

namespace selvane {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char *kMeasurement = "measurement";
constexpr const char *kFile = "file";

std::optional<double> numberAt(const Json &object, const char *key)
{
    // Integers count as numbers too and come back as double; a missing key or another type gives
    // nullopt.
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number())
        return std::nullopt;
    return found->get<double>();
}

// A number that may be null; a missing key or another type is damage.
bool optionalNumberAt(const Json &object, const char *key, std::optional<double> &value)
{
    const auto found = object.find(key);
    // value is left untouched when false is returned.
    if (found == object.end() || !(found->is_null() || found->is_number()))
        return false;
    value = found->is_null() ? std::nullopt : std::optional(found->get<double>());
    return true;
}

std::optional<std::string> textAt(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

std::optional<bool> flagAt(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_boolean())
        return std::nullopt;
    return found->get<bool>();
}

} // namespace

std::string historyTime(std::chrono::system_clock::time_point time)
{
    // Whole seconds, in UTC whatever the local time zone.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    // The twenty characters and the terminator fit the 32-byte buffer.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string historyLine(const HistoryEntry &entry)
{
    const analysis::Analysis &result = entry.result;
    Json object;
    object["time"] = entry.time;
    // Any kind other than Measurement is written as file.
    object["kind"] = entry.kind == HistorySource::Measurement ? kMeasurement : kFile;
    object["source"] = entry.source;
    // Verdicts are stored as their labels; parsing compares them with the label for true.
    object["verdict"] = analysis::verdictLabel(result.verdict432);
    object["reference_verdict"] = analysis::verdictLabel(result.referenceVerdict432);
    object["reference"] = result.reference;
    // An unreliable estimate claims no figure, as in selvane-analyze's output.
    const bool figures = result.tuning.reliable && std::isfinite(result.tuning.a4Hz) &&
                         std::isfinite(result.tuning.cents);
    object["a4_hz"] = figures ? Json(result.tuning.a4Hz) : Json(nullptr);
    object["cents"] = figures ? Json(result.tuning.cents) : Json(nullptr);
    object["confidence"] = result.tuning.confidence;
    object["reliable"] = result.tuning.reliable;
    object["uncertainty_cents"] = figures && std::isfinite(result.tuning.uncertaintyCents)
                                      ? Json(result.tuning.uncertaintyCents)
                                      : Json(nullptr);
    object["no_signal"] = result.tuning.noSignal;
    // A tuning change becomes a nested object of three numbers; otherwise the field is null.
    if (const auto &change = result.tuning.change)
        object["change"] = {{"from_a4_hz", change->fromA4Hz},
                            {"to_a4_hz", change->toA4Hz},
                            {"at_seconds", change->atSeconds}};
    else
        object["change"] = nullptr;
    object["seconds"] = result.secondsAnalysed;
    object["transforms"] = result.transforms;
    object["zero_padded"] = result.zeroPadded;
    object["source_duration"] =
        result.source.durationSeconds ? Json(*result.source.durationSeconds) : Json(nullptr);
    object["sample_rate"] = result.source.sampleRate;
    object["channels"] = result.source.channels;
    // File names need not be UTF-8; such bytes become U+FFFD.
    return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<HistoryEntry> parseHistoryLine(const std::string &line)
{
    // With exceptions off, bad JSON gives a discarded value, which is not an object and so is
    // rejected.
    const Json object = Json::parse(line, nullptr, false);
    if (!object.is_object())
        return std::nullopt;
    const auto time = textAt(object, "time");
    const auto kind = textAt(object, "kind");
    const auto source = textAt(object, "source");
    const auto verdict = textAt(object, "verdict");
    const auto reference = numberAt(object, "reference");
    const auto confidence = numberAt(object, "confidence");
    const auto reliable = flagAt(object, "reliable");
    const auto seconds = numberAt(object, "seconds");
    const auto transforms = numberAt(object, "transforms");
    const auto zeroPadded = flagAt(object, "zero_padded");
    const auto rate = numberAt(object, "sample_rate");
    const auto channels = numberAt(object, "channels");
    // Fields that entries of earlier versions may lack.
    const auto referenceVerdict = textAt(object, "reference_verdict");
    // When these are missing, the reference verdict is worked out from the reference below, and
    // no_signal reads as false.
    const auto noSignal = flagAt(object, "no_signal");
    std::optional<TuningChange> change;
    // A change that is present but lacks a number rejects the line; a change that is null or of
    // another type reads as no change.
    if (const auto found = object.find("change"); found != object.end() && found->is_object()) {
        const auto from = numberAt(*found, "from_a4_hz");
        const auto to = numberAt(*found, "to_a4_hz");
        const auto at = numberAt(*found, "at_seconds");
        if (!from || !to || !at)
            return std::nullopt;
        change = TuningChange{*from, *to, *at};
    }
    std::optional<double> a4, cents, duration, uncertainty;
    // Every other field must be present with its type; a4_hz, cents, source_duration and
    // uncertainty_cents may be null but not absent.
    if (!time || !kind || (*kind != kMeasurement && *kind != kFile) || !source || !verdict ||
        !reference || !optionalNumberAt(object, "a4_hz", a4) ||
        !optionalNumberAt(object, "cents", cents) || !confidence || !reliable || !seconds || !transforms ||
        !zeroPadded || !rate || !channels || !optionalNumberAt(object, "source_duration", duration) ||
        !optionalNumberAt(object, "uncertainty_cents", uncertainty))
        return std::nullopt;

    HistoryEntry entry;
    entry.time = *time;
    entry.kind = *kind == kMeasurement ? HistorySource::Measurement : HistorySource::File;
    entry.source = *source;
    analysis::Analysis &result = entry.result;
    // Any verdict text other than the label for 432 reads as not 432.
    result.verdict432 = *verdict == analysis::verdictLabel(true);
    result.reference = static_cast<float>(*reference);
    result.referenceVerdict432 = referenceVerdict ? *referenceVerdict == analysis::verdictLabel(true)
                                                  : is432(result.reference);
    // A null figure reads as 0; reliable below is then false, so no figure is claimed.
    result.tuning.a4Hz = a4.value_or(0.0);
    result.tuning.cents = cents.value_or(0.0);
    result.tuning.confidence = *confidence;
    // An entry marked reliable but with a null a4_hz or cents reads back unreliable, matching what
    // historyLine writes when the figures are missing.
    result.tuning.reliable = *reliable && a4 && cents;
    result.tuning.uncertaintyCents = uncertainty.value_or(0.0);
    result.tuning.noSignal = noSignal.value_or(false);
    result.tuning.change = change;
    result.secondsAnalysed = *seconds;
    // Numbers arrive as double, and these casts drop any fractional part.
    result.transforms = static_cast<int>(*transforms);
    result.zeroPadded = *zeroPadded;
    result.source.durationSeconds = duration;
    result.source.sampleRate = static_cast<int>(*rate);
    result.source.channels = static_cast<int>(*channels);
    return entry;
}

} // namespace selvane
