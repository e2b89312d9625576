#include "Startup.h"

#include "FormatSettings.h"

#include <QFont>
#include <QLocale>
#include <clocale>

void InitProgramEnvironment(const QLocale& userLocale) {
    std::setlocale(LC_NUMERIC, "C");
    SetFormatSettings(TFormatSettings::FromLocale(userLocale));
    QFont::insertSubstitution(QStringLiteral("Helvetica"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}
