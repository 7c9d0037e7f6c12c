#include "RetuneReport.h"

#include "JsonFigure.h"
#include "OutcomeText.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>

namespace selvane::cli {
namespace {

using Json = nlohmann::ordered_json;

// A measured output this far from the target is pointed out.
constexpr double kTargetToleranceCents = 1.0;

double centsBetween(double fromHz, double toHz)
{
    return 1200.0 * std::log2(toHz / fromHz);
}

// The tuning estimate places A4 within one semitone (424 to 449.2 Hz), so
// it cannot tell a semitone or an octave apart: an output retuned to 880 Hz
// measures near 440. The miss is the step to the target within a semitone,
// and the output's tuning is shown as that step from the target.
double missCents(double toHz, double measuredHz)
{
    return std::remainder(centsBetween(toHz, measuredHz), 100.0);
}

double measuredNear(double toHz, double measuredHz)
{
    return toHz * std::exp2(missCents(toHz, measuredHz) / 1200.0);
}

std::string printable(const std::string &text)
{
    return analysis::printablePath(std::filesystem::path(text));
}

const char *methodName(retune::RetuneMethod method)
{
    return method == retune::RetuneMethod::Resample ? "resample" : "keep-tempo";
}

// Figures to two decimals, as selvane-analyze gives them.
Json figure(double value) { return jsonFigure(value, 2); }

Json tuningObject(const TuningEstimate &tuning)
{
    Json object;
    object["a4_hz"] = tuning.reliable ? figure(tuning.a4Hz) : Json(nullptr);
    object["cents"] = tuning.reliable ? figure(tuning.cents) : Json(nullptr);
    object["confidence"] = figure(tuning.confidence);
    object["reliable"] = tuning.reliable;
    return object;
}

} // namespace

std::string resultText(const RetuneLine &line)
{
    const auto *result = std::get_if<retune::RetuneResult>(&line.outcome);
    if (!result)
        return {};
    const TuningEstimate &measured = result->outputTuning;
    const double shown = result->written && measured.reliable
                             ? measuredNear(line.request.toHz, measured.a4Hz)
                             : line.request.toHz;
    char text[160];
    std::snprintf(text, sizeof text, "%.1f Hz%s -> %.1f Hz (%+.1f cents)", result->fromHz,
                  result->fromMeasured ? "" : " as given", shown,
                  centsBetween(result->fromHz, shown));
    std::string out = analysis::printablePath(line.input) + ": " + text +
                      (result->written ? ", written " : ", would write ") +
                      analysis::printablePath(line.output);
    if (result->written && !measured.reliable) {
        out += " (no reliable tuning measured in the output)";
    } else if (result->written) {
        const double miss = missCents(line.request.toHz, measured.a4Hz);
        if (std::abs(miss) > kTargetToleranceCents) {
            std::snprintf(text, sizeof text, " (%+.1f cents from the target)", miss);
            out += text;
        }
    }
    return out;
}

std::string failureText(const std::filesystem::path &input, const retune::RetuneFailure &failure)
{
    std::string text = analysis::printablePath(input) + ": " + failure.reason;
    if (!failure.detail.empty())
        text += ": " + printable(failure.detail);
    return text;
}

std::string resultJson(const RetuneLine &line)
{
    Json object;
    object["path"] = line.input.string();
    object["output"] = line.output.string();
    if (const auto *failure = std::get_if<retune::RetuneFailure>(&line.outcome)) {
        object["error"] = failure->reason;
        object["message"] = failure->detail;
    } else {
        const auto &result = std::get<retune::RetuneResult>(line.outcome);
        object["method"] = methodName(line.request.method);
        // Measured figures are rounded; given ones stay as the user typed them.
        object["from_hz"] = result.fromMeasured ? figure(result.fromHz) : Json(result.fromHz);
        object["from"] = result.fromMeasured ? "measured" : "given";
        object["to_hz"] = line.request.toHz;
        object["shift_cents"] = figure(result.shiftCents);
        object["written"] = result.written;
        object["output_tuning"] = result.written ? tuningObject(result.outputTuning) : Json(nullptr);
    }
    // File names need not be UTF-8; such bytes become U+FFFD.
    return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace selvane::cli
