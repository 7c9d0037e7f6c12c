/*
 * Turns a list of tuning stretches into a JSON array with one object per stretch. Keys keep the
 * order in which they are set, and the figures are rounded to two decimals.
 */
#include "TimelineOutput.h"

#include "JsonFigure.h"

namespace selvane::cli {
namespace {

using Json = nlohmann::ordered_json;

Json figure(double value)
{
    return jsonFigure(value, 2);
}

} // namespace

Json timelineJson(const std::vector<TuningStretch> &timeline)
{
    Json stretches = Json::array();
    for (const TuningStretch &stretch : timeline) {
        const TuningEstimate &tuning = stretch.tuning;
        Json object;
        object["start"] = figure(stretch.startSeconds);
        object["end"] = figure(stretch.endSeconds);
        // An unreliable estimate gives null for all three figures. Start, end and "reliable":
        // false are still written, so every object has the same keys.
        object["a4_hz"] = tuning.reliable ? figure(tuning.a4Hz) : Json(nullptr);
        object["cents"] = tuning.reliable ? figure(tuning.cents) : Json(nullptr);
        object["uncertainty_cents"] = tuning.reliable ? figure(tuning.uncertaintyCents) : Json(nullptr);
        object["reliable"] = tuning.reliable;
        stretches.push_back(std::move(object));
    }
    return stretches;
}

} // namespace selvane::cli
