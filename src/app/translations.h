#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

namespace vorlan {

// Where our translations are looked for, first match wins: "translations" beside the
// executable (a build tree), then "vorlan/translations" in each data folder (the user's own
// first, then the installed ones such as /usr/share).
QStringList TranslationFolders();

// Installs the translations for the locale: ours (vorlan_<language>.qm) from the folders
// above, and the toolkit's own (qt_<language>.qm, the texts of its dialogs and standard
// buttons) from where it keeps them, for the widgets and for the texts of the plain layers
// (model, files, check, import, the command line). Works before the application object exists,
// as the headless tools need; a call after it is made installs them in it too. Replaces what
// an earlier call installed. Returns the files loaded; none for English or a language nobody
// translated, which keeps every text as written.
QStringList InstallTranslations(const QLocale& locale = QLocale());
// Hands the translators already loaded to an application object made since, so that the
// toolkit's own texts use them too, without reading the files again.
void AttachTranslations();

}  // namespace vorlan
