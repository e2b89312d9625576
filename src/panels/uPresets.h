#pragma once

#include <QList>
#include <QString>
#include <functional>

class QComboBox;
class TCustomIniFile;

// Display presets: sections "Einstellung_1" ... "Einstellung_" + Count of the settings file,
// applied to the panel objects in a fixed order.

// Name of a preset whose "Name" key is absent (three blanks on each side).
QString PresetDefaultName();

// Section of the preset at position index of a preset list; no selection (-1) gives
// "Einstellung_0", which holds nothing, so every panel takes its defaults.
QString PresetSection(int index);

// Whether the preset at position index has a section of its own in ini (any key at all).
bool PresetHeld(const TCustomIniFile& ini, int index);

// The first position from first on whose section holds no preset, or limit when every
// position below limit holds one: where a new preset goes without overwriting the user's.
int FirstFreePreset(const TCustomIniFile& ini, int first, int limit);

// One panel object as the preset application sees it: its LoadIniValues with the settings
// file, the preset's section and the object's key prefix bound in by the caller.
struct TPresetTarget {
    std::function<void(TCustomIniFile* ini, const QString& section, const QString& prefix)>
        LoadIniValues; // empty for an object that does not exist (yet)
    QString Prefix;
};

// Applies the preset selected in combo: every target in list order, then the preset's style
// file from programFolder. Returns the preset's section.
QString ApplyPreset(TCustomIniFile* ini, const QComboBox* combo, const QString& programFolder,
                    const QList<TPresetTarget>& targets);

// Path of the style file that section names: programFolder, a separator, the "Style" value.
QString PresetStylePath(TCustomIniFile* ini, const QString& section, const QString& programFolder);

// Loads the style sheet at path for the whole application; a missing, unreadable or oversized
// file returns to the default style, without a message. True when a file was loaded.
bool LoadStyleFile(const QString& path);
// Returns the whole application to the default style.
void SetDefaultStyle();
