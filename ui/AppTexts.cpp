/*
 * Builds the program's display strings and addresses from the build settings' constants,
 * converting each UTF-8 constant to a QString on every call. The window captions pad the title,
 * brand line and version with fixed runs of blanks. The help page keeps a setting that has a
 * scheme and otherwise resolves it against the program's folder.
 */
#include "AppTexts.h"

#include "BuildSettings.h"
#include "ProgramFolder.h"

#include <QFile>

namespace selvane::texts {
namespace {

QString spaces(int count)
{
    return QString(count, QLatin1Char(' '));
}

} // namespace

QString appTitle() { return QString::fromUtf8(build::kAppTitle); }
QString brand() { return QString::fromUtf8(build::kBrand); }
QString webDomain() { return QString::fromUtf8(build::kWebDomain); }
QString supportMail() { return QString::fromUtf8(build::kSupportMail); }

QString brandLine()
{
    return brand() + QStringLiteral(" -- ") + webDomain();
}

QString mainWindowCaption()
{
    // The caption is seven blanks, the title, 23 blanks, "brand -- domain", four blanks, then
    // "Vers " and the version.
    return spaces(7) + appTitle() + spaces(23) + brandLine() + spaces(4) +
           QStringLiteral("Vers ") + QString::fromUtf8(build::kVersion);
}

QString aboutWindowCaption()
{
    return spaces(6) + appTitle() + spaces(12) + brandLine();
}

QString versionCaption()
{
    return appTitle() + QStringLiteral(" Ver. ") + QString::fromUtf8(build::kVersion);
}

QUrl helpPageUrl()
{
    const QUrl setting(QString::fromUtf8(build::kHelpPage));
    // A setting with a scheme, such as "https:", is used as given; a plain path has none and goes
    // on to the program's folder.
    if (!setting.scheme().isEmpty())
        return setting;
    // An absolute path replaces the folder.
    const std::filesystem::path page = programFolder() / build::kHelpPage;
    // lexically_normal collapses "." and ".." segments without touching the disk; decodeName turns
    // the native bytes into the QString that fromLocalFile needs.
    return QUrl::fromLocalFile(QFile::decodeName(page.lexically_normal().c_str()));
}

QUrl webSiteUrl() { return QUrl(QString::fromUtf8(build::kWebSite)); }
QUrl socialPageUrl() { return QUrl(QString::fromUtf8(build::kSocialPage)); }

// The subject keeps its blanks and parentheses as they are; the mail program
// receives them decoded from the address.
QUrl supportMailUrl()
{
    return QUrl(QStringLiteral("mailto:") + supportMail() +
                QStringLiteral("?subject=(Informazioni - Assistenza Selvane )"));
}

} // namespace selvane::texts
