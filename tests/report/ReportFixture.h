#pragma once

// A report's inputs as the main window would hand them over, and the written file.

#include "uConst.h"
#include "uPrintOSX.h"
#include "uStringIniFile.h"

#include <QDate>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace reportfixture {

// The day of the fixture's measurement and the fixed print time of every report.
QDate Messtag();
double AusdruckZeit(); // 15.06.2024 23:41:07

// Half hour i with measured seconds and levels base/100 dB (Leq), +1 dB steps for the others,
// channel 2 10 dB lower; its 30 minutes measured with Leq = base and peak = base + 2000.
void HalbeStundeSetzen(TMwTag& tag, int i, quint16 sekunden, quint16 base);

class Bericht {
public:
    Bericht();
    ~Bericht();

    // Writes the report into the fixture's folder; the path is remembered in Pdf.
    bool Drucken(const QString& name = QStringLiteral("bericht.pdf"));
    QString Pfad(const QString& name) const;

    std::unique_ptr<TMwTag> Tag = std::make_unique<TMwTag>();
    TStringIniFile Info;
    TStringIniFile Einstellungen;
    TProtokollDaten Daten;
    QTemporaryDir Ordner;
    QString Pdf;
};

} // namespace reportfixture
