#pragma once

#include <QString>
#include <QUrl>

// Texts and addresses composed from the build settings.
namespace selvane::texts {

QString appTitle();          // the caption of message boxes without their own
QString brandLine();         // "Velmora -- velmora.example"
QString mainWindowCaption(); // title, brand line and version, spaced out
QString aboutWindowCaption();
QString versionCaption();    // "Selvane Ver. 1.0"
QString webDomain();
QString brand();
QString supportMail();

// The help page: the build's setting, taken from the program's folder when
// it is a relative path (the page installed beside the program).
QUrl helpPageUrl();
QUrl webSiteUrl();
QUrl socialPageUrl();
QUrl supportMailUrl(); // mailto: with the support subject

} // namespace selvane::texts
