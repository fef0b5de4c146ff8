#include "app/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTranslator>
#include <iterator>
#include <memory>
#include <vector>

#include "model/texts.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace vorlan {

namespace {

std::vector<std::unique_ptr<QTranslator>>& Installed() {
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

// The headless tools run without an application object, which alone knows its folder.
QString ExecutableFolder() {
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationDirPath();
    }
#ifdef Q_OS_WIN
    wchar_t path[32768];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, DWORD(std::size(path)));
    return length == 0 ? QString()
                       : QFileInfo(QString::fromWCharArray(path, qsizetype(length))).absolutePath();
#else
    const QString path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
#endif
}

// The plain layers' texts, from the translators loaded here rather than through the
// application object: the headless tools have none, or make theirs after loading.
std::string TranslatePlainText(const char* context, const char* text) {
    const auto& translators = Installed();
    for (auto it = translators.rbegin(); it != translators.rend(); ++it) {
        const QString translated = (*it)->translate(context, text);
        if (!translated.isNull()) {
            return translated.toStdString();
        }
    }
    return text;
}

// Loads the first file for the locale found in the folders; the file's name if one was.
QString LoadFirst(const QLocale& locale, const QString& name, const QStringList& folders) {
    for (const QString& folder : folders) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(locale, name, QStringLiteral("_"), folder) &&
            (QCoreApplication::instance() == nullptr ||
             QCoreApplication::installTranslator(translator.get()))) {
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
    if (const QString folder = ExecutableFolder(); !folder.isEmpty()) {
        folders << QDir(folder).filePath(QStringLiteral("translations"));
    }
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        folders << QDir(data).filePath(QStringLiteral("vorlan/translations"));
    }
    return folders;
}

QStringList InstallTranslations(const QLocale& locale) {
    SetTextTranslator(nullptr);
    if (QCoreApplication::instance() != nullptr) {
        for (const auto& translator : Installed()) {
            QCoreApplication::removeTranslator(translator.get());
        }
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
    // Without a translation the plain layers' texts stay the very bytes they were written as.
    SetTextTranslator(Installed().empty() ? nullptr : &TranslatePlainText);
    return loaded;
}

void AttachTranslations() {
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    for (const auto& translator : Installed()) {
        QCoreApplication::installTranslator(translator.get());
    }
}

}  // namespace vorlan
