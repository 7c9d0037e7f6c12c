#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "InternedText.h"
#include "SourceSnapshot.h"

namespace selvane::engine {

// The engine's numbering of recording devices. A source keeps its number
// for the life of the table, found again by its server name, so numbers
// stay valid between listing the devices and opening one, even when sources
// come and go (or the server restarts) in between. New sources are numbered
// after all known ones, in the order of the server's index.
//
// Program thread only.
class DeviceTable {
public:
    struct Device {
        const char *name = nullptr;        // the source's server name
        const char *description = nullptr; // what people are shown
        bool available = false;            // present at the latest update
        bool isDefault = false;            // the server's default source at the latest update
    };

    // Takes the server's current sources and its default source's name.
    void update(std::vector<SourceSnapshot> sources, const std::string &defaultSource);

    // Marks every device unavailable (the server cannot be reached).
    void markAllUnavailable();

    // nullptr past the last device. The texts stay valid for the table's life.
    const Device *device(uint32_t number) const;

    uint32_t size() const { return static_cast<uint32_t>(devices_.size()); }

private:
    std::vector<Device> devices_;
    InternedText texts_;
};

} // namespace selvane::engine
