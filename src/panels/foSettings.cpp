#include "foSettings.h"

#include "Canvas.h"
#include "ErrorReporting.h"
#include "IniFile.h"
#include "uPresets.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>

namespace {

// The presets a new settings file starts with; unlisted keys stay with the readers' defaults.
struct DefaultPreset {
    const char* name;
    bool invers; // "AbObenInvers", "AbUntenInvers" and "LogoInvers" written as "1"
    const char* vuModus;
    TAlphaColor hintergrund;
    TAlphaColor schrift;
    const char* style; // nullptr: not written
};

constexpr std::array<DefaultPreset, 4> DefaultPresets{{
    {"Standard", false, "Impuls", 0xFFF9F9F9, 0xFF000000, nullptr},
    {"Nacht", true, "Impuls", 0xFF2A2A2A, 0xFFF5F5F5, "Amakrits.Style"},
    {"FullScale", false, "FullScale", 0xFFF9F9F9, 0xFF000000, nullptr},
    {"Stylish", true, "Impuls", 0xFF000000, 0xFFEEEEEE, "Transparent.Style"},
}};

// A hand-edited "Count" of millions would freeze the window while the list fills; no one keeps
// that many presets.
constexpr int MaxPresets = 1000;

// Colours are stored as the signed decimal of their ARGB value.
QString ColorText(TAlphaColor color) {
    return QString::number(static_cast<std::int32_t>(color));
}

} // namespace

TfrmSettings::TfrmSettings(QWidget* parent) : QDialog(parent) {}

int TfrmSettings::InitIni(TCustomIniFile* ini) {
    const int count = static_cast<int>(DefaultPresets.size());
    ini->WriteInteger(QStringLiteral("Einstellungen"), QStringLiteral("Count"), count);
    for (int i = 0; i < count; ++i) {
        const DefaultPreset& p = DefaultPresets[static_cast<std::size_t>(i)];
        const QString sec = PresetSection(i);
        auto write = [&](const char* key, const QString& value) {
            ini->WriteString(sec, QLatin1String(key), value);
        };
        const QString kanal = QStringLiteral("Kanal 1");
        write("Name", QLatin1String(p.name));
        write("AbObenKanal", kanal);
        write("AbUntenKanal", kanal);
        write("AbObenWert", QStringLiteral("Leq 30 Sekunden"));
        write("AbUntenWert", QStringLiteral("Leq 5 min"));
        if (p.invers) {
            write("AbObenInvers", QStringLiteral("1"));
            write("AbUntenInvers", QStringLiteral("1"));
        }
        write("VuModus", QLatin1String(p.vuModus));
        write("Hintergrund", ColorText(p.hintergrund));
        write("Schrift", ColorText(p.schrift));
        write("Stift", ColorText(0xFF808080));
        if (p.invers)
            write("LogoInvers", QStringLiteral("1"));
        if (p.style)
            write("Style", QLatin1String(p.style));
    }
    // The presets are in memory and usable even when the disk refuses them; the user learns
    // why, and the next write of the settings file stores them.
    try {
        ini->UpdateFile();
    } catch (const std::exception& e) {
        ErrorReporting::ReportError(e);
    }
    return count;
}

void TfrmSettings::ComboAufbauen(QComboBox* AComboBox, TCustomIniFile* ini) {
    const int previous = AComboBox->currentIndex();
    int n = ini->ReadInteger(QStringLiteral("Einstellungen"), QStringLiteral("Count"), 0);
    {
        // Rebuilding is silent: only a different selection at the end is a change.
        const QSignalBlocker blocker(AComboBox);
        AComboBox->clear();
        if (n == 0)
            n = InitIni(ini);
        n = std::min(n, MaxPresets);
        for (int i = 0; i < n; ++i)
            AComboBox->addItem(
                ini->ReadString(PresetSection(i), QStringLiteral("Name"), PresetDefaultName()));
        AComboBox->setCurrentIndex(previous < AComboBox->count() ? previous : -1);
    }
    if (n > 0)
        AComboBox->setCurrentIndex(previous > 0 && previous < n ? previous : 0);
}
