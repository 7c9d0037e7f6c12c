#pragma once

#include "ResultWriter.h"
#include "TuningDetails.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <ostream>
#include <string_view>
#include <vector>

namespace selvane::cli {

// --timeline: the stretches' estimates as JSON, [{"start": s, "end": s,
// "a4_hz": ..., "cents": ..., "uncertainty_cents": ..., "reliable": ...}],
// two decimals, null figures where a stretch holds no steady pitch.
nlohmann::ordered_json timelineJson(const std::vector<TuningStretch> &timeline);

// The first line of a timeline CSV.
constexpr std::string_view kTimelineCsvHeader = "path,start,end,a4_hz,cents,uncertainty_cents,reliable\n";

// --timeline-csv: a header row, then a row per stretch of every file
// analysed (path,start,end,a4_hz,cents,uncertainty_cents,reliable); empty
// figures where a stretch holds no steady pitch. Failed files add no rows.
std::unique_ptr<ResultWriter> makeTimelineCsvWriter(std::ostream &out);

} // namespace selvane::cli
