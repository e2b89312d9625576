// What a repaint costs: the panels parse a station message of a few kilobytes and then read
// dozens of values from it.
#include "uStringIniFile.h"

#include <QString>
#include <benchmark/benchmark.h>

namespace {

// A momentary-values message of about 6 KB: two channels and a general section.
QString StationMessage() {
    QString text = QStringLiteral("[Allgemein]\r\nMessung=J\r\nTaggrenze=0,25\r\n");
    for (int k = 0; k < 2; ++k) {
        text += QStringLiteral("[Kanal %1]\r\n").arg(k);
        for (int i = 0; i < 120; ++i)
            text += QStringLiteral("Wert_%1 = %2,%3\r\n").arg(i).arg(60 + i % 40).arg(i % 10);
    }
    return text;
}

void BM_Parse(benchmark::State& state) {
    const QString text = StationMessage();
    TStringIniFile ini;
    for (auto _ : state) {
        ini.SetAsString(text);
        benchmark::DoNotOptimize(ini.SectionCount());
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_Parse);

void BM_ParseThenRead(benchmark::State& state) {
    const QString text = StationMessage();
    TStringIniFile ini;
    for (auto _ : state) {
        ini.SetAsString(text);
        double sum = 0;
        for (int i = 0; i < 240; i += 4)
            sum +=
                ini.ReadFloat(QStringLiteral("kanal 1"), QStringLiteral("wert_%1").arg(i / 2), 0);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ParseThenRead);

void BM_ReadString(benchmark::State& state) {
    TStringIniFile ini;
    ini.SetAsString(StationMessage());
    const QString section = QStringLiteral("KANAL 1");
    const QString ident = QStringLiteral("Wert_119");
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.ReadString(section, ident, QString()));
}
BENCHMARK(BM_ReadString);

} // namespace

BENCHMARK_MAIN();
