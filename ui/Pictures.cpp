#include "Pictures.h"

#include <QString>

// The resource lives in a static library, whose registration the linker
// would drop unless something calls it.
static void registerPictures()
{
    Q_INIT_RESOURCE(pictures);
}

namespace selvane {

QPixmap picture(const char *fileName)
{
    static const bool registered = (registerPictures(), true);
    Q_UNUSED(registered);
    return QPixmap(QStringLiteral(":/pictures/") + QLatin1String(fileName));
}

} // namespace selvane
