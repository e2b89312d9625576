// How long the graph takes to paint a full day (1441 minute slots): it runs on every paint of
// the "Grafik" tab and must stay well under a frame (16 ms).
#include "Canvas.h"
#include "FormatSettings.h"
#include "RecordingCanvas.h"
#include "uConst.h"
#include "uGrafik.h"
#include "uStringIniFile.h"

#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A full day: every minute measured, levels across all three colours, peaks in all marks.
std::unique_ptr<TMwTag> VollerTag() {
    auto tag = std::make_unique<TMwTag>();
    for (int m = 0; m < 1440; ++m) {
        TMwMinute& x = tag->Werte.Slot(m / 30).Minuten[m % 30];
        x.Zeit = 42000 + m / 1440.0;
        x.SekundenGemessen = 60;
        for (int k = 0; k < 2; ++k) {
            const auto leq = static_cast<quint16>(8500 + (m * 37 + k * 500) % 2000);
            x.Kanalwerte[k] =
                TMwKanalwert{leq, leq, static_cast<quint16>(leq + 3000), 0, k ? 'C' : 'A', 0, 0};
        }
    }
    return tag;
}

std::unique_ptr<TGrafikHelper> Grafik(TCanvas* canvas, TMwTag* tag, int w, int h) {
    auto g = TGrafikHelper::InitProtokoll(canvas, tag, nullptr);
    TStringIniFile preset;
    g->LoadIniValues(&preset, QStringLiteral("Einstellung_1"), QStringLiteral("Vu"));
    g->ResizeProtokoll(RectF(0, 0, w, h));
    g->SetMinuteMinMax(0, 1440);
    g->SetRangeMinMax(120, 600);
    return g;
}

// Drawing into a picture as on screen: the real cost of a paint.
void BM_GanzerTagAufBild(benchmark::State& state) {
    auto tag = VollerTag();
    QImage bild(1144, 670, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        bild.fill(Qt::white);
        QPainter painter(&bild);
        TPainterCanvas canvas(painter);
        auto g = Grafik(&canvas, tag.get(), 1144, 670);
        g->Paint(canvas, RectF(0, 0, 1144, 670), true, true);
    }
}
BENCHMARK(BM_GanzerTagAufBild)->Unit(benchmark::kMillisecond);

// The graph's own work without the drawing: the walk over the minutes and the geometry.
void BM_GanzerTagNurGeometrie(benchmark::State& state) {
    auto tag = VollerTag();
    for (auto _ : state) {
        TRecordingCanvas canvas;
        auto g = Grafik(&canvas, tag.get(), 1144, 670);
        g->Paint(canvas, RectF(0, 0, 1144, 670), true, true);
        benchmark::DoNotOptimize(canvas.Ops.size());
    }
}
BENCHMARK(BM_GanzerTagNurGeometrie)->Unit(benchmark::kMillisecond);

} // namespace
