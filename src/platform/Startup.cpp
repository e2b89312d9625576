#include "Startup.h"

#include "FormatSettings.h"

#include <QCoreApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>

namespace {

// Qt's own dialogs (file dialogs, the replace question, message box buttons) speak the user's
// language, as the rest of the window does. Without a catalogue for it they stay in English.
void InstallPlatformTranslations(const QLocale& userLocale) {
    auto* app = QCoreApplication::instance();
    if (app == nullptr)
        return;
    auto* translator = new QTranslator(app);
    if (translator->load(userLocale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

void InitProgramEnvironment(const QLocale& userLocale) {
    std::setlocale(LC_NUMERIC, "C");
    SetFormatSettings(TFormatSettings::FromLocale(userLocale));
    QFont::insertSubstitution(QStringLiteral("Helvetica"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    InstallPlatformTranslations(userLocale);
}
