#pragma once

#include "SavedReport.h"

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

class QString;
class QWidget;

namespace selvane {

// The desktop's file dialogs, for the formats the analysis reads. Each
// starts in the folder chosen last (at first the home folder). Empty when
// the user cancels.
std::vector<std::filesystem::path> chooseAudioFiles(QWidget *parent, const QString &title);
std::optional<std::filesystem::path> chooseFolder(QWidget *parent, const QString &title);

// A report file to write; its format follows the name's extension, or the
// filter chosen when the name has none (which then gets its extension).
std::optional<std::pair<std::filesystem::path, ReportFormat>> chooseReportFile(QWidget *parent);

// A path as the file system spells it, and back.
std::filesystem::path localPath(const QString &name);
QString displayedPath(const std::filesystem::path &path);

} // namespace selvane
