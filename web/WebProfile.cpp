#include "WebProfile.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

QString WebProfileFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Lalora/browser");
}

QWebEngineProfile* ProgramWebProfile() {
    static QPointer<QWebEngineProfile> profile;
    if (profile)
        return profile;
    const QString folder = WebProfileFolder();
    // A named profile keeps its data on disk; the paths put it in our folder.
    profile = new QWebEngineProfile(QStringLiteral("Lalora"), QCoreApplication::instance());
    profile->setPersistentStoragePath(folder + QStringLiteral("/storage"));
    profile->setCachePath(folder + QStringLiteral("/cache"));
    profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);

    using S = QWebEngineSettings;
    QWebEngineSettings* settings = profile->settings();
    // Pages come from the network; none of them reads the user's files.
    settings->setAttribute(S::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(S::LocalContentCanAccessRemoteUrls, false);
    // A new window needs a click: a page cannot flood the system browser.
    settings->setAttribute(S::JavascriptCanOpenWindows, false);
    settings->setAttribute(S::JavascriptCanAccessClipboard, false);
    settings->setAttribute(S::PluginsEnabled, false);
    settings->setAttribute(S::FullScreenSupportEnabled, false);
    settings->setAttribute(S::ScreenCaptureEnabled, false);
    settings->setAttribute(S::AllowRunningInsecureContent, false);
    settings->setAttribute(S::AllowGeolocationOnInsecureOrigins, false);
    return profile;
}
