/*
 * Formats the outcome of each input file as a text line or a JSON line, and sums up the files that
 * a folder search left out. Text lines give the input tuning, the tuning measured in the output
 * (folded onto the target's semitone), and the exact shift that was applied. JSON lines carry the
 * same figures, with measured values rounded to two decimals. The helpers at the top convert
 * between Hz and cents for this folding.
 */
#include "RetuneReport.h"

#include "JsonFigure.h"
#include "OutcomeText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace selvane::cli {
namespace {

using Json = nlohmann::ordered_json;

// A measured output this far from the target is pointed out.
constexpr double kTargetToleranceCents = 1.0;

double centsBetween(double fromHz, double toHz)
{
    // For example, going from 440 Hz to 432 Hz gives 1200 × log2(432/440), about -31.77 cents.
    return 1200.0 * std::log2(toHz / fromHz);
}

// The tuning estimate places A4 within one semitone (424 to 449.2 Hz), so
// it cannot tell a semitone or an octave apart: an output retuned to 880 Hz
// measures near 440. The miss is the step to the target within a semitone,
// and the output's tuning is shown as that step from the target.
double missCents(double toHz, double measuredHz)
{
    // std::remainder folds the difference into the range -50 to 50 cents. For example, with a
    // target of 880 Hz and a measured 440.5 Hz, the difference is about -1198.03 cents, and the
    // remainder is about +1.97 cents.
    return std::remainder(centsBetween(toHz, measuredHz), 100.0);
}

double measuredNear(double toHz, double measuredHz)
{
    // Continuing that example, 880 × 2^(1.97/1200) gives about 881.0 Hz, so the output reads as
    // being near the target rather than an octave below it.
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

// File names need not be UTF-8; such bytes become U+FFFD.
std::string dumped(const Json &object)
{
    // The -1 indent gives one compact line; ensure_ascii is false, so valid UTF-8 passes through
    // unescaped.
    return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json tuningObject(const TuningEstimate &tuning)
{
    Json object;
    // The Hz and cents figures are null when the estimate is unreliable, while confidence and
    // reliability are always present.
    object["a4_hz"] = tuning.reliable ? figure(tuning.a4Hz) : Json(nullptr);
    object["cents"] = tuning.reliable ? figure(tuning.cents) : Json(nullptr);
    object["confidence"] = figure(tuning.confidence);
    object["reliable"] = tuning.reliable;
    return object;
}

std::string alreadyAtTargetText(const RetuneLine &line, const retune::RetuneResult &result)
{
    char text[160];
    // The tag "as given" marks a tuning that was supplied with --from rather than measured;
    // snprintf truncates anything past 160 bytes.
    std::snprintf(text, sizeof text, "%.1f Hz%s, already within %.1f cents of %s Hz; ",
                  result.fromHz, result.fromMeasured ? "" : " as given",
                  retune::kAlreadyAtTargetCents, retune::targetLabel(line.request.toHz).c_str());
    return analysis::printablePath(line.input) + ": " + text +
           (line.request.dryRun ? "would be skipped" : "not written") + " (--force writes it)";
}

} // namespace

std::string resultText(const RetuneLine &line)
{
    const auto *result = std::get_if<retune::RetuneResult>(&line.outcome);
    // Failures give no text line here; they are reported through failureText.
    if (!result)
        return {};
    if (result->alreadyAtTarget)
        return alreadyAtTargetText(line, *result);
    const TuningEstimate &measured = result->outputTuning;
    // The measured figure is shown only when the file was written and measured reliably; a dry run
    // or an unreliable estimate shows the target itself.
    const double shown = result->written && measured.reliable
                             ? measuredNear(line.request.toHz, measured.a4Hz)
                             : line.request.toHz;
    char text[160];
    // The shift applied, exactly; the miss, if any, is told apart below.
    std::snprintf(text, sizeof text, "%.1f Hz%s -> %.1f Hz (shift %+.2f cents)", result->fromHz,
                  result->fromMeasured ? "" : " as given", shown, result->shiftCents);
    std::string out = analysis::printablePath(line.input) + ": " + text +
                      (result->written ? ", written " : ", would write ") +
                      analysis::printablePath(line.output);
    if (result->written && !measured.reliable) {
        out += " (no reliable tuning measured in the output)";
    } else if (result->written) {
        const double miss = missCents(line.request.toHz, measured.a4Hz);
        // A miss is mentioned only beyond kTargetToleranceCents, which is 1 cent.
        if (std::abs(miss) > kTargetToleranceCents) {
            std::snprintf(text, sizeof text, " (%+.1f cents from the target)", miss);
            out += text;
        }
    }
    return out;
}

std::string failureText(const std::filesystem::path &input, const retune::RetuneFailure &failure)
{
    std::string text =
        analysis::printablePath(input) + ": " + std::string(retune::reasonKeyword(failure.reason));
    // The colon and the detail are added only when there is a detail.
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
        object["error"] = std::string(retune::reasonKeyword(failure->reason));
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
        if (result.alreadyAtTarget)
            object["skipped"] = "already at the target";
        // output_tuning is null when nothing was written, as in a dry run or a skip.
        object["output_tuning"] = result.written ? tuningObject(result.outputTuning) : Json(nullptr);
    }
    return dumped(object);
}

std::string leftOutNote(const std::vector<retune::LeftOutFile> &files)
{
    // By reason, in order of first sight.
    std::vector<std::pair<retune::LeftOutReason, size_t>> counts;
    for (const retune::LeftOutFile &file : files) {
        // The counts keep each reason's first-seen order; a linear search suffices for the few
        // reasons there are.
        auto known = std::find_if(counts.begin(), counts.end(),
                                  [&](const auto &count) { return count.first == file.reason; });
        if (known == counts.end())
            counts.emplace_back(file.reason, 1);
        else
            ++known->second;
    }
    auto keyword = [](retune::LeftOutReason reason) {
        return std::string(retune::reasonKeyword(reason));
    };
    std::string text = "left out " + std::to_string(files.size()) +
                       (files.size() == 1 ? " file" : " files") + " found in the folders";
    // With only one reason its count equals the total, so only the keyword follows, as in "left
    // out 2 files found in the folders, <reason>".
    if (counts.size() == 1)
        text += ", " + keyword(counts[0].first);
    // This loop runs only when there are two or more reasons, giving ": 2 <reason>, 1 <reason>".
    for (size_t i = 0; counts.size() > 1 && i < counts.size(); ++i)
        text += (i > 0 ? ", " : ": ") + std::to_string(counts[i].second) + " " +
                keyword(counts[i].first);
    return text + "; a file named alone is always taken";
}

std::string leftOutJson(const retune::LeftOutFile &file)
{
    Json object;
    object["path"] = file.input.string();
    object["written"] = false;
    object["skipped"] = std::string(retune::reasonKeyword(file.reason));
    return dumped(object);
}

} // namespace selvane::cli
