/*
 * Picks the interface language from --lang, the locale variables or the system locale, and
 * installs the matching translator into the running application. LanguageFor holds the choice,
 * apart from the environment; ChooseLanguage feeds it this process's variables.
 * InstallTranslations needs the application object to exist first.
 */
#include "language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

bool loadInto(QCoreApplication *app, const QString &name, const QString &folder)
{
    // Parented to the application so it lives as long as the app; it is deleted at once when
    // loading or installing fails.
    auto *translator = new QTranslator(app);
    if (translator->load(name, folder) && QCoreApplication::installTranslator(translator))
        return true;
    delete translator;
    return false;
}

} // namespace

Language LanguageFor(const QString &option, const QStringList &localeVariables,
                     const QString &systemLocale)
{
    QString name = option;
    // The first non-empty variable wins, and only its first colon-separated entry counts:
    // "zh_CN:en" gives "zh_CN".
    for (qsizetype i = 0; name.isEmpty() && i < localeVariables.size(); ++i)
        name = localeVariables.at(i).section(QLatin1Char(':'), 0, 0);
    if (name.isEmpty())
        name = systemLocale;
    // "zh_TW" gives Chinese; "C", "en_US" or an empty name gives English.
    return name.startsWith(QLatin1String("zh")) ? Language::Chinese : Language::English;
}

Language ChooseLanguage(const QString &option)
{
    QStringList variables;
    // The order sets precedence: LANGUAGE before LC_ALL, LC_MESSAGES and LANG.
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        variables << qEnvironmentVariable(name);
    return LanguageFor(option, variables, QLocale::system().name());
}

bool InstallTranslations(Language language)
{
    QCoreApplication *app = QCoreApplication::instance();
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (language == Language::Chinese) {
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        // The texts are Chinese as written; only Qt's own need a translation.
        return loadInto(app, QStringLiteral("qt_zh_CN"), qtFolder);
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return loadInto(app, QStringLiteral("velkarin_en"), QStringLiteral(":/i18n"));
}
