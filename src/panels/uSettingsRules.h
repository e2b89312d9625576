#pragma once

#include "Canvas.h"

#include <QString>
#include <QStringList>

class TCustomIniFile;

// Rules of the settings dialog that need no window.

// Entries a catalogue list or a remark takes at most: a corrupt count must not freeze the dialog
// while it fills millions of entries.
inline constexpr int kSettingsMaxListEntries = 1000;
inline constexpr int kSettingsMaxRemarkLines = 10000;

// The names of a station catalogue in catalogue order: "Anzahl" of section general, then "Name"
// of prefix + 1 ... prefix + Anzahl. No document or no catalogue gives an empty list.
QStringList CatalogueNames(const TCustomIniFile* info, const QString& general,
                           const QString& prefix);

// File names (without folder) of the "*.style" files directly in folder, by name; the extension
// matches in any letter case, as on the systems the style files come from.
QStringList StyleFileNames(const QString& folder);

// The lines of a memo text: none for an empty text, otherwise one per line break plus one
// (an empty last line counts, as the memo shows it).
QStringList MemoLines(const QString& text);

// A text as one ini value: a line break would start a new line (or section) in the file.
QString IniSingleLine(const QString& text);

// A colour as stored: the ARGB value as a signed decimal (FF000000 is "-16777216").
QString ColorText(TAlphaColor color);

// The three range colours of a colour scheme of the "v" menu.
struct TFarbschema {
    TAlphaColor Gruen;
    TAlphaColor Gelb;
    TAlphaColor Rot;
};
enum class TFarbschemaArt { Gruen, Grau, Blau };
TFarbschema Farbschema(TFarbschemaArt art);
