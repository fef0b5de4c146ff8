#include "app/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTranslator>
#include <memory>
#include <vector>

namespace vorlan {

namespace {

std::vector<std::unique_ptr<QTranslator>>& Installed() {
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

// Loads the first file for the locale found in the folders; the file's name if one was.
QString LoadFirst(const QLocale& locale, const QString& name, const QStringList& folders) {
    for (const QString& folder : folders) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(locale, name, QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator.get())) {
            const QString file = translator->filePath();
            Installed().push_back(std::move(translator));
            return file;
        }
    }
    return QString();
}

}  // namespace

QStringList TranslationFolders() {
    QStringList folders;
    if (QCoreApplication::instance() != nullptr) {
        folders << QDir(QCoreApplication::applicationDirPath())
                       .filePath(QStringLiteral("translations"));
    }
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        folders << QDir(data).filePath(QStringLiteral("vorlan/translations"));
    }
    return folders;
}

QStringList InstallTranslations(const QLocale& locale) {
    for (const auto& translator : Installed()) {
        QCoreApplication::removeTranslator(translator.get());
    }
    Installed().clear();
    QStringList loaded;
    for (const QString& file :
         {LoadFirst(locale, QStringLiteral("qt"),
                    {QLibraryInfo::path(QLibraryInfo::TranslationsPath)}),
          LoadFirst(locale, QStringLiteral("vorlan"), TranslationFolders())}) {
        if (!file.isEmpty()) {
            loaded << file;
        }
    }
    return loaded;
}

}  // namespace vorlan
