#include "OutputPlan.h"

#include "AudioInputs.h"

#include <cstdio>
#include <map>
#include <set>

namespace selvane::retune {
namespace {

namespace fs = std::filesystem;

fs::path comparable(const fs::path &path)
{
    std::error_code ignored;
    const fs::path full = fs::weakly_canonical(path, ignored);
    return full.empty() ? fs::absolute(path, ignored).lexically_normal() : full;
}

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

// Files a searched folder holds that an earlier run wrote for another input.
std::vector<Found> withoutEarlierOutputs(std::vector<Found> found, double toHz)
{
    std::set<fs::path> outputs;
    for (const Found &entry : found)
        outputs.insert(comparable(defaultOutput(entry.path, toHz)));
    std::vector<Found> kept;
    for (Found &entry : found)
        if (!entry.root || !outputs.count(comparable(entry.path)))
            kept.push_back(std::move(entry));
    return kept;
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

std::vector<PlannedFile> planOutputs(const std::vector<fs::path> &arguments,
                                     const OutputChoice &choice)
{
    std::vector<Found> found = findInputs(arguments);
    if (!choice.outputFolder && !choice.outputFile)
        found = withoutEarlierOutputs(std::move(found), choice.toHz);

    std::set<fs::path> inputs;
    for (const Found &entry : found)
        inputs.insert(comparable(entry.path));
    std::map<fs::path, fs::path> taken; // output -> the input writing it

    std::vector<PlannedFile> planned;
    for (Found &entry : found) {
        PlannedFile file{entry.path, outputFor(entry, choice), std::move(entry.failure)};
        const fs::path output = comparable(file.output);
        if (!file.failure && inputs.count(output))
            file.failure = RetuneFailure{"would overwrite an input",
                                         file.output.string() + " is one of the inputs"};
        if (!file.failure) {
            auto [place, fresh] = taken.emplace(output, file.input);
            if (!fresh)
                file.failure = RetuneFailure{"output taken", file.output.string() +
                                                                 " is already the output of " +
                                                                 place->second.string()};
        }
        planned.push_back(std::move(file));
    }
    return planned;
}

} // namespace selvane::retune
