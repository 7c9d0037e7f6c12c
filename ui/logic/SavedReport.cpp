/*
 * Saves measurement history as a report: the format comes from the file's extension, the rows are
 * rendered in memory with the shared CSV or JSON-lines writers, then the bytes go to an OutputFile
 * that is committed at the end. Each failure is returned as a message string.
 */
#include "SavedReport.h"

#include "ErrorText.h"
#include "OutputFile.h"
#include "ResultWriter.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <sstream>
#include <unistd.h>

namespace selvane {

std::optional<ReportFormat> reportFormatOf(const std::filesystem::path &path)
{
    // Lowercasing lets "Report.CSV" match ".csv".
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".csv")
        return ReportFormat::Csv;
    if (extension == ".jsonl" || extension == ".json" || extension == ".ndjson")
        return ReportFormat::JsonLines;
    return std::nullopt;
}

std::vector<ReportRow> reportRows(const std::vector<HistoryEntry> &entries)
{
    std::vector<ReportRow> rows;
    rows.reserve(entries.size());
    for (const HistoryEntry &entry : entries)
        rows.push_back({entry.source, entry.result});
    return rows;
}

std::optional<std::string> saveReport(const std::filesystem::path &path, ReportFormat format,
                                      const std::vector<ReportRow> &rows)
{
    std::ostringstream text;
    {
        const auto writer =
            format == ReportFormat::Csv ? cli::makeCsvWriter(text) : cli::makeJsonWriter(text);
        for (const ReportRow &row : rows)
            writer->write(row.source, row.outcome);
    }
    auto created = retune::OutputFile::create(path);
    if (const auto *failure = std::get_if<retune::RetuneFailure>(&created))
        return failure->detail;
    auto &file = std::get<std::unique_ptr<retune::OutputFile>>(created);
    const std::string bytes = text.str();
    // write may take fewer bytes than asked, so the loop advances done by what it took and retries
    // calls cut short by a signal.
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(file->descriptor(), bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return path.string() + ": " + systemErrorText(errno);
        done += static_cast<size_t>(wrote);
    }
    if (auto failure = file->commit(true))
        return failure->detail;
    return std::nullopt;
}

} // namespace selvane
