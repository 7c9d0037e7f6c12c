#include "OutputPlan.h"

#include "RetunedFile.h"

#include "AudioInputs.h"
#include "InputIdentity.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace selvane::retune {
namespace {

namespace fs = std::filesystem;
using analysis::comparablePath;
using analysis::isWithin;

struct Found {
    fs::path path;
    std::optional<RetuneFailure> failure;
    std::optional<fs::path> root; // the named folder it was found in
};

std::vector<Found> findInputs(const std::vector<fs::path> &arguments)
{
    std::vector<Found> found;
    for (const fs::path &argument : arguments) {
        std::error_code error;
        const bool folder = fs::is_directory(argument, error);
        for (const analysis::InputFile &input : analysis::collectInputs({argument})) {
            Found entry{input.path, std::nullopt, std::nullopt};
            if (input.failure)
                entry.failure = fromAnalysis(*input.failure);
            if (folder)
                entry.root = argument;
            found.push_back(std::move(entry));
        }
    }
    return found;
}

// Why a file found in a searched folder is what a previous run wrote, or
// nothing. Outputs in a folder inside the searched one would otherwise come
// back as inputs on the next run, one folder deeper each time; an output
// folder that holds the searched one is not such a case (its files are the
// inputs the user named). The note is read last: it opens the file.
[[nodiscard]] std::optional<LeftOutReason>
leftOutReason(const Found &entry, const std::set<fs::path> &defaultOutputs,
              const OutputChoice &choice)
{
    if (!entry.root || entry.failure)
        return std::nullopt;
    const fs::path path = comparablePath(entry.path);
    if (choice.outputFolder) {
        const fs::path folder = comparablePath(*choice.outputFolder);
        const fs::path root = comparablePath(*entry.root);
        if (folder != root && isWithin(folder, root) && isWithin(path, folder))
            return LeftOutReason::InsideTheOutputFolder;
    }
    if (defaultOutputs.count(path))
        return LeftOutReason::AnEarlierOutput;
    if (carriesRetuneNote(entry.path))
        return LeftOutReason::TaggedAsRetuned;
    return std::nullopt;
}

// Splits off the files a previous run wrote.
OutputPlan withoutEarlierOutputs(std::vector<Found> &found, const OutputChoice &choice)
{
    std::set<fs::path> defaultOutputs; // beside their inputs, where no output is chosen
    if (!choice.outputFolder && !choice.outputFile)
        for (const Found &entry : found)
            defaultOutputs.insert(comparablePath(defaultOutput(entry.path, choice.toHz)));
    OutputPlan plan;
    std::vector<Found> kept;
    for (Found &entry : found) {
        if (const auto reason = leftOutReason(entry, defaultOutputs, choice))
            plan.leftOut.push_back({std::move(entry.path), *reason});
        else
            kept.push_back(std::move(entry));
    }
    found = std::move(kept);
    return plan;
}

fs::path outputFor(const Found &entry, const OutputChoice &choice)
{
    if (choice.outputFile)
        return *choice.outputFile;
    if (!choice.outputFolder)
        return defaultOutput(entry.path, choice.toHz);
    if (!entry.root)
        return *choice.outputFolder / entry.path.filename();
    return *choice.outputFolder / entry.path.lexically_relative(*entry.root);
}

} // namespace

std::string_view reasonKeyword(LeftOutReason reason)
{
    switch (reason) {
    case LeftOutReason::InsideTheOutputFolder: return "inside the output folder";
    case LeftOutReason::AnEarlierOutput: return "an earlier output";
    case LeftOutReason::TaggedAsRetuned: return "tagged as retuned";
    }
    return "left out";
}

std::string targetLabel(double toHz)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", toHz);
    std::string label = text;
    while (label.back() == '0')
        label.pop_back();
    if (label.back() == '.')
        label.pop_back();
    return label;
}

fs::path defaultOutput(const fs::path &input, double toHz)
{
    return input.parent_path() /
           (input.stem().string() + "." + targetLabel(toHz) + input.extension().string());
}

OutputPlan planOutputs(const std::vector<fs::path> &arguments, const OutputChoice &choice)
{
    std::vector<Found> found = findInputs(arguments);
    OutputPlan plan = withoutEarlierOutputs(found, choice);

    analysis::InputSet inputs;
    for (const Found &entry : found)
        inputs.add(entry.path);
    std::map<fs::path, fs::path> taken; // output -> the input writing it

    for (Found &entry : found) {
        PlannedFile file{entry.path, outputFor(entry, choice), std::move(entry.failure)};
        const fs::path output = comparablePath(file.output);
        if (!file.failure && inputs.inputAt(file.output))
            file.failure = RetuneFailure{RetuneFailureReason::OverwritesAnotherInput,
                                         file.output.string() + " is one of the inputs"};
        if (!file.failure) {
            auto [place, fresh] = taken.emplace(output, file.input);
            if (!fresh)
                file.failure = RetuneFailure{RetuneFailureReason::OutputTaken,
                                             file.output.string() + " is already the output of " +
                                                 place->second.string()};
        }
        plan.files.push_back(std::move(file));
    }
    return plan;
}

} // namespace selvane::retune
