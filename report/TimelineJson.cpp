/*
 * Turns a list of stretches into a JSON array with one object per stretch. Figures are rounded
 * through tuningFigure to two decimals and parsed back, so they match the CSV. Start and end are
 * always numbers, while the figures of an unreliable stretch are null. An empty timeline gives []
 * rather than null.
 */
#include "TimelineOutput.h"

#include <charconv>

namespace selvane::cli {
namespace {

using Json = nlohmann::ordered_json;

// The figure the other outputs print, as a number.
Json figure(double value)
{
    const std::string text = tuningFigure(value, 2);
    double number = 0.0;
    // If parsing fails, number stays at 0.0.
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

} // namespace

Json timelineJson(const std::vector<TuningStretch> &timeline)
{
    // Starting from Json::array() makes an empty timeline serialise as [] rather than null.
    Json stretches = Json::array();
    for (const TuningStretch &stretch : timeline) {
        const TuningEstimate &tuning = stretch.tuning;
        Json object;
        object["start"] = figure(stretch.startSeconds);
        object["end"] = figure(stretch.endSeconds);
        object["a4_hz"] = tuning.reliable ? figure(tuning.a4Hz) : Json(nullptr);
        object["cents"] = tuning.reliable ? figure(tuning.cents) : Json(nullptr);
        object["uncertainty_cents"] = tuning.reliable ? figure(tuning.uncertaintyCents) : Json(nullptr);
        object["reliable"] = tuning.reliable;
        stretches.push_back(std::move(object));
    }
    return stretches;
}

} // namespace selvane::cli
