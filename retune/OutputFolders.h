#pragma once

#include "RetuneFailure.h"

#include <filesystem>
#include <mutex>
#include <optional>

namespace selvane::retune {

// The folders this process made for its outputs, so that a job that fails
// or is stopped takes away the empty ones it leaves, and never a folder
// that was there before. Jobs share folders (two files of one album), so
// any job may remove a folder another job made, once it is empty. Callers
// hold outputFoldersLock() from making a folder until the file in it
// exists, and while removing: a folder is never taken away between another
// job's making sure of it and its file appearing.
std::mutex &outputFoldersLock();

// Makes `folder` and its missing parents. Fails naming the first folder
// that cannot be made and why ("Permission denied", "Not a directory").
[[nodiscard]] std::optional<RetuneFailure> makeOutputFolders(const std::filesystem::path &folder);

// How many folders from `folder` upwards, one after the other, this
// process made.
int madeFoldersAt(const std::filesystem::path &folder);

// Removes `folder` and the folders above it that this process made, as
// long as they are empty.
void removeMadeFolders(const std::filesystem::path &folder);

} // namespace selvane::retune
