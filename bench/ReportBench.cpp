// How long the measurement report of a full day takes to write and how big the file is: the
// window waits for it, so it must stay well under a second, and it is mailed around, so it
// must stay a few hundred kilobytes.
#include "Clock.h"
#include "FormatSettings.h"
#include "foLogos.h"
#include "uConst.h"
#include "uPrintOSX.h"
#include "uStringIniFile.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QLocale>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <clocale>
#include <memory>

namespace {

// All 51 slots and 1440 minutes measured, levels across all colours of the graph.
std::unique_ptr<TMwTag> VollerTag() {
    auto tag = std::make_unique<TMwTag>();
    for (int i = kErsterSlot; i <= kLetzterSlot; ++i) {
        TMwHalbeStunde& hs = tag->Werte.Slot(i);
        hs.Zeit = 45458 + i / 48.0;
        hs.SekundenGemessen = 1800;
        for (int k = 0; k < 2; ++k) {
            const auto l = static_cast<quint16>(8500 + (i * 137 + k * 500) % 2000);
            hs.Leq[k] = l;
            hs.Lmax[k] = static_cast<quint16>(l + 500);
            hs.Lpeak[k] = static_cast<quint16>(l + 2500);
            hs.Leq30[k] = l;
            hs.Leq120[k] = l;
        }
        for (int m = 0; m < 30; ++m) {
            TMwMinute& x = hs.Minuten[m];
            x.Zeit = hs.Zeit + m / 1440.0;
            x.SekundenGemessen = 60;
            for (int k = 0; k < 2; ++k) {
                const auto leq = static_cast<quint16>(8500 + ((i * 30 + m) * 37 + k * 500) % 2000);
                x.Kanalwerte[k] = TMwKanalwert{
                    leq, leq, static_cast<quint16>(leq + 3000), 0, k ? 'C' : 'A', 0, 0};
            }
        }
    }
    return tag;
}

void BM_VollerTagBericht(benchmark::State& state) {
    auto tag = VollerTag();
    TStringIniFile info, ini;
    info.SetAsString(QStringLiteral("[Kanal 0]\nFilter=A\n[Kanal 1]\nFilter=C\n"));
    TfrmLogos logos;
    TProtokollDaten d;
    d.Veranstaltung = QStringLiteral("Stadtfest");
    d.Datum = QStringLiteral("15.06.2024");
    d.Ort = QStringLiteral("Marktplatz");
    d.Ereignisse = QStringLiteral("20:15 Zugabe\n21:30 Feuerwerk");
    d.Werte = tag.get();
    d.IniInfo = &info;
    d.MyIni = &ini;
    d.EinstellungIndex = 0;
    d.Logo = logos.imgProt;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bericht.pdf"));
    for (auto _ : state) {
        if (!TPrintHelper::ProtokollDrucken(pdf, d))
            state.SkipWithError("report not written");
    }
    state.counters["Bytes"] = static_cast<double>(QFileInfo(pdf).size());
}
BENCHMARK(BM_VollerTagBericht)->Unit(benchmark::kMillisecond);

} // namespace
