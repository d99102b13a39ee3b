// Every window test runs with the translations the program installs for its environment (ctest
// pins the locale), so the texts the tests check are the ones a user sees.
#include "app/language.h"

#include <QCoreApplication>

namespace {

void installTranslations()
{
    InstallTranslations(ChooseLanguage({}));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installTranslations)
