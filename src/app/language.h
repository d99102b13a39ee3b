#pragma once

#include <QString>
#include <QStringList>

// The language of the window and its dialogs. The program's texts are written in Chinese (and a
// few English ones); English comes from the translation built into the program.
enum class Language { Chinese, English };

// --lang when given ("zh" or "en"), else the first set of the locale variables (LANGUAGE, whose
// first entry counts, LC_ALL, LC_MESSAGES, LANG), else the system locale: a name beginning with
// "zh" is Chinese, any other English.
Language LanguageFor(const QString &option, const QStringList &localeVariables,
                     const QString &systemLocale);

// LanguageFor with this process's environment and system locale.
Language ChooseLanguage(const QString &option);

// Installs into the running application the program's translation for the language and Qt's own
// (file dialogs, message-box buttons), and makes it the default locale. False when a translation
// the language needs cannot be loaded; the texts then stay as written.
bool InstallTranslations(Language language);
