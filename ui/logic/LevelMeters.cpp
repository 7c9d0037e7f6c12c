#include "LevelMeters.h"

#include <cmath>

namespace selvane {
namespace {

constexpr float kLevelSpanSeconds = 0.1f; // the span of one tick
constexpr double kPivotY = 3218;          // twips, in pictureVu
constexpr double kTipRadius = 2800;       // twips from the pivot
constexpr double kInnerRadius = 708;
constexpr double kRadiansPerLevel = 1.6;  // ±0.8 rad at levels 0 and 1
constexpr float kUprightTopY = 900;
constexpr float kUprightBottomY = 2520;

} // namespace

LevelMeters::LevelMeters(RecordingEngine &engine, MeterControls &controls)
    : engine_(engine), controls_(controls)
{
}

void LevelMeters::layOut()
{
    controls_.setCoverLeft(0);
    controls_.setCoverWidth(controls_.barWidth());
    controls_.setCoverTop(0);
    controls_.setCoverHeight(controls_.barHeight());

    // Centred on the drawing area; the ticks pivot on half the outer width.
    const float half = controls_.dialScaleWidth() / 2;
    controls_.setNeedleY2(kUprightBottomY);
    controls_.setNeedleX2(half);
    controls_.setNeedleY1(kUprightTopY);
    controls_.setNeedleX1(half);
}

void LevelMeters::tick(uint32_t channel)
{
    // The buffer's newest audio is old news while none arrives.
    if (engine_.channelIsActive(channel) == ENGINE_ACTIVE_STALLED) {
        rest();
        return;
    }
    float level = 0.0f;
    if (engine_.channelGetLevelEx(channel, &level, kLevelSpanSeconds,
                                  ENGINE_LEVEL_MONO | ENGINE_LEVEL_KEEP_DATA) == 0)
        return;
    show(level);
}

void LevelMeters::rest() { show(0.0f); }

void LevelMeters::show(float level)
{
    controls_.setCoverLeft(static_cast<float>(static_cast<double>(controls_.coverWidth()) * level));

    const float angle = static_cast<float>((static_cast<double>(level) - 0.5) * kRadiansPerLevel);
    const double h = controls_.dialWidth() / 2.0;
    const double sine = std::sin(static_cast<double>(angle));
    const double cosine = std::cos(static_cast<double>(angle));
    controls_.setNeedleX1(static_cast<float>(h + sine * kTipRadius));
    controls_.setNeedleY1(static_cast<float>(kPivotY - cosine * kTipRadius));
    controls_.setNeedleX2(static_cast<float>(h + sine * kInnerRadius));
    controls_.setNeedleY2(static_cast<float>(kPivotY - cosine * kInnerRadius));
}

} // namespace selvane
