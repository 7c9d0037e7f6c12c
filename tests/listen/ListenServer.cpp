/*
 * Sets up a private sound server whose real output is a null sink named "out", loaded ahead of the
 * caller's modules and made the default, and reads the server's state back through pactl. Each
 * query runs pactl afresh and parses its text, so results show the server as it is at that call.
 * `sinks`, `hasSink` and `streamSinks` split `pactl list short` output into tab-separated rows.
 * `defaultSink` takes the first line of `get-default-sink`, and `sinkProperty` searches the long
 * `list sinks` listing. When pactl fails, the list queries give an empty list and the others give
 * nullopt.
 */
#include "ListenServer.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace selvane::listentest {
namespace {

std::vector<std::string> withOutput(std::vector<std::string> modules, const std::string &arguments)
{
    // "out" goes first so it loads before the caller's modules, and `arguments` follows its name;
    // for example, "rate=192000 channels=8" gives "module-null-sink sink_name=out rate=192000
    // channels=8".
    modules.insert(modules.begin(), "module-null-sink sink_name=out " + arguments);
    return modules;
}

// `pactl list short ...` as rows of tab-separated fields.
std::vector<std::vector<std::string>> rows(const std::string &text)
{
    std::vector<std::vector<std::string>> table;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        // A row "3\tout\tmodule-null-sink..." gives fields "3", "out", and so on. An empty line
        // still adds an empty row, which is why callers skip rows with fewer than two fields.
        for (std::string field; std::getline(cells, field, '\t');)
            fields.push_back(field);
        table.push_back(fields);
    }
    return table;
}

} // namespace

ListenServer::ListenServer(const std::vector<std::string> &modules,
                           const std::string &outputArguments)
    : PulseServer(withOutput(modules, outputArguments))
{
    // The default is only set when the server came up, and the result of pactl is not checked
    // here.
    if (running())
        pactl({"set-default-sink", "out"});
}

std::vector<std::string> ListenServer::sinks()
{
    std::string text;
    std::vector<std::string> names;
    if (pactl({"list", "short", "sinks"}, &text))
        for (const auto &row : rows(text))
            if (row.size() > 1)
                names.push_back(row[1]);
    return names;
}

bool ListenServer::hasSink(const std::string &name)
{
    const std::vector<std::string> names = sinks();
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::optional<std::string> ListenServer::defaultSink()
{
    std::string text;
    if (!pactl({"get-default-sink"}, &text))
        return std::nullopt;
    // Drops the trailing newline. With no newline, find gives npos and the whole text is kept.
    return text.substr(0, text.find('\n'));
}

std::optional<std::string> ListenServer::sinkProperty(const std::string &sink,
                                                      const std::string &key)
{
    std::string text;
    if (!pactl({"list", "sinks"}, &text))
        return std::nullopt;
    // The newline in the pattern stops "out" from matching a longer name that begins with it.
    const size_t start = text.find("Name: " + sink + "\n");
    if (start == std::string::npos)
        return std::nullopt;
    // Searching from start + 6 skips this block's own "Name: ", so the block ends at the next
    // sink. For the last sink, npos makes substr run to the end of the listing.
    const size_t end = text.find("Name: ", start + 6);
    const std::string block = text.substr(start, end - start);
    const size_t at = block.find(key + " = \"");
    if (at == std::string::npos)
        return std::nullopt;
    // 4 is the length of ` = "`; the value runs from just after the opening quote up to the next
    // quote.
    const size_t value = at + key.size() + 4;
    return block.substr(value, block.find('"', value) - value);
}

std::vector<std::pair<uint32_t, std::string>> ListenServer::streamSinks()
{
    std::string text;
    // The short sink-inputs listing gives each stream's sink by index only, so indexes are first
    // mapped to names. An index missing from the map reads as an empty name.
    std::map<std::string, std::string> sinkNames; // index -> name
    if (pactl({"list", "short", "sinks"}, &text))
        for (const auto &row : rows(text))
            if (row.size() > 1)
                sinkNames[row[0]] = row[1];
    std::vector<std::pair<uint32_t, std::string>> streams;
    // Without this clear, the sink listing would be parsed again as streams.
    text.clear(); // pactl adds to what the string holds
    if (pactl({"list", "short", "sink-inputs"}, &text))
        for (const auto &row : rows(text))
            if (row.size() > 1)
                streams.emplace_back(std::stoul(row[0]), sinkNames[row[1]]);
    return streams;
}

} // namespace selvane::listentest
