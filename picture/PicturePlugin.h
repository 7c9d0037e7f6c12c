#pragma once

// The picture library as a plug-in that selvane-analyze opens only when a
// picture is asked for, so that its start-up and memory stay free of Qt.
// Built with the program from the same sources, so C++ types may cross.
#include "PictureData.h"

#include <cstddef>

namespace selvane::picture {

// The plug-in's file, beside the program or in the program library folder.
constexpr const char *kPluginFile = "selvane-picture.so";
constexpr const char *kRenderSymbol = "selvane_render_picture";

enum class PluginFormat : int { Svg = 0, Png = 1 };

// Receives the picture file's bytes, once.
using PictureSink = void (*)(void *user, const char *bytes, size_t size);

} // namespace selvane::picture

extern "C" {
// Renders `data` as an SVG or PNG file and hands its bytes to `sink`.
// Returns 1 on success, 0 when the picture could not be made. Makes an
// offscreen QGuiApplication when the process has none. The calling thread
// must be the same on every call.
using SelvaneRenderPicture = int (*)(const selvane::picture::PictureData *data, int format,
                                     selvane::picture::PictureSink sink, void *user);
int selvane_render_picture(const selvane::picture::PictureData *data, int format,
                           selvane::picture::PictureSink sink, void *user);
}
