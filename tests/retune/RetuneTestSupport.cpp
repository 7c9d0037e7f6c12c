/*
 * Helpers shared by the retune tests, which run the retune program, ffmpeg and ffprobe as child
 * processes through testaudio::runProgram and read back what they produce. probe parses ffprobe's
 * JSON, and decodeFirstChannel uses it to learn the sample rate before reading ffmpeg's raw float
 * output into samples. decodedSeconds and sineFrequency measure those samples. The write helpers
 * build WAV inputs from testaudio tone specs, and the rest inspect outputs: the first audio
 * stream, a file's raw bytes and a folder's sorted names.
 */
#include "RetuneTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace selvane::retunetest {

testaudio::ProgramResult runRetune(const std::vector<std::string> &arguments)
{
    // The program's path goes first as argv[0], followed by the caller's arguments in their order.
    std::vector<std::string> argv = {SELVANE_RETUNE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return testaudio::runProgram(argv);
}

nlohmann::json probe(const std::filesystem::path &path)
{
    const auto result = testaudio::runProgram({SELVANE_FFPROBE, "-v", "error", "-show_streams",
                                               "-show_format", "-of", "json", path.string()});
    // A nonzero status throws with ffprobe's stderr, so a test fails with the reason instead of
    // parsing empty output.
    if (result.status != 0)
        throw std::runtime_error("ffprobe cannot read " + path.string() + ": " + result.err);
    return nlohmann::json::parse(result.out);
}

namespace {

// The first channel, decoded by ffmpeg to 64-bit floats at the file's rate.
std::vector<double> decodeFirstChannel(const std::filesystem::path &path, int &rate)
{
    // ffprobe reports sample_rate as a JSON string, hence get<std::string> then stoi; the first
    // stream is used, whatever its codec_type.
    rate = std::stoi(probe(path)["streams"][0]["sample_rate"].get<std::string>());
    // The pan filter keeps only channel 0, and f64le to "-" writes bare little-endian doubles to
    // stdout, with no header to skip.
    const auto result =
        testaudio::runProgram({SELVANE_FFMPEG, "-nostdin", "-v", "error", "-i", path.string(),
                               "-af", "pan=mono|c0=c0", "-f", "f64le", "-"});
    if (result.status != 0)
        throw std::runtime_error("ffmpeg cannot decode " + path.string() + ": " + result.err);
    // The integer division drops any trailing bytes that do not fill a whole double.
    std::vector<double> samples(result.out.size() / sizeof(double));
    std::memcpy(samples.data(), result.out.data(), samples.size() * sizeof(double));
    return samples;
}

} // namespace

double decodedSeconds(const std::filesystem::path &path)
{
    int rate = 0;
    // Sample count over rate, e.g. 176400 samples at 44100 Hz give 4.0 seconds.
    return static_cast<double>(decodeFirstChannel(path, rate).size()) / rate;
}

double sineFrequency(const std::filesystem::path &path)
{
    int rate = 0;
    const std::vector<double> samples = decodeFirstChannel(path, rate);
    // The middle 80 %: clear of fades, filter onsets and encoder padding.
    const size_t begin = samples.size() / 10, end = samples.size() - samples.size() / 10;
    double first = -1.0, last = -1.0;
    long crossings = 0;
    // Stopping at n + 1 < end keeps samples[n + 1] inside the window; only upward crossings count,
    // so each cycle is counted once.
    for (size_t n = begin; n + 1 < end; ++n) {
        if (samples[n] < 0.0 && samples[n + 1] >= 0.0) {
            // The zero is placed by linear interpolation between the two samples: -0.2 then 0.6
            // give at = n + (-0.2) / (-0.8) = n + 0.25.
            const double at = n + samples[n] / (samples[n] - samples[n + 1]);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2)
        throw std::runtime_error("no sine in " + path.string());
    // The crossings bound crossings - 1 whole cycles across last - first samples, e.g. 433
    // crossings spanning 44100 samples at 44100 Hz give 432 Hz.
    return (crossings - 1) * rate / (last - first);
}

double centsFrom(double reference, double frequency)
{
    // Negative when frequency is below reference: 438.5 Hz to 432 Hz is about -25.85 cents.
    return 1200.0 * std::log2(frequency / reference);
}

std::filesystem::path writeSine(const std::filesystem::path &path, double frequency,
                                double seconds, int channels)
{
    testaudio::ToneSpec tone;
    // A single partial at amplitude 0.5; tone.rate keeps ToneSpec's default and is passed on, so
    // the WAV header matches the samples.
    tone.partials = {{frequency, 0.5}};
    tone.seconds = seconds;
    tone.channels = channels;
    testaudio::writeWav(path, testaudio::makeTone(tone), tone.rate, tone.channels);
    return path;
}

std::filesystem::path writeNoise(const std::filesystem::path &path, double seconds, int channels)
{
    testaudio::ToneSpec noise;
    // No partials are added, so the tone is noise at level 0.3 alone.
    noise.noise = 0.3;
    noise.seconds = seconds;
    noise.channels = channels;
    testaudio::writeWav(path, testaudio::makeTone(noise), noise.rate, noise.channels);
    return path;
}

const nlohmann::json *audioStreamIn(const nlohmann::json &probed)
{
    // The returned pointer points into `probed` and is valid only while that JSON object lives.
    for (const auto &stream : probed["streams"])
        if (stream["codec_type"] == "audio")
            return &stream;
    return nullptr;
}

std::string fileBytes(const std::filesystem::path &path)
{
    // The file is read whole in binary mode, so no bytes are translated.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> namesIn(const std::filesystem::path &folder)
{
    std::vector<std::string> names;
    // directory_iterator yields entries in unspecified order and skips "." and "..", so the sort
    // makes comparisons with a fixed list repeatable.
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace selvane::retunetest
