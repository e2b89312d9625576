// How long one paint of each live panel takes: the display areas, the VU meter and the dose
// panel are painted again on every momentary-values message (several a second), so together
// they must stay far below a frame (16 ms). The documents are those the station simulator
// sends on a summer evening; the sizes are the panels' sizes in a window of 1280 x 800 and of
// 1920 x 1080 with the overview split evenly.
#include "Canvas.h"
#include "FormatSettings.h"
#include "Panel.h"
#include "StationData.h"
#include "foSettings.h"
#include "uAnzeigepanels.h"
#include "uDosis.h"
#include "uPresets.h"
#include "uStringIniFile.h"
#include "uVuMeter.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QTime>
#include <benchmark/benchmark.h>
#include <clocale>
#include <memory>

namespace {

// The station's documents and the settings file with the default presets, filled once.
struct Dokumente {
    TStringIniFile Info, Mom, Dosis, KaliKori, Einstellungen;
    QString Abschnitt = PresetSection(0); // the light default preset

    Dokumente() {
        const double jetzt =
            station::DateTimeFromLocal(QDateTime(QDate(2024, 7, 13), QTime(22, 40, 17)));
        // The window keeps a message without its three-letter tag.
        Info.SetAsString(station::InfMessage(0.25).mid(3));
        Mom.SetAsString(station::MomMessage(jetzt).mid(3));
        Dosis.SetAsString(station::DosMessage(jetzt, 0.25).mid(3));
        KaliKori.SetAsString(station::KalMessage(jetzt).mid(3));
        TfrmSettings::InitIni(&Einstellungen);
    }
};

Dokumente& Docs() {
    static Dokumente d;
    return d;
}

// Panel sizes (width, height) in the two windows: display area, VU meter, dose panel.
struct Groessen {
    int AnzeigeB, AnzeigeH, VuB, VuH, DosisB, DosisH;
};
constexpr Groessen kFenster[] = {{638, 289, 1280, 169, 637, 288}, {958, 419, 1920, 169, 957, 419}};

const Groessen& Fenster(const benchmark::State& state) {
    return kFenster[static_cast<std::size_t>(state.range(0))];
}

// One paint as the panel's paint event makes it: a fresh painter on the picture.
template <class Helper> void Malen(benchmark::State& state, Helper& helper, QImage& bild) {
    for (auto _ : state) {
        bild.fill(0xFFF0F0F0);
        QPainter painter(&bild);
        TPainterCanvas canvas(painter);
        helper.Paint(canvas, TRectF(0, 0, bild.width(), bild.height()));
    }
    state.SetLabel(QStringLiteral("%1x%2").arg(bild.width()).arg(bild.height()).toStdString());
}

void BM_Anzeigebereich(benchmark::State& state) {
    Dokumente& d = Docs();
    const Groessen& g = Fenster(state);
    TPanel panel;
    panel.resize(g.AnzeigeB, g.AnzeigeH);
    auto helper = TAnzeigeBereichHelper::Init(&panel, &d.Mom, &d.Dosis);
    helper->LoadIniValues(&d.Einstellungen, &d.Info, d.Abschnitt, QStringLiteral("AbOben"));
    helper->Resize();
    QImage bild(g.AnzeigeB, g.AnzeigeH, QImage::Format_ARGB32_Premultiplied);
    Malen(state, *helper, bild);
}
BENCHMARK(BM_Anzeigebereich)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

// The lower area: another value and legend ("Leq 5 min" by the default preset).
void BM_AnzeigebereichUnten(benchmark::State& state) {
    Dokumente& d = Docs();
    const Groessen& g = Fenster(state);
    TPanel panel;
    panel.resize(g.AnzeigeB, g.AnzeigeH);
    auto helper = TAnzeigeBereichHelper::Init(&panel, &d.Mom, &d.Dosis);
    helper->LoadIniValues(&d.Einstellungen, &d.Info, d.Abschnitt, QStringLiteral("AbUnten"));
    helper->Resize();
    QImage bild(g.AnzeigeB, g.AnzeigeH, QImage::Format_ARGB32_Premultiplied);
    Malen(state, *helper, bild);
}
BENCHMARK(BM_AnzeigebereichUnten)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

void BM_VuMeter(benchmark::State& state) {
    Dokumente& d = Docs();
    const Groessen& g = Fenster(state);
    TPanel panel;
    panel.resize(g.VuB, g.VuH);
    auto helper = TVuMeterHelper::Init(&panel, &d.Mom, &d.Dosis, &d.Info, &d.KaliKori);
    helper->LoadIniValues(&d.Einstellungen, d.Abschnitt, QStringLiteral("Vu"));
    QImage bild(g.VuB, g.VuH, QImage::Format_ARGB32_Premultiplied);
    Malen(state, *helper, bild);
}
BENCHMARK(BM_VuMeter)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

void BM_Dosis(benchmark::State& state) {
    Dokumente& d = Docs();
    const Groessen& g = Fenster(state);
    TPanel panel;
    panel.resize(g.DosisB, g.DosisH);
    auto helper = TDosisHelper::Init(&panel, &d.Mom, &d.Dosis, &d.Info);
    helper->LoadIniValues(&d.Einstellungen, d.Abschnitt, QStringLiteral("Dosis"));
    QImage bild(g.DosisB, g.DosisH, QImage::Format_ARGB32_Premultiplied);
    Malen(state, *helper, bild);
}
BENCHMARK(BM_Dosis)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

// All four after one message, as the window repaints them.
void BM_AlleVier(benchmark::State& state) {
    Dokumente& d = Docs();
    const Groessen& g = Fenster(state);
    TPanel oben, unten, vu, dosis;
    oben.resize(g.AnzeigeB, g.AnzeigeH);
    unten.resize(g.AnzeigeB, g.AnzeigeH);
    vu.resize(g.VuB, g.VuH);
    dosis.resize(g.DosisB, g.DosisH);
    auto hOben = TAnzeigeBereichHelper::Init(&oben, &d.Mom, &d.Dosis);
    auto hUnten = TAnzeigeBereichHelper::Init(&unten, &d.Mom, &d.Dosis);
    auto hVu = TVuMeterHelper::Init(&vu, &d.Mom, &d.Dosis, &d.Info, &d.KaliKori);
    auto hDosis = TDosisHelper::Init(&dosis, &d.Mom, &d.Dosis, &d.Info);
    hOben->LoadIniValues(&d.Einstellungen, &d.Info, d.Abschnitt, QStringLiteral("AbOben"));
    hUnten->LoadIniValues(&d.Einstellungen, &d.Info, d.Abschnitt, QStringLiteral("AbUnten"));
    hOben->Resize();
    hUnten->Resize();
    hVu->LoadIniValues(&d.Einstellungen, d.Abschnitt, QStringLiteral("Vu"));
    hDosis->LoadIniValues(&d.Einstellungen, d.Abschnitt, QStringLiteral("Dosis"));
    QImage bOben(g.AnzeigeB, g.AnzeigeH, QImage::Format_ARGB32_Premultiplied);
    QImage bUnten(g.AnzeigeB, g.AnzeigeH, QImage::Format_ARGB32_Premultiplied);
    QImage bVu(g.VuB, g.VuH, QImage::Format_ARGB32_Premultiplied);
    QImage bDosis(g.DosisB, g.DosisH, QImage::Format_ARGB32_Premultiplied);
    auto malen = [](auto& helper, QImage& bild) {
        bild.fill(0xFFF0F0F0);
        QPainter painter(&bild);
        TPainterCanvas canvas(painter);
        helper.Paint(canvas, TRectF(0, 0, bild.width(), bild.height()));
    };
    for (auto _ : state) {
        malen(*hOben, bOben);
        malen(*hUnten, bUnten);
        malen(*hVu, bVu);
        malen(*hDosis, bDosis);
    }
    state.SetLabel(g.VuB == 1280 ? "1280x800 window" : "1920x1080 window");
}
BENCHMARK(BM_AlleVier)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

} // namespace
