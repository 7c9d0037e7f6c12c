/*
 * Builds the text, warning flag and tooltip shown while listening from one session status, and
 * tracks whether the dropout count rose recently. DropoutWatch compares each count with the one it
 * was last given, so it needs every status in turn, on one thread.
 */
#include "ListenIndicator.h"

#include <cstdio>

namespace selvane {
namespace {

// Formats one number with a printf format into a 32-byte buffer; snprintf cuts off anything
// longer.
std::string figure(const char *format, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// "−31.6" with a true minus sign, "+2.0"
std::string cents(double value)
{
    // The plus flag signs every value, so 2 gives "+2.0" and -31.62 gives "-31.6"; the ASCII
    // hyphen is then replaced by U+2212, which takes three bytes in UTF-8.
    std::string text = figure("%+.1f", value);
    if (text[0] == '-')
        text.replace(0, 1, "\u2212");
    return text;
}

} // namespace

ListenIndicator listenIndicator(const listen::ListenStatus &status, double targetA4,
                                bool dropoutsLately)
{
    const std::string target = figure("%g", targetA4);
    ListenIndicator indicator;
    indicator.text = "Listening at " + target + " Hz: ";
    // A silent output replaces the whole reading; otherwise " assumed" marks a source tuning that
    // was neither measured nor given.
    if (status.outputSilent)
        indicator.text += listen::kSilentOutputWarning;
    else
        indicator.text += figure("%.1f", status.sourceA4) + (status.measured || status.fixed ? "" : " assumed") +
                          " \u2192 " + target + " Hz, " + cents(status.shiftCents) + " c";
    if (dropoutsLately)
        indicator.text += ", " + std::to_string(status.underruns) +
                          (status.underruns == 1 ? " dropout" : " dropouts");
    indicator.warning = status.outputSilent || dropoutsLately;
    indicator.details =
        std::string(status.measured ? "Tuning measured over the last 20 s"
                    : status.fixed  ? "Tuning given"
                                    : "Measuring the tuning; until it is sure 440 Hz is assumed") +
        "\nPlaying into " + status.output + ", latency " +
        figure("%.0f", status.latencySeconds * 1000.0) + " ms\nDropouts: " +
        std::to_string(status.underruns);
    if (status.lastDropout != listen::DropoutCause::None)
        indicator.details += std::string(", the last as ") + listen::dropoutCauseText(status.lastDropout);
    if (!status.formatNote.empty())
        indicator.details += "\n" + status.formatNote;
    return indicator;
}

bool DropoutWatch::lately(uint64_t count, Clock::time_point now)
{
    // Only a rise counts: a first call with 0 sets nothing, and a falling count is just stored.
    // Example: 3 arrives at t = 0 after 0; lately is true at 9.9 s and false from 10 s on, because
    // the comparison is strict.
    if (count > count_) {
        rose_ = now;
        roseOnce_ = true;
    }
    count_ = count;
    return roseOnce_ && now - rose_ < kDropoutsShownFor;
}

} // namespace selvane
