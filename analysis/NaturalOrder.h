#pragma once

#include <filesystem>
#include <string_view>

namespace selvane::analysis {

// Names in the order people number them: runs of digits compare by their
// value, so "t2" comes before "t10"; everything else by its bytes. Equal
// values written differently ("t01", "t1") are told apart by their bytes,
// so the order is total.
int naturalCompare(std::string_view a, std::string_view b);

// Paths compared folder by folder, each name in natural order.
bool naturalPathLess(const std::filesystem::path &a, const std::filesystem::path &b);

} // namespace selvane::analysis
