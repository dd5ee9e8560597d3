/*
 * Makes Qt's own dialog texts Chinese by setting the default locale and installing Qt's zh_CN
 * translator once, on the first call, then returning that first result on every later call.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

namespace platform {
namespace {

Q_LOGGING_CATEGORY(lcLanguage, "lalora.language")

}  // namespace

bool UseChineseQtTexts() {
    static const bool loaded = [] {
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        // The locale is set before loading, so it stays Chinese even when the translations are
        // missing.
        QLocale::setDefault(chinese);
        // Owned by the application, so it lives as long as the texts it gives.
        auto* translator = new QTranslator(QCoreApplication::instance());
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
            qCWarning(lcLanguage) << "no Chinese translations of Qt in" << folder;
            // A translator that failed to load is never installed, so it is freed at once instead
            // of waiting for the application to go.
            delete translator;
            return false;
        }
        return QCoreApplication::installTranslator(translator);
    }();
    return loaded;
}

}  // namespace platform
