/*
 * Turns settings-dialog data into lists and texts for the controls: catalogue names, style file
 * names, memo lines, single-line ini values, stored colour text and the colours of a scheme.
 */
#include "uSettingsRules.h"

#include "IniFile.h"

#include <QDir>
#include <algorithm>
#include <cstdint>

QStringList CatalogueNames(const TCustomIniFile* info, const QString& general,
                           const QString& prefix) {
    QStringList names;
    if (!info)
        return names;
    // A missing or negative count gives no names, and a count above the cap is cut to it. A
    // missing "Name" adds an empty string, so each position stays the catalogue number minus one.
    const int n =
        std::min(info->ReadInteger(general, QStringLiteral("Anzahl"), 0), kSettingsMaxListEntries);
    for (int i = 1; i <= n; ++i)
        names << info->ReadString(prefix + QString::number(i), QStringLiteral("Name"), QString());
    return names;
}

QStringList StyleFileNames(const QString& folder) {
    // QDir on an empty path would list the current directory.
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    QStringList names =
        dir.entryList({QStringLiteral("*.style")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    if (names.size() > kSettingsMaxListEntries)
        names.resize(kSettingsMaxListEntries);
    return names;
}

QStringList MemoLines(const QString& text) {
    // split on an empty text would give one empty line.
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

QString IniSingleLine(const QString& text) {
    QString s = text;
    // Each break character becomes one space, so a CR LF pair gives two spaces and the length
    // stays.
    for (QChar& c : s) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return s;
}

QString ColorText(TAlphaColor color) {
    return QString::number(static_cast<std::int32_t>(color));
}

TFarbschema Farbschema(TFarbschemaArt art) {
    switch (art) {
    case TFarbschemaArt::Grau:
        return {0xFF808080, 0xFFFFFF00, 0xFFFF0000};
    case TFarbschemaArt::Blau:
        return {0xFF000080, 0xFF0000FF, 0xFF00FFFF};
    case TFarbschemaArt::Gruen:
        // The green scheme is also the result for any value outside the enumeration.
        break;
    }
    return {0xFF008000, 0xFFFFFF00, 0xFFFF0000};
}
