/*
 * Presents a vector of history entries as a flat Qt table, one row per entry in the vector's
 * order, with a fixed set of columns. data() dispatches by role: texts formatted in the current
 * locale for display, raw numbers or ISO text for sorting, and the full source string for
 * filtering. Entries are replaced wholesale with a model reset or appended with a row insertion.
 * Rows are never reordered here, so sorting and filtering are left to a proxy in front of the
 * model.
 */
#include "HistoryModel.h"

#include "FileDialogs.h"
#include "OutcomeText.h"

#include <QDateTime>
#include <QLocale>

#include <limits>

namespace selvane {
namespace {

// Unreliable tuning figures sort as negative infinity, so they gather at one end of a sort instead
// of mixing with real values.
constexpr double kNoFigure = -std::numeric_limits<double>::infinity(); // sorts first

QString sourceName(const HistoryEntry &entry)
{
    // A measurement's source is shown as stored; any other kind is taken as a path and shown by
    // its file name only, e.g. "/music/a/song.flac" shows as "song.flac".
    if (entry.kind == HistorySource::Measurement)
        return QString::fromStdString(entry.source);
    return displayedPath(std::filesystem::path(entry.source).filename());
}

} // namespace

HistoryModel::HistoryModel(QObject *parent) : QAbstractTableModel(parent) {}

void HistoryModel::setEntries(std::vector<HistoryEntry> entries)
{
    // The reset tells attached views and proxies that every row may have changed.
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

void HistoryModel::addEntries(const std::vector<HistoryEntry> &entries)
{
    if (entries.empty())
        return;
    const int first = static_cast<int>(entries_.size());
    // New rows go after the last one: with 5 entries and 3 new ones, rows 5 to 7 are announced
    // before the insert.
    beginInsertRows({}, first, first + static_cast<int>(entries.size()) - 1);
    entries_.insert(entries_.end(), entries.begin(), entries.end());
    endInsertRows();
}

int HistoryModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has children.
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int HistoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HistoryModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end give an empty value, because entry() indexes without checking.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const HistoryEntry &entry = this->entry(index.row());
    switch (role) {
    case Qt::DisplayRole: return display(entry, index.column());
    case kSortRole: return sortKey(entry, index.column());
    // The filter role ignores the column and gives the full source, so a search matches the whole
    // path and not just the file name shown.
    case kFilterRole: return QString::fromStdString(entry.source);
    case Qt::ToolTipRole:
        return index.column() == Source ? QVariant(QString::fromStdString(entry.source)) : QVariant();
    case Qt::TextAlignmentRole:
        // The columns from A4 onward hold figures and align right.
        return index.column() >= A4 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default: return {};
    }
}

QVariant HistoryModel::display(const HistoryEntry &entry, int column) const
{
    const QLocale locale;
    const TuningEstimate &tuning = entry.result.tuning;
    switch (column) {
    case Time:
        // The stored ISO time is shown in local time; a string that does not parse gives an
        // invalid date and an empty text.
        return QDateTime::fromString(QString::fromStdString(entry.time), Qt::ISODate)
            .toLocalTime()
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case Source: return sourceName(entry);
    case Verdict: return QString::fromLatin1(analysis::verdictLabel(entry.result.verdict432));
    // An unreliable estimate shows a dash for A4, cents and uncertainty; confidence and seconds
    // are shown either way.
    case A4: return tuning.reliable ? locale.toString(tuning.a4Hz, 'f', 2) : QStringLiteral("–");
    case Cents: return tuning.reliable ? locale.toString(tuning.cents, 'f', 1) : QStringLiteral("–");
    case Uncertainty:
        return tuning.reliable ? QStringLiteral("±") + locale.toString(tuning.uncertaintyCents, 'f', 1)
                               : QStringLiteral("–");
    case Confidence: return locale.toString(tuning.confidence, 'f', 2);
    case Seconds: return locale.toString(entry.result.secondsAnalysed, 'f', 1);
    default: return {};
    }
}

QVariant HistoryModel::sortKey(const HistoryEntry &entry, int column) const
{
    const TuningEstimate &tuning = entry.result.tuning;
    switch (column) {
    case Time: return QString::fromStdString(entry.time); // ISO 8601 in UTC sorts as text
    case Source: return sourceName(entry).toLower();
    case Verdict: return entry.result.verdict432;
    case A4: return tuning.reliable ? tuning.a4Hz : kNoFigure;
    case Cents: return tuning.reliable ? tuning.cents : kNoFigure;
    case Uncertainty: return tuning.reliable ? tuning.uncertaintyCents : kNoFigure;
    case Confidence: return tuning.confidence;
    case Seconds: return entry.result.secondsAnalysed;
    default: return {};
    }
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const kTitles[ColumnCount] = {
        "Time", "Source", "Verdict", "A4 (Hz)", "Cents", "± cents", "Confidence", "Seconds"};
    // A section outside the columns gets an empty string.
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(kTitles[section]) : QString();
}

} // namespace selvane
