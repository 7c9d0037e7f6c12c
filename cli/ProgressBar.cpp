#include "ProgressBar.h"

#include <string>

namespace selvane::cli {
namespace {

constexpr size_t kBarWidth = 30; // characters
constexpr const char *kEraseLine = "\r\033[K";

} // namespace

ProgressBar::ProgressBar(std::ostream &terminal, size_t total, bool enabled)
    : terminal_(terminal), total_(total), enabled_(enabled && total > 0)
{
    show();
}

ProgressBar::~ProgressBar()
{
    hide();
}

void ProgressBar::update(size_t finished)
{
    finished_ = finished;
    show();
}

void ProgressBar::hide()
{
    if (enabled_)
        terminal_ << kEraseLine << std::flush;
}

void ProgressBar::show()
{
    if (!enabled_)
        return;
    const size_t filled = finished_ * kBarWidth / total_;
    terminal_ << kEraseLine << '[' << std::string(filled, '#') << std::string(kBarWidth - filled, '.')
              << "] " << finished_ << '/' << total_ << " files" << std::flush;
}

} // namespace selvane::cli
