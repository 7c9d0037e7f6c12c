#pragma once

#include "ProgramRun.h"
#include "TestAudio.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace selvane::retunetest {

// Runs selvane-retune with these arguments.
testaudio::ProgramResult runRetune(const std::vector<std::string> &arguments);

// ffprobe's account of a file: its streams and container, with their tags.
nlohmann::json probe(const std::filesystem::path &path);

// The decoded audio's length, seconds.
double decodedSeconds(const std::filesystem::path &path);

// The frequency of the one sine a file carries, measured from its zero
// crossings (interpolated between samples) over the middle of the audio:
// independent of the program's own analysis, and exact to far below a cent.
double sineFrequency(const std::filesystem::path &path);

// Cents from `reference` to `frequency`.
double centsFrom(double reference, double frequency);

// A stereo (or `channels`) sine of `frequency` as a WAV, `seconds` long.
std::filesystem::path writeSine(const std::filesystem::path &path, double frequency,
                                double seconds = 4.0, int channels = 2);

// The first audio stream in ffprobe's account, nullptr when there is none.
const nlohmann::json *audioStreamIn(const nlohmann::json &probed);

// A file's bytes.
std::string fileBytes(const std::filesystem::path &path);

// White noise (no steady pitch: measuring it fails) as a WAV.
std::filesystem::path writeNoise(const std::filesystem::path &path, double seconds,
                                 int channels = 1);

// The names in a folder, hidden ones included, sorted.
std::vector<std::string> namesIn(const std::filesystem::path &folder);

} // namespace selvane::retunetest
