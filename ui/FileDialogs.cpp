/*
 * Wraps Qt's file dialogs and converts between QString names and std::filesystem paths through
 * QFile's file-name encoding. One function-local static holds the last folder used, and each
 * successful choice of files, folder or report file moves it, so the next dialog opens there. The
 * report dialog switches its default suffix with the chosen filter, and the report format comes
 * from the chosen name's extension before falling back to the filter.
 */
#include "FileDialogs.h"

#include "AudioInputs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace selvane {
namespace {

// Compared by value with the dialog's selected filter below, so the text must stay the same as the
// one given to setNameFilters.
const QString kCsvFilter = QStringLiteral("CSV (*.csv)");
const QString kJsonLinesFilter = QStringLiteral("JSON Lines (*.jsonl)");

QString &lastFolder()
{
    // Initialised once, at the first call; returning a reference lets callers assign the new
    // folder in place.
    static QString folder = QDir::homePath();
    return folder;
}

QString audioFilter()
{
    QStringList patterns;
    // Each extension is prefixed with "*" as it stands; the patterns are joined by blanks into one
    // filter, followed by a catch-all filter.
    for (std::string_view extension : analysis::audioExtensions())
        patterns << QLatin1String("*") + QString::fromLatin1(extension.data(),
                                                             static_cast<qsizetype>(extension.size()));
    return QStringLiteral("Audio files (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
}

} // namespace

std::filesystem::path localPath(const QString &name)
{
    // encodeName gives the file system's byte spelling of the name, which becomes the path's
    // native string; displayedPath reverses it with decodeName.
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

QString displayedPath(const std::filesystem::path &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

std::vector<std::filesystem::path> chooseAudioFiles(QWidget *parent, const QString &title)
{
    const QStringList names =
        QFileDialog::getOpenFileNames(parent, title, lastFolder(), audioFilter());
    std::vector<std::filesystem::path> paths;
    for (const QString &name : names)
        paths.push_back(localPath(name));
    // Only the first chosen file moves the folder; a cancel gives an empty vector and leaves the
    // folder as it was.
    if (!names.isEmpty())
        lastFolder() = QFileInfo(names.front()).absolutePath();
    return paths;
}

std::optional<std::filesystem::path> chooseFolder(QWidget *parent, const QString &title)
{
    const QString name = QFileDialog::getExistingDirectory(parent, title, lastFolder());
    if (name.isEmpty())
        return std::nullopt;
    lastFolder() = name;
    return localPath(name);
}

std::optional<std::pair<std::filesystem::path, ReportFormat>> chooseReportFile(QWidget *parent)
{
    QFileDialog dialog(parent, QStringLiteral("Save report"),
                       QDir(lastFolder()).filePath(QStringLiteral("selvane-report.csv")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({kCsvFilter, kJsonLinesFilter});
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    // Keeps the suffix added to a name without one in step with the filter: "report" under the
    // JSON Lines filter becomes "report.jsonl".
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString &filter) {
        dialog.setDefaultSuffix(filter == kJsonLinesFilter ? QStringLiteral("jsonl")
                                                           : QStringLiteral("csv"));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString name = dialog.selectedFiles().front();
    lastFolder() = QFileInfo(name).absolutePath();
    const std::filesystem::path path = localPath(name);
    const auto format = reportFormatOf(path);
    // A recognised extension decides the format; otherwise the selected filter does, and any
    // filter but JSON Lines gives CSV.
    return std::pair(path, format ? *format
                           : dialog.selectedNameFilter() == kJsonLinesFilter ? ReportFormat::JsonLines
                                                                              : ReportFormat::Csv);
}

} // namespace selvane
