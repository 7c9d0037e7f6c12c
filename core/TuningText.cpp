/*
 * Builds the window's texts about a tuning estimate: the main sentence, the sentence on a change,
 * minutes-and-seconds times and the badge's tool tip, which joins the first two with the reference
 * found. Every number goes through fixedText with the caller's decimal separator.
 */
#include "TuningText.h"

#include "DisplayText.h"

#include <algorithm>
#include <cmath>

namespace selvane {

std::string tuningSentence(const TuningEstimate &tuning, const std::string &decimalSeparator)
{
    if (tuning.noSignal)
        return "No signal: the audio is silent";
    if (!tuning.reliable)
        return "No steady pitch was found in this audio";
    // Rounded first, so that a deviation shown as 0.0 says neither below nor above.
    const double cents = std::round(tuning.cents * 10.0) / 10.0;
    // For example, -0.04 rounds to -0.0, which is not below 0.0, so it reads "from".
    const char *side = cents < 0.0 ? " cents below 440 Hz" : cents > 0.0 ? " cents above 440 Hz"
                                                                         : " cents from 440 Hz";
    const std::string where = fixedText(std::abs(cents), 1, decimalSeparator) + side;
    const long percent = std::lround(tuning.confidence * 100.0);
    // The ± figure is the uncertainty in Hz from uncertaintyHz, shown to two decimals like A4.
    return "A4 = " + fixedText(tuning.a4Hz, 2, decimalSeparator) + " ± " +
           fixedText(uncertaintyHz(tuning), 2, decimalSeparator) + " Hz, " + where +
           " (confidence " + std::to_string(percent) + " %)";
}

std::string tuningChangeSentence(const TuningEstimate &tuning, const std::string &decimalSeparator)
{
    if (!tuning.change)
        return {};
    // The change's tunings are shown to one decimal, coarser than the main sentence's A4.
    return "Tuning changes from " + fixedText(tuning.change->fromA4Hz, 1, decimalSeparator) +
           " to " + fixedText(tuning.change->toA4Hz, 1, decimalSeparator) + " Hz at " +
           clockText(tuning.change->atSeconds);
}

std::string clockText(double seconds)
{
    // Negative times show as 0:00. For example, 725.4 s rounds to 725, which gives 12:05.
    const long whole = std::lround(std::max(0.0, seconds));
    const long secondsPart = whole % 60;
    return std::to_string(whole / 60) + (secondsPart < 10 ? ":0" : ":") + std::to_string(secondsPart);
}

std::string badgeToolTip(const TuningEstimate &tuning, float reference,
                         const std::string &decimalSeparator)
{
    std::string tip = tuningSentence(tuning, decimalSeparator);
    if (const std::string change = tuningChangeSentence(tuning, decimalSeparator); !change.empty())
        tip += "\n" + change;
    if (!tuning.noSignal)
        tip += "\nReference found: " + referenceText(reference, decimalSeparator) + " Hz";
    return tip;
}

} // namespace selvane
