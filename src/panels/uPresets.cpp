/*
 * Maps a preset's list position to its settings section, finds free positions, and applies a
 * preset by handing its section to each panel's loader in the given order, then loading the style
 * sheet the section names. The style path is built and loaded on every apply, so a preset without
 * a "Style" value, or a null settings file, leaves only the program folder as path and resets the
 * application to the default style.
 */
#include "uPresets.h"

#include "IniFile.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// A style sheet is a few kilobytes; anything far larger is no style file of ours and is not
// read into memory.
constexpr qint64 MaxStyleFileSize = 1024 * 1024;

// Null when the running instance is no QApplication, as in a program without widgets; the style
// calls then change nothing.
QApplication* Application() {
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

} // namespace

QString PresetDefaultName() {
    return QStringLiteral("   ( Einstellung ohne Namen)   ");
}

QString PresetSection(int index) {
    return QStringLiteral("Einstellung_") + QString::number(index + 1);
}

bool PresetHeld(const TCustomIniFile& ini, int index) {
    return ini.SectionExists(PresetSection(index));
}

// A negative first starts at 0. With positions 0 and 1 held and limit 5 the result is 2; a first
// at or above limit gives limit.
int FirstFreePreset(const TCustomIniFile& ini, int first, int limit) {
    int index = std::max(first, 0);
    while (index < limit && PresetHeld(ini, index))
        ++index;
    return std::min(index, limit);
}

QString ApplyPreset(TCustomIniFile* ini, const QComboBox* combo, const QString& programFolder,
                    const QList<TPresetTarget>& targets) {
    const QString section = PresetSection(combo ? combo->currentIndex() : -1);
    for (const TPresetTarget& target : targets) {
        if (target.LoadIniValues)
            target.LoadIniValues(ini, section, target.Prefix);
    }
    LoadStyleFile(PresetStylePath(ini, section, programFolder));
    return section;
}

QString PresetStylePath(TCustomIniFile* ini, const QString& section, const QString& programFolder) {
    QString path = programFolder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    if (ini)
        path += ini->ReadString(section, QStringLiteral("Style"), QString());
    return path;
}

bool LoadStyleFile(const QString& path) {
    const QFileInfo info(path);
    QString sheet;
    bool loaded = false;
    if (info.isFile() && info.size() <= MaxStyleFileSize) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            // At most the size limit is read, even if the file grew after the size check.
            sheet = QString::fromUtf8(file.read(MaxStyleFileSize));
            loaded = true;
        }
    }
    if (QApplication* app = Application())
        app->setStyleSheet(loaded ? sheet : QString());
    return loaded;
}

void SetDefaultStyle() {
    if (QApplication* app = Application())
        app->setStyleSheet(QString());
}
