/*
 * Writes the numbers panel's lines from the overall estimate, the seconds analysed, the reference
 * and the tuning-change sentence, with every decimal in the data's separator. Whether there is a
 * signal, and then whether it is reliable, chooses the first lines and whether the confidence and
 * the reference appear.
 */
#include "PictureNumbers.h"

#include "DisplayText.h"
#include "TuningText.h"

#include <cmath>

namespace selvane::picture {
namespace {

// Cents above 440 Hz carry a plus sign; a figure that rounds to zero none.
std::string signedCents(double cents, const std::string &separator)
{
    const std::string text = fixedText(cents, 2, separator);
    // The sign is chosen on the value rounded to hundredths. For 0.003 or -0.004 the figure is
    // zero, so zero is written without a sign, while 0.2 gives "+" before its text.
    const double shown = std::round(cents * 100.0) / 100.0;
    if (shown == 0.0)
        return fixedText(0.0, 2, separator);
    return shown > 0.0 ? "+" + text : text;
}

} // namespace

std::vector<std::string> pictureNumbers(const PictureData &data)
{
    const TuningEstimate &tuning = data.details.overall;
    const std::string &separator = data.decimalSeparator;
    std::vector<std::string> lines;
    // Only one of the three cases is written: no signal, no steady pitch, or the estimate's three
    // lines.
    if (tuning.noSignal) {
        lines.push_back("No signal");
    } else if (!tuning.reliable) {
        lines.push_back("No steady pitch");
    } else {
        lines.push_back("A4 = " + fixedText(tuning.a4Hz, 2, separator) + " Hz");
        lines.push_back(signedCents(tuning.cents, separator) + " cents");
        lines.push_back("± " + fixedText(uncertaintyHz(tuning), 2, separator) + " Hz (± " +
                        fixedText(tuning.uncertaintyCents, 2, separator) + " cents)");
    }
    // Confidence is shown whenever there is a signal, even with no steady pitch; 0.834 is written
    // as 83.
    if (!tuning.noSignal)
        lines.push_back("Confidence " + std::to_string(std::lround(tuning.confidence * 100.0)) +
                        " %");
    lines.push_back(fixedText(data.details.secondsAnalysed, 1, separator) + " s analysed");
    if (data.reference && !tuning.noSignal)
        lines.push_back("Reference found: " + referenceText(*data.reference, separator) + " Hz");
    // The sentence is empty when the tuning does not change, and then no line is added.
    if (const std::string change = tuningChangeSentence(tuning, separator); !change.empty())
        lines.push_back(change);
    return lines;
}

} // namespace selvane::picture
