#include "UnfinishedOutputs.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace selvane::retune {
namespace {

struct Listed {
    std::string path;
    int madeFolders;
};

// One slot per file in work; more than files are ever written at once.
constexpr int kSlots = 1024;

// A slot is taken back by exchanging it for null, by its owner or by the
// handler: whoever gets the entry has it, so the handler never reads one
// that is being freed.
std::atomic<Listed *> listed[kSlots];
std::atomic<bool> removed{false};

} // namespace

UnfinishedOutput::UnfinishedOutput(const std::filesystem::path &temporary, int madeFolders)
{
    auto entry = std::make_unique<Listed>(Listed{temporary.string(), madeFolders});
    for (int slot = 0; slot < kSlots; ++slot) {
        Listed *free = nullptr;
        if (listed[slot].compare_exchange_strong(free, entry.get())) {
            entry.release();
            slot_ = slot;
            return;
        }
    }
}

UnfinishedOutput::~UnfinishedOutput()
{
    // Null when the handler took it: the process is ending, the entry is left to it.
    if (slot_ >= 0)
        delete listed[slot_].exchange(nullptr);
}

void removeUnfinishedOutputs() noexcept
{
    if (removed.exchange(true))
        return;
    static char folder[PATH_MAX];
    for (std::atomic<Listed *> &slot : listed) {
        const Listed *entry = slot.exchange(nullptr);
        if (!entry)
            continue;
        ::unlink(entry->path.c_str());
        if (entry->path.size() >= sizeof folder)
            continue;
        std::memcpy(folder, entry->path.c_str(), entry->path.size() + 1);
        for (int level = 0; level < entry->madeFolders; ++level) {
            char *slash = std::strrchr(folder, '/');
            if (!slash || slash == folder)
                break;
            *slash = '\0';
            if (::rmdir(folder) != 0)
                break;
        }
    }
}

} // namespace selvane::retune
