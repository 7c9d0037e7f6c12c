/*
 * Writes one line per successful analysis to a stream. It also provides text helpers for the
 * outputs: printable paths, failure lines, and reference and verdict labels.
 */
#include "ResultWriter.h"

#include "DisplayText.h"

#include <cstdio>

namespace selvane::cli {
namespace {

class TextWriter final : public ResultWriter {
public:
    explicit TextWriter(std::ostream &out) : out_(out) {}

    void write(const std::filesystem::path &path, const analysis::AnalysisOutcome &outcome) override
    {
        const auto *result = std::get_if<analysis::Analysis>(&outcome);
        // A failed outcome writes nothing here; failureLine formats those.
        if (!result)
            return;
        char seconds[32];
        // Two decimals, so 3.5 seconds prints as "3.50".
        std::snprintf(seconds, sizeof seconds, "%.2f", result->secondsAnalysed);
        out_ << printablePath(path) << ": " << referenceLabel(result->reference) << " Hz, "
             << verdictLabel(result->verdict432) << ", " << seconds << " s analysed"
             << (result->zeroPadded ? " (shorter than one transform, zero-padded)" : "") << '\n';
    }

private:
    std::ostream &out_;
};

} // namespace

std::unique_ptr<ResultWriter> makeTextWriter(std::ostream &out)
{
    return std::make_unique<TextWriter>(out);
}

std::string printablePath(const std::filesystem::path &path)
{
    std::string text = path.string();
    // Control bytes and DEL become "?", so a name holding a newline still prints on one line.
    // Bytes from 0x80 up are kept, so UTF-8 names pass through.
    for (char &c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return text;
}

std::string failureLine(const std::filesystem::path &path, const analysis::Failure &failure)
{
    std::string line = printablePath(path) + ": " + std::string(reasonKeyword(failure.reason));
    // The detail is added only when present: "a.flac: keyword" or "a.flac: keyword: detail".
    if (!failure.detail.empty())
        line += ": " + failure.detail;
    return line;
}

std::string referenceLabel(float reference)
{
    return referenceText(reference, ".");
}

const char *verdictLabel(bool verdict432)
{
    return verdict432 ? "432" : "No432";
}

} // namespace selvane::cli
