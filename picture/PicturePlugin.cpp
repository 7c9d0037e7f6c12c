#include "PicturePlugin.h"

#include "PictureFile.h"

#include <QGuiApplication>

namespace {

// Drawing text needs an application object; one made here draws offscreen,
// needing no display. It lives until the process ends.
void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 3;
    static char program[] = "selvane-picture", platform[] = "-platform", offscreen[] = "offscreen";
    static char *argv[] = {program, platform, offscreen, nullptr};
    new QGuiApplication(argc, argv);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int
selvane_render_picture(const selvane::picture::PictureData *data, int format,
                       selvane::picture::PictureSink sink, void *user)
{
    using namespace selvane::picture;
    if (!data || !sink)
        return 0;
    ensureApplication();
    const QByteArray bytes = renderPicture(
        *data, format == static_cast<int>(PluginFormat::Png) ? PictureFormat::Png : PictureFormat::Svg);
    if (bytes.isEmpty())
        return 0;
    sink(user, bytes.constData(), static_cast<size_t>(bytes.size()));
    return 1;
}
