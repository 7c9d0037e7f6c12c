/*
 * Keeps device numbers stable across server listings. Each update first marks every device
 * unavailable. It then revives or appends one entry per listed source, matched by server name.
 */
#include "DeviceTable.h"

#include <algorithm>
#include <string_view>

namespace selvane::engine {

void DeviceTable::update(std::vector<SourceSnapshot> sources, const std::string &defaultSource)
{
    // Sorting by server index first means new sources, which are appended in loop order, receive
    // numbers in index order.
    std::sort(sources.begin(), sources.end(),
              [](const SourceSnapshot &a, const SourceSnapshot &b) { return a.index < b.index; });
    markAllUnavailable();
    for (const SourceSnapshot &source : sources) {
        auto known = std::find_if(devices_.begin(), devices_.end(), [&](const Device &device) {
            return std::string_view(device.name) == source.name;
        });
        // An unknown name is appended, so its number is the table's current size. Existing entries
        // never move or disappear, which keeps every number handed out earlier valid.
        Device &device = known != devices_.end()
                             ? *known
                             : devices_.emplace_back(Device{texts_.intern(source.name)});
        device.description = texts_.intern(source.description);
        device.available = true;
        device.isDefault = source.name == defaultSource;
    }
}

void DeviceTable::markAllUnavailable()
{
    for (Device &device : devices_) {
        device.available = false;
        device.isDefault = false;
    }
}

const DeviceTable::Device *DeviceTable::device(uint32_t number) const
{
    return number < devices_.size() ? &devices_[number] : nullptr;
}

} // namespace selvane::engine
