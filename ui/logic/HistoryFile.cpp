/*
 * Keeps the history file as JSON lines under a lock. It remembers in known_ the device, inode,
 * size and line count it last left, so append can count lines by scanning only what others added
 * since. load reads only the tail, writes the unreadable lines to a new file beside it, and
 * rewrites the history without them. append writes its batch and, once the file holds more than
 * limit_ plus a tenth, rewrites it down to the newest limit_ lines. remove rewrites the tail
 * without one line for each entry given. Entries that fail to append wait in unwritten_ for the
 * next call.
 */
#include "HistoryFile.h"

#include "LockedTextFile.h"

#include <algorithm>
#include <ctime>
#include <set>
#include <string_view>
#include <system_error>

namespace selvane {
namespace {

namespace fs = std::filesystem;

// The length of a line the tail allows for, on average: an entry with a
// long path takes well under a kilobyte.
constexpr size_t kEntryBytesBound = 2048;

// With a limit of 10000 the slack is 1000, so the file may reach 11000 lines before it is cut back
// to 10000.
size_t slackOf(size_t limit) { return limit / 10; }

// "history.jsonl.damaged-20260501-123456", numbered when that is taken.
fs::path setAsideName(const fs::path &path)
{
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::error_code error;
    fs::path name = path.string() + ".damaged-" + stamp;
    // symlink_status is used rather than status, so a dangling link at that name also counts as
    // taken; numbering starts at 2.
    for (int n = 2; fs::symlink_status(name, error).type() != fs::file_type::not_found; ++n)
        name = path.string() + ".damaged-" + stamp + "-" + std::to_string(n);
    return name;
}

// The lines of `text`; what follows the last line break, when anything
// does, is a line too (cut short, or written without its break).
std::vector<std::string_view> linesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // For a last piece without a break, end is npos: substr takes all of it and the whole rest
        // is dropped, so "a\nb" and "a\nb\n" both give two lines.
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

// Spaces, tabs and carriage returns only; an empty line counts as blank too.
bool blank(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

// The entry's line as it reads back, so that an entry the window holds
// matches its line in the file.
std::string lineAsRead(const HistoryEntry &entry)
{
    // A round trip through the parser, so values the parser changes match the file; an entry
    // marked reliable with non-finite figures is written with null figures and reads back
    // unreliable, and its line says so. If the line does not parse, the entry's own line is used.
    const auto again = parseHistoryLine(historyLine(entry));
    return historyLine(again ? *again : entry);
}

// Empty when the file is merely missing, so load reports no error for a history not yet written.
std::string openError(const std::variant<LockedTextFile, LockedTextFile::Missing, std::string> &opened)
{
    const auto *error = std::get_if<std::string>(&opened);
    return error ? *error : std::string();
}

} // namespace

fs::path historyPath(const char *xdgDataHome, const char *home)
{
    fs::path data;
    // A relative XDG_DATA_HOME is ignored; without it, an empty HOME gives an empty path.
    if (xdgDataHome && fs::path(xdgDataHome).is_absolute())
        data = xdgDataHome;
    else if (home && *home)
        data = fs::path(home) / ".local" / "share";
    else
        return {};
    return data / "selvane" / "history.jsonl";
}

HistoryFile::HistoryFile(fs::path path, size_t limit, std::chrono::milliseconds lockWait)
    : path_(std::move(path)), limit_(limit), lockWait_(lockWait)
{
}

// With the default limit this is 11000 lines × 2048 bytes, 22,528,000 bytes read at most.
size_t HistoryFile::tailBytes() const { return (limit_ + slackOf(limit_)) * kEntryBytesBound; }

HistoryLoad HistoryFile::load()
{
    HistoryLoad loaded;
    // With Leave, load never creates the file.
    auto opened = LockedTextFile::open(path_, LockedTextFile::Absent::Leave, lockWait_);
    auto *file = std::get_if<LockedTextFile>(&opened);
    if (!file) {
        loaded.error = openError(opened);
        // Dropped so the next append recounts from the file instead of trusting an old count.
        known_.reset();
        return loaded;
    }
    bool older = false;
    const auto text = file->read(file->tailStart(limit_, tailBytes(), &older), file->size());
    if (!text) {
        loaded.error = "cannot read " + path_.string();
        return loaded;
    }
    std::string readable, unreadable;
    for (std::string_view line : linesOf(*text)) {
        if (blank(line))
            continue;
        if (auto entry = parseHistoryLine(std::string(line))) {
            loaded.entries.push_back(std::move(*entry));
            (readable += line) += '\n';
        } else {
            (unreadable += line) += '\n';
            ++loaded.unreadable;
        }
    }
    // A file longer than its tail is shortened at the next append.
    const size_t lines = older ? limit_ + slackOf(limit_) + 1
                               : static_cast<size_t>(std::count(text->begin(), text->end(), '\n'));
    // Recorded before the setting aside, so known_ matches the file even when that step fails
    // below.
    known_ = Known{file->device(), file->inode(), file->size(), lines};
    if (unreadable.empty())
        return loaded;

    // Only the lines that are no entry go aside, and only when the history
    // can be written without them: else it stays as it is.
    const fs::path aside = setAsideName(path_);
    // The aside file is written before the history is replaced, and removed again if the replace
    // fails, so the unreadable lines are not lost when it does.
    if (auto failed = writeNewFile(aside, unreadable)) {
        loaded.error = "cannot set its unreadable lines aside: " + *failed;
        return loaded;
    }
    if (auto failed = file->replace(readable)) {
        std::error_code ignored;
        fs::remove(aside, ignored);
        loaded.error = "cannot set its unreadable lines aside: " + *failed;
        return loaded;
    }
    loaded.setAside = aside;
    // readable holds one line per loaded entry and replace writes it as the whole file, so that is
    // now the line count.
    known_ = Known{file->device(), file->inode(), file->size(), loaded.entries.size()};
    return loaded;
}

std::optional<std::string> HistoryFile::append(const std::vector<HistoryEntry> &entries)
{
    // Earlier unwritten entries go first, so the file keeps them in order ahead of the new ones.
    std::vector<HistoryEntry> batch = std::move(unwritten_);
    batch.insert(batch.end(), entries.begin(), entries.end());
    if (batch.empty())
        return std::nullopt;
    // Kept until written; no more than the history would show.
    if (batch.size() > limit_)
        batch.erase(batch.begin(), batch.end() - static_cast<ptrdiff_t>(limit_));
    // Stored before any step can fail, so each early return below leaves the batch for the next
    // call; it is cleared only after a successful write.
    unwritten_ = batch;
    std::error_code error;
    fs::create_directories(path_.parent_path(), error);
    if (error)
        return "cannot make the folder " + path_.parent_path().string() + ": " + error.message();
    // With Create, an append makes the file when there is none, once its folder exists.
    auto opened = LockedTextFile::open(path_, LockedTextFile::Absent::Create, lockWait_);
    auto *file = std::get_if<LockedTextFile>(&opened);
    if (!file)
        return openError(opened);

    const size_t most = limit_ + slackOf(limit_);
    size_t lines = 0;
    // If this is the same file and it has not shrunk since this object left it, only the bytes
    // others appended since are scanned for breaks. Any other case recounts the tail, and a tail
    // that does not reach the start counts as over the limit.
    if (known_ && known_->device == file->device() && known_->inode == file->inode() &&
        known_->size <= file->size()) {
        lines = known_->lines + file->lineBreaks(known_->size, file->size()); // others' appends
    } else {
        bool older = false;
        const off_t start = file->tailStart(most, tailBytes(), &older);
        lines = older ? most + 1 : file->lineBreaks(start, file->size());
    }
    // A line left cut short by a crash keeps to itself.
    std::string text = file->endsWithLineBreak() ? "" : "\n";
    for (const HistoryEntry &entry : batch)
        (text += historyLine(entry)) += '\n';
    if (auto failed = file->append(text))
        return "cannot write " + path_.string() + ": " + *failed;
    unwritten_.clear();
    // With 10998 known lines, a batch of 3 and a missing final break, the count is 10998 + 3 + 1 =
    // 11002, which is over 11000 at a limit of 10000, so the file is trimmed.
    lines += batch.size() + (text.front() == '\n');
    known_ = Known{file->device(), file->inode(), file->size(), lines};
    // The file is trimmed only past the slack, so at the default limit a full history is rewritten
    // about once per thousand entries appended.
    if (lines <= most)
        return std::nullopt;

    bool older = false;
    // Keeps the newest limit_ lines and writes them as the whole file while the same lock is held.
    const auto tail = file->read(file->tailStart(limit_, tailBytes(), &older), file->size());
    if (!tail)
        return "the history was saved, but cannot read " + path_.string() + " to shorten it";
    if (auto failed = file->replace(*tail))
        return "the history was saved, but cannot be shortened: " + *failed;
    known_ = Known{file->device(), file->inode(), file->size(), limit_};
    return std::nullopt;
}

std::optional<std::string> HistoryFile::remove(const std::vector<HistoryEntry> &entries)
{
    if (entries.empty())
        return std::nullopt;
    auto opened = LockedTextFile::open(path_, LockedTextFile::Absent::Leave, lockWait_);
    auto *file = std::get_if<LockedTextFile>(&opened);
    if (!file) // nothing to remove from when there is no file
        return std::get_if<std::string>(&opened) ? std::optional(openError(opened)) : std::nullopt;
    // A multiset, so two equal entries remove two equal lines, each wanted line matching only
    // once.
    std::multiset<std::string> wanted;
    for (const HistoryEntry &entry : entries)
        wanted.insert(lineAsRead(entry));
    bool older = false;
    // Reads the tail as far as the file may grow before a trim: limit plus slack lines.
    const auto text =
        file->read(file->tailStart(limit_ + slackOf(limit_), tailBytes(), &older), file->size());
    if (!text)
        return "cannot read " + path_.string();
    std::string kept;
    size_t lines = 0;
    for (std::string_view line : linesOf(*text)) {
        if (const auto entry = parseHistoryLine(std::string(line))) {
            // Both sides go through the same parse and write, so a line that differs from the
            // entry's text only in layout still matches.
            if (const auto found = wanted.find(historyLine(*entry)); found != wanted.end()) {
                wanted.erase(found);
                continue;
            }
        }
        (kept += line) += '\n';
        ++lines;
    }
    // Replaces the whole file with what was kept from the tail.
    if (auto failed = file->replace(kept))
        return failed;
    known_ = Known{file->device(), file->inode(), file->size(), lines};
    return std::nullopt;
}

} // namespace selvane
