#include "HistoryFile.h"

#include "ErrorText.h"
#include "OutcomeText.h"
#include "ReferenceSearch.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace selvane {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr const char *kMeasurement = "measurement";
constexpr const char *kFile = "file";

std::optional<double> numberAt(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number())
        return std::nullopt;
    return found->get<double>();
}

// A number that may be null; a missing key or another type is damage.
bool optionalNumberAt(const Json &object, const char *key, std::optional<double> &value)
{
    const auto found = object.find(key);
    if (found == object.end() || !(found->is_null() || found->is_number()))
        return false;
    value = found->is_null() ? std::nullopt : std::optional(found->get<double>());
    return true;
}

std::optional<std::string> textAt(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

std::optional<bool> flagAt(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_boolean())
        return std::nullopt;
    return found->get<bool>();
}


// "history.jsonl.damaged-20260501-123456", numbered when that is taken.
fs::path setAsideName(const fs::path &path)
{
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    fs::path name = path.string() + ".damaged-" + stamp;
    for (int n = 2; fs::exists(name); ++n)
        name = path.string() + ".damaged-" + stamp + "-" + std::to_string(n);
    return name;
}

// Lines in the file, the last counted also when unfinished.
size_t countLines(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    char block[65536];
    size_t lines = 0;
    char last = '\n';
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        const std::streamsize got = in.gcount();
        for (std::streamsize i = 0; i < got; ++i)
            lines += block[i] == '\n';
        last = block[got - 1];
    }
    return lines + (last != '\n');
}

// Whether the file's last line lacks its line break, as after an
// interrupted write.
bool endsUnfinished(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() <= 0)
        return false;
    in.seekg(-1, std::ios::end);
    return in.get() != '\n';
}

std::optional<std::string> writeAll(int fd, const std::string &text)
{
    for (size_t done = 0; done < text.size();) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return systemErrorText(errno);
        done += static_cast<size_t>(wrote);
    }
    return std::nullopt;
}

} // namespace

std::string historyTime(std::chrono::system_clock::time_point time)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

fs::path historyPath(const char *xdgDataHome, const char *home)
{
    fs::path data;
    if (xdgDataHome && fs::path(xdgDataHome).is_absolute())
        data = xdgDataHome;
    else if (home && *home)
        data = fs::path(home) / ".local" / "share";
    else
        return {};
    return data / "selvane" / "history.jsonl";
}

std::string historyLine(const HistoryEntry &entry)
{
    const analysis::Analysis &result = entry.result;
    Json object;
    object["time"] = entry.time;
    object["kind"] = entry.kind == HistorySource::Measurement ? kMeasurement : kFile;
    object["source"] = entry.source;
    object["verdict"] = analysis::verdictLabel(result.verdict432);
    object["reference_verdict"] = analysis::verdictLabel(result.referenceVerdict432);
    object["reference"] = result.reference;
    // An unreliable estimate claims no figure, as in selvane-analyze's output.
    const bool figures = result.tuning.reliable && std::isfinite(result.tuning.a4Hz) &&
                         std::isfinite(result.tuning.cents);
    object["a4_hz"] = figures ? Json(result.tuning.a4Hz) : Json(nullptr);
    object["cents"] = figures ? Json(result.tuning.cents) : Json(nullptr);
    object["confidence"] = result.tuning.confidence;
    object["reliable"] = result.tuning.reliable;
    object["uncertainty_cents"] = figures && std::isfinite(result.tuning.uncertaintyCents)
                                      ? Json(result.tuning.uncertaintyCents)
                                      : Json(nullptr);
    object["no_signal"] = result.tuning.noSignal;
    if (const auto &change = result.tuning.change)
        object["change"] = {{"from_a4_hz", change->fromA4Hz},
                            {"to_a4_hz", change->toA4Hz},
                            {"at_seconds", change->atSeconds}};
    else
        object["change"] = nullptr;
    object["seconds"] = result.secondsAnalysed;
    object["transforms"] = result.transforms;
    object["zero_padded"] = result.zeroPadded;
    object["source_duration"] =
        result.source.durationSeconds ? Json(*result.source.durationSeconds) : Json(nullptr);
    object["sample_rate"] = result.source.sampleRate;
    object["channels"] = result.source.channels;
    // File names need not be UTF-8; such bytes become U+FFFD.
    return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<HistoryEntry> parseHistoryLine(const std::string &line)
{
    const Json object = Json::parse(line, nullptr, false);
    if (!object.is_object())
        return std::nullopt;
    const auto time = textAt(object, "time");
    const auto kind = textAt(object, "kind");
    const auto source = textAt(object, "source");
    const auto verdict = textAt(object, "verdict");
    const auto reference = numberAt(object, "reference");
    const auto confidence = numberAt(object, "confidence");
    const auto reliable = flagAt(object, "reliable");
    const auto seconds = numberAt(object, "seconds");
    const auto transforms = numberAt(object, "transforms");
    const auto zeroPadded = flagAt(object, "zero_padded");
    const auto rate = numberAt(object, "sample_rate");
    const auto channels = numberAt(object, "channels");
    // Fields that entries of earlier versions may lack.
    const auto referenceVerdict = textAt(object, "reference_verdict");
    const auto noSignal = flagAt(object, "no_signal");
    std::optional<TuningChange> change;
    if (const auto found = object.find("change"); found != object.end() && found->is_object()) {
        const auto from = numberAt(*found, "from_a4_hz");
        const auto to = numberAt(*found, "to_a4_hz");
        const auto at = numberAt(*found, "at_seconds");
        if (!from || !to || !at)
            return std::nullopt;
        change = TuningChange{*from, *to, *at};
    }
    std::optional<double> a4, cents, duration, uncertainty;
    if (!time || !kind || (*kind != kMeasurement && *kind != kFile) || !source || !verdict ||
        !reference || !optionalNumberAt(object, "a4_hz", a4) ||
        !optionalNumberAt(object, "cents", cents) || !confidence || !reliable || !seconds || !transforms ||
        !zeroPadded || !rate || !channels || !optionalNumberAt(object, "source_duration", duration) ||
        !optionalNumberAt(object, "uncertainty_cents", uncertainty))
        return std::nullopt;

    HistoryEntry entry;
    entry.time = *time;
    entry.kind = *kind == kMeasurement ? HistorySource::Measurement : HistorySource::File;
    entry.source = *source;
    analysis::Analysis &result = entry.result;
    result.verdict432 = *verdict == analysis::verdictLabel(true);
    result.reference = static_cast<float>(*reference);
    result.referenceVerdict432 = referenceVerdict ? *referenceVerdict == analysis::verdictLabel(true)
                                                  : is432(result.reference);
    result.tuning.a4Hz = a4.value_or(0.0);
    result.tuning.cents = cents.value_or(0.0);
    result.tuning.confidence = *confidence;
    result.tuning.reliable = *reliable && a4 && cents;
    result.tuning.uncertaintyCents = uncertainty.value_or(0.0);
    result.tuning.noSignal = noSignal.value_or(false);
    result.tuning.change = change;
    result.secondsAnalysed = *seconds;
    result.transforms = static_cast<int>(*transforms);
    result.zeroPadded = *zeroPadded;
    result.source.durationSeconds = duration;
    result.source.sampleRate = static_cast<int>(*rate);
    result.source.channels = static_cast<int>(*channels);
    return entry;
}

HistoryFile::HistoryFile(fs::path path, size_t limit) : path_(std::move(path)), limit_(limit) {}

HistoryLoad HistoryFile::load()
{
    HistoryLoad loaded;
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        std::error_code error;
        if (fs::exists(path_, error))
            loaded.error = "cannot read " + path_.string();
        else
            count_ = 0;
        return loaded;
    }
    bool damaged = false;
    for (std::string line; std::getline(in, line);) {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        if (auto entry = parseHistoryLine(line))
            loaded.entries.push_back(std::move(*entry));
        else
            damaged = true;
    }
    if (in.bad()) {
        loaded.error = "cannot read " + path_.string();
        return loaded;
    }
    in.close();
    count_ = loaded.entries.size();
    if (!damaged)
        return loaded;

    const fs::path aside = setAsideName(path_);
    std::error_code error;
    fs::rename(path_, aside, error);
    if (error) {
        loaded.error = "cannot set the damaged " + path_.string() + " aside: " + error.message();
        count_.reset();
        return loaded;
    }
    loaded.setAside = aside;
    if (auto failed = rewrite(loaded.entries))
        loaded.error = *failed;
    return loaded;
}

std::optional<std::string> HistoryFile::append(const std::vector<HistoryEntry> &entries,
                                               HistoryLoad *load)
{
    if (entries.empty())
        return std::nullopt;
    std::error_code error;
    fs::create_directories(path_.parent_path(), error);
    if (error)
        return "cannot make the folder " + path_.parent_path().string() + ": " + error.message();

    if (!count_)
        count_ = countLines(path_);
    std::string text = endsUnfinished(path_) ? "\n" : ""; // so the damage stays in its line
    for (const HistoryEntry &entry : entries)
        text += historyLine(entry) + '\n';
    const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return "cannot write " + path_.string() + ": " + systemErrorText(errno);
    std::optional<std::string> failed = writeAll(fd, text);
    if (::close(fd) != 0 && !failed)
        failed = systemErrorText(errno);
    if (failed)
        return "cannot write " + path_.string() + ": " + *failed;
    *count_ += entries.size();
    if (*count_ <= limit_)
        return std::nullopt;

    HistoryLoad all = this->load();
    if (!all.error.empty())
        return all.error;
    if (all.entries.size() > limit_)
        all.entries.erase(all.entries.begin(), all.entries.end() - static_cast<ptrdiff_t>(limit_));
    failed = rewrite(all.entries);
    if (load)
        *load = std::move(all);
    return failed;
}

// Written under a temporary name and then renamed, so that a crash leaves
// the old history or the new one, never half of it.
std::optional<std::string> HistoryFile::rewrite(const std::vector<HistoryEntry> &entries)
{
    const fs::path temporary = path_.string() + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (const HistoryEntry &entry : entries)
            out << historyLine(entry) << '\n';
        out.flush();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return "cannot write " + temporary.string();
        }
    }
    std::error_code error;
    fs::rename(temporary, path_, error);
    if (error) {
        fs::remove(temporary, error);
        return "cannot replace " + path_.string() + ": " + error.message();
    }
    count_ = entries.size();
    return std::nullopt;
}

} // namespace selvane
