#include "WavHeader.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace selvane::analysis {
namespace {

// Counts from here up are what writers put in a header they cannot come
// back to (0xFFFFFFFF, or sox's 0x7FFFF000).
constexpr uint32_t kOpenLength = 0x7FFFF000;
constexpr int kMostChunks = 64; // before the data chunk; real files have a few

uint32_t le32(const uint8_t *bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool readExactly(ByteSource &bytes, uint8_t *buffer, int size)
{
    return bytes.read(buffer, size) == size;
}

std::optional<double> walkChunks(ByteSource &bytes)
{
    uint8_t riff[12];
    if (!readExactly(bytes, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return std::nullopt;
    uint32_t bytesPerSecond = 0;
    int64_t at = sizeof riff;
    for (int chunk = 0; chunk < kMostChunks; ++chunk) {
        uint8_t header[8];
        if (!readExactly(bytes, header, sizeof header))
            return std::nullopt;
        const std::string_view id(reinterpret_cast<const char *>(header), 4);
        const uint32_t size = le32(header + 4);
        if (id == "data") {
            if (size == 0 || size >= kOpenLength || bytesPerSecond == 0)
                return std::nullopt;
            return static_cast<double>(size) / bytesPerSecond;
        }
        if (id == "fmt ") {
            uint8_t format[12];
            if (size < sizeof format || !readExactly(bytes, format, sizeof format))
                return std::nullopt;
            bytesPerSecond = le32(format + 8);
        }
        at += 8 + static_cast<int64_t>(size) + (size & 1); // chunks are padded to even sizes
        if (at >= bytes.size() || bytes.seek(at, SEEK_SET) != at)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<double> wavDeclaredSeconds(ByteSource &bytes)
{
    const std::optional<double> seconds = walkChunks(bytes);
    bytes.seek(0, SEEK_SET);
    return seconds;
}

} // namespace selvane::analysis
