#include "uPrintOSX.h"

#include "Clock.h"
#include "ErrorReporting.h"
#include "Exception.h"
#include "FormatSettings.h"
#include "PdfFileWriter.h"
#include "uConst.h"
#include "uGrafik.h"
#include "uPresets.h"
#include "uStringIniFile.h"
#include "uWerteListen.h"

#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QString kHelvetica = QStringLiteral("Helvetica");
const QString kTitel = QStringLiteral("Sonvik 2009 - Messprotokoll");
constexpr TAlphaColor kSchwarz = 0xFF000000;
constexpr TAlphaColor kDunkelgruen = 0xFF006400;
constexpr TAlphaColor kWeiss = 0xFFFFFFFF;

// Page geometry in millimetres.
constexpr double kLinks = 25;        // titles, headings, rules, footer
constexpr double kEinzug = 35;       // section bodies
constexpr double kRechts = 180;      // right edge of text boxes
constexpr double kLinieEnde = 200;   // right end of header and footer rules
constexpr double kSeitenAnfang = 25; // first free position on pages after the first
constexpr double kUmbruch = 260;     // page-break threshold of sections and table rows
constexpr double kTabelleUmbruch = 220;
constexpr double kGrafikUmbruch = 230;

const QString kCrLf = QStringLiteral("\r\n");

QString Unterschrift() {
    return QStringLiteral("Ich habe diese Messung nach bestem Wissen durchgeführt") + kCrLf +
           kCrLf + kCrLf + kCrLf + QString(56, QLatin1Char('_')) + kCrLf +
           QStringLiteral("Datum, Unterschrift");
}

// The text layout takes U+009C for the end of a text and drops the rest; it arrives from
// stations that write Windows-1252 (the "oe" ligature). A blank in its place keeps the rest.
QString Darstellbar(QString text) {
    return text.replace(QChar(0x9C), QLatin1Char(' '));
}

// Height of text word-wrapped at the width of a section body, in millimetres.
double AbsatzHoehe(const TCanvas& canvas, const QString& text) {
    return canvas.WrappedTextExtent(text, (kRechts - kEinzug) * kPunkteProMm).height() /
           kPunkteProMm;
}

// The text as the canvas lays it out for drawing: a line break is a line separator and a
// carriage return or tab a blank (one character for one, so positions stay).
QString LayoutText(const QString& text) {
    QString s = text;
    for (QChar& c : s) {
        if (c == QLatin1Char('\n'))
            c = QChar::LineSeparator;
        else if (c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    }
    return s;
}

// Where the lines of text begin when it is wrapped at width (points) on the canvas's device,
// by default with word wrap as the canvas draws it.
std::vector<int> Zeilenanfaenge(TPainterCanvas& canvas, const QString& text, double width,
                                QTextOption::WrapMode mode = QTextOption::WordWrap) {
    QTextLayout layout(LayoutText(text), canvas.QtFont(), canvas.Painter().device());
    QTextOption option;
    option.setWrapMode(mode);
    layout.setTextOption(option);
    std::vector<int> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts.push_back(line.textStart());
    }
    layout.endLayout();
    if (starts.empty())
        starts.push_back(0);
    return starts;
}

// The text with a line break inside every word wider than width (points), after the last
// character that still fits, so that no word runs past the box's right edge; the rest of the
// word continues on the next line. Text whose words all fit comes back as it is.
QString LangeWorteTrennen(TPainterCanvas& canvas, const QString& text, double width) {
    if (canvas.TextWidth(text) <= width)
        return text;
    // Wrapping that breaks inside a word only where a line would hold no whole word; every
    // other line ends where word wrap ends it.
    const std::vector<int> starts =
        Zeilenanfaenge(canvas, text, width, QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QString layoutText = LayoutText(text);
    QTextBoundaryFinder grenzen(QTextBoundaryFinder::Line, layoutText);
    QString out = text;
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
        // A line after a line break, or one that word wrap would begin as well, stays.
        if (*it <= 0 || layoutText[*it - 1] == QChar::LineSeparator)
            continue;
        grenzen.setPosition(*it);
        if (!grenzen.isAtBoundary())
            out.insert(*it, QLatin1Char('\n'));
    }
    return out;
}

// Lines [from, to) of text as a text of their own, without the line break that ends the last.
QString Zeilen(const QString& text, const std::vector<int>& starts, size_t from, size_t to) {
    const int a = starts[from];
    const int b = to < starts.size() ? starts[to] : static_cast<int>(text.size());
    QString part = text.mid(a, b - a);
    if (to < starts.size()) {
        if (part.endsWith(QLatin1Char('\n')))
            part.chop(1);
        if (part.endsWith(QLatin1Char('\r')))
            part.chop(1);
    }
    return part;
}

// Text shortened with an ellipsis to fit on one line of width (canvas units).
QString Gekuerzt(const TCanvas& canvas, const QString& text, double width) {
    if (canvas.TextWidth(text) <= width)
        return text;
    const QString dots = QStringLiteral("…");
    qsizetype lo = 0, hi = text.size();
    while (lo < hi) { // the longest beginning that fits with the ellipsis
        const qsizetype mid = (lo + hi + 1) / 2;
        if (canvas.TextWidth(text.left(mid) + dots) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(lo) + dots;
}

} // namespace

void ScaleRect(TRectF& R) {
    R = RectF(R.left() * kPunkteProMm, R.top() * kPunkteProMm, R.right() * kPunkteProMm,
              R.bottom() * kPunkteProMm);
}

TMinutenGrafikMasse MinutenGrafikMasse(const TMwTag& Werte) {
    TMinutenGrafikMasse m;
    // The slots before the day (-3..-1) are listed in the table but are not part of the graph.
    for (int i = 0; i <= kLetzterSlot; ++i) {
        if (Werte.Werte.Slot(i).SekundenGemessen > 0) {
            m.Erste = std::min(m.Erste, i);
            m.Letzte = std::max(m.Letzte, i);
        }
    }
    const int n = (m.Letzte + 1 - m.Erste) * 60;
    m.BitmapBreite = n > 60 ? n : 60;
    m.BitmapHoehe = 800;
    m.BreiteMm = 155;
    m.HoeheMm = std::min(m.BitmapHoehe * 155.0 / m.BitmapBreite, 120.0);
    return m;
}

// --- the run --------------------------------------------------------------------------------

TPrintHelper::TPrintHelper(const TProtokollDaten& Daten) : FDaten(Daten), FWerte(Daten.Werte) {
    if (!FWerte) {
        FLeererTag = std::make_unique<TMwTag>();
        FWerte = FLeererTag.get();
    }
}

TPrintHelper::~TPrintHelper() = default;

bool TPrintHelper::ProtokollDrucken(const QString& FileName, const TProtokollDaten& Daten) {
    try {
        InternDrucken(FileName, Daten);
        return true;
    } catch (const std::exception& e) {
        ErrorReporting::ReportError(QStringLiteral("Das Messprotokoll wurde nicht geschrieben.\n") +
                                    ExceptionText(e));
        return false;
    }
}

void TPrintHelper::InternDrucken(const QString& FileName, const TProtokollDaten& Daten) {
    TPrintHelper helper(Daten);
    helper.FAusdruckZeit = Now();
    helper.FWriter = std::make_unique<TPDFFileWriter>(FileName);
    helper.FFileName = FileName;
    helper.FWriter->Width = 595.14;
    helper.FWriter->Height = 841.698;
    helper.FWriter->BeginDoc();
    helper.FPage = 1;
    helper.DoHeader();
    helper.DoProtokoll();
    helper.DoFooter();
    helper.FWriter->EndDoc();
    // A failure above leaves through the writer's destructor, which discards the unfinished
    // file: the target keeps what it had.
}

TCanvas& TPrintHelper::Canvas() {
    return FWriter->Canvas();
}

// --- primitives -----------------------------------------------------------------------------

void TPrintHelper::SetFont(const QString& Family, TFontStyles Style, double Size) {
    TCanvas& c = Canvas();
    c.Font.Family = Family;
    c.Font.Size = Size;
    c.Font.Style = Style;
}

void TPrintHelper::TextSchreiben(const QString& Text, TRectF R) {
    ScaleRect(R);
    TPainterCanvas& c = FWriter->Canvas();
    c.FillColor = kSchwarz;
    c.FillText(R, LangeWorteTrennen(c, Darstellbar(Text), R.width()), true, 1, TTextAlign::Leading,
               TTextAlign::Leading);
}

void TPrintHelper::DrawLine(TAlphaColor Color, double X1, double Y, double X2, double Thickness) {
    TCanvas& c = Canvas();
    c.StrokeColor = Color;
    c.StrokeThickness = Thickness;
    c.DrawLine(QPointF(X1 * kPunkteProMm, Y * kPunkteProMm),
               QPointF(X2 * kPunkteProMm, Y * kPunkteProMm), 1);
}

void TPrintHelper::NewPage() {
    DoFooter();
    FWriter->NewPage();
    FY = kSeitenAnfang;
    FPage = FPage + 1;
}

// --- page frame -----------------------------------------------------------------------------

void TPrintHelper::DoHeader() {
    SetFont(kHelvetica, fsBold, 16);
    TextSchreiben(kTitel, RectF(kLinks, 35, kRechts, 41.5));
    TRectF logo = RectF(150, 10, 200, 40);
    ScaleRect(logo);
    const QImage& bild = FDaten.Logo;
    Canvas().DrawBitmap(bild, TRectF(0, 0, bild.width(), bild.height()), logo, 1, false);
    DrawLine(kDunkelgruen, kLinks, 42, kLinieEnde, 0.5);
    FY = 50;
}

void TPrintHelper::DoFooter() {
    SetFont(kHelvetica, 0, 8);
    DrawLine(kDunkelgruen, kLinks, 270, kLinieEnde, 0.5);
    const QString drei = QStringLiteral("   ");
    const QString zeile1 = Darstellbar(kTitel + QStringLiteral("     ") + FDaten.Veranstaltung +
                                       drei + FDaten.Datum + drei + FDaten.Ort);
    // A long event name would wrap into the line below; the whole name is in the first
    // section, so the footer shortens it to its one line.
    TextSchreiben(Gekuerzt(Canvas(), zeile1, (kRechts - kLinks) * kPunkteProMm),
                  RectF(kLinks, 272, kRechts, 276));
    const QString zeile2 = QStringLiteral("Ausdruck   ") +
                           FormatDateTime(QStringLiteral("dd.mm.yyyy   hh:mm:ss"), FAusdruckZeit) +
                           QStringLiteral("      Seite ") + QString::number(FPage);
    TextSchreiben(zeile2, RectF(kLinks, 277, kRechts, 282));
}

void TPrintHelper::DoAbsatz(const QString& Heading, const QString& AText, int Size) {
    const double breite = (kRechts - kEinzug) * kPunkteProMm;
    SetFont(kHelvetica, 0, Size);
    // Measured as drawn: the lines of a word wider than the box count.
    const QString Body = LangeWorteTrennen(FWriter->Canvas(), Darstellbar(AText), breite);
    const double h = AbsatzHoehe(Canvas(), Body);
    if (FY + h > kUmbruch)
        NewPage();
    SetFont(kHelvetica, fsBold, 12);
    TextSchreiben(Heading, RectF(kLinks, FY, kRechts, FY + 10));
    FY = FY + 7;
    SetFont(kHelvetica, 0, Size);
    if (FY - 7 + h <= kUmbruch) {
        TextSchreiben(Body, RectF(kEinzug, FY, kRechts, 280));
        FY = FY + h + 4;
        return;
    }

    // A body taller than a page continues on the pages after, a few whole lines per page, so
    // none of it runs into the footer or off the page.
    const std::vector<int> starts = Zeilenanfaenge(FWriter->Canvas(), Body, breite);
    size_t erste = 0;
    double hoehe = 0;
    while (erste < starts.size()) {
        SetFont(kHelvetica, 0, Size);
        const double platz = kUmbruch - FY;
        // Lines of this font are all equally high: estimate how many fit, then make sure.
        const double zeile = AbsatzHoehe(Canvas(), QStringLiteral("X\nX")) -
                             AbsatzHoehe(Canvas(), QStringLiteral("X"));
        size_t n = zeile > 0 ? static_cast<size_t>(std::max(1.0, std::floor(platz / zeile))) : 1;
        n = std::min(n, starts.size() - erste);
        QString teil = Zeilen(Body, starts, erste, erste + n);
        hoehe = AbsatzHoehe(Canvas(), teil);
        while (n > 1 && FY + hoehe > kUmbruch) {
            --n;
            teil = Zeilen(Body, starts, erste, erste + n);
            hoehe = AbsatzHoehe(Canvas(), teil);
        }
        TextSchreiben(teil, RectF(kEinzug, FY, kRechts, FY + hoehe));
        erste += n;
        if (erste < starts.size())
            NewPage();
    }
    FY = FY + hoehe + 4;
}

// --- body -----------------------------------------------------------------------------------

void TPrintHelper::DoProtokoll() {
    const TProtokollDaten& d = FDaten;
    DoAbsatz(QStringLiteral("Veranstaltung"), d.Veranstaltung + kCrLf + d.Datum + kCrLf + d.Ort,
             12);
    DoAbsatz(QStringLiteral("Veranstalter"), d.Veranstalter, 12);
    DoAbsatz(QStringLiteral("Veranstaltungsablauf"), d.Veranstaltungsablauf, 12);
    DoAbsatz(QStringLiteral("genutzte Beschallungsanlage"), d.Beschallungsanlage, 12);
    DoAbsatz(QStringLiteral("Bedienpersonal der Beschallungsanlage"), d.Bedienpersonal, 12);
    DoAbsatz(QStringLiteral("Immissionsort und Messpunkt"), d.Immissionsort, 12);
    DoAbsatz(QStringLiteral("Lizenznehmer des Messequipments"), d.Lizenznehmer, 12);
    DoAbsatz(QStringLiteral("verantwortlicher Messtechniker"), d.Messtechniker, 12);
    DoAbsatz(QStringLiteral("Mess- und Kalibriergeräte"), d.Messgeraete, 12);
    DoAbsatz(QStringLiteral("Kalibrierung"), d.Kalibrierung, 10);
    DoAbsatz(QStringLiteral("Korrekturwerte"), d.Korrektur, 10);
    DoAbsatz(QStringLiteral("Ereignisse"), d.Ereignisse, 12);
    DoAbsatz(QStringLiteral("Bemerkungen"), d.Bemerkungen, 12);
    DoWerte();
    DoMinutenmittel();
    DoAbsatz(QStringLiteral("Unterschrift"), Unterschrift(), 12);
}

QString TPrintHelper::Filter(const QString& Section) const {
    const QString def = QStringLiteral("?");
    return FDaten.IniInfo ? FDaten.IniInfo->ReadString(Section, QStringLiteral("Filter"), def)
                          : def;
}

void TPrintHelper::DoWerte() {
    constexpr double kKanalAbstand = 66;
    const double rechts[5] = {84, 96, 108, 120, 132};

    // Text ending 1 mm before x on the current line.
    auto TextRechts = [this](const QString& Text, double X) {
        const double w = Canvas().TextWidth(Text) / kPunkteProMm;
        TextSchreiben(Text, RectF(X - w - 1, FY, X, FY + 4));
    };

    auto DoWerteHeader = [&] {
        SetFont(kHelvetica, fsBold, 12);
        TextSchreiben(QStringLiteral("Halbstundenwerte"), RectF(kLinks, FY, 120, FY + 7));
        FY = FY + 7;
        SetFont(kHelvetica, fsBold, 8);
        TextSchreiben(Filter(QStringLiteral("Kanal 0")), RectF(100, FY, 150, FY + 4));
        TextSchreiben(Filter(QStringLiteral("Kanal 1")), RectF(160, FY, 180, FY + 4));
        FY = FY + 5;
        TextSchreiben(QStringLiteral("Zeit"), RectF(kEinzug, FY, 70, FY + 4));
        TextSchreiben(QStringLiteral("Sekunden"), RectF(60, FY, 78, FY + 4));
        const QString koepfe[5] = {QStringLiteral("Leq"), QStringLiteral("Lmax"),
                                   QStringLiteral("Lpeak"), QStringLiteral("Leq30"),
                                   QStringLiteral("Leq120")};
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 5; ++k)
                TextRechts(koepfe[k], rechts[k] + kKanalAbstand * c);
        FY = FY + 5;
        SetFont(kHelvetica, 0, 8);
    };

    auto DoHalbeStunden = [&] {
        const QString format = QStringLiteral("0.0");
        for (int i = kErsterSlot; i <= kLetzterSlot; ++i) {
            const TMwHalbeStunde& hs = FWerte->Werte.Slot(i);
            if (hs.SekundenGemessen == 0)
                continue;
            // A time stamp that is no calendar date (damaged data) leaves the time blank, as
            // in the half-hour table on screen.
            TextSchreiben(werteliste::ZeitText(QStringLiteral("dd.mm.yy hh:mm:ss"), hs.Zeit),
                          RectF(kEinzug, FY, 70, FY + 4));
            TextSchreiben(QString::number(hs.SekundenGemessen), RectF(60, FY, 78, FY + 4));
            for (int c = 0; c < 2; ++c) {
                const double x = kKanalAbstand * c;
                TextRechts(FormatFloat(format, hs.Leq[c] / 100.0), rechts[0] + x);
                TextRechts(FormatFloat(format, hs.Lmax[c] / 100.0), rechts[1] + x);
                TextRechts(FormatFloat(format, hs.Lpeak[c] / 100.0), rechts[2] + x);
                TextRechts(FormatFloat(format, hs.Leq30[c] / 100.0), rechts[3] + x);
                TextRechts(FormatFloat(format, hs.Leq120[c] / 100.0), rechts[4] + x);
            }
            FY = FY + 5;
            if (FY > kUmbruch) {
                NewPage();
                SetFont(kHelvetica, 0, 8);
            }
        }
    };

    if (FY > kTabelleUmbruch)
        NewPage();
    DoWerteHeader();
    DoHalbeStunden();
    FY = FY + 7;
}

void TPrintHelper::DoMinutenmittel() {
    const TMinutenGrafikMasse m = MinutenGrafikMasse(*FWerte);

    QImage bitmap(m.BitmapBreite, m.BitmapHoehe, QImage::Format_RGB32);
    if (bitmap.isNull())
        throw Exception(QStringLiteral("Für die Grafik des Minutenverlaufs fehlt der Speicher."));
    {
        // The scene ends with this block, also when painting fails.
        QPainter painter(&bitmap);
        TPainterCanvas canvas(painter);
        // The graph reads a settings file; without one every key takes its default.
        TStringIniFile leer;
        TCustomIniFile* ini = FDaten.MyIni ? FDaten.MyIni : &leer;
        std::unique_ptr<TGrafikHelper> grafik =
            TGrafikHelper::InitProtokoll(&canvas, FWerte, FDaten.IniInfo);
        grafik->LoadIniValues(ini, PresetSection(FDaten.EinstellungIndex), QStringLiteral("Vu"));
        grafik->ResizeProtokoll(RectF(0, 0, m.BitmapBreite - 6, m.BitmapHoehe));
        grafik->SetMinuteMinMax(m.Erste * 30, (m.Letzte + 1) * 30);
        const TRectF ganz = RectF(0, 0, m.BitmapBreite, m.BitmapHoehe);
        canvas.FillColor = kWeiss;
        canvas.FillRect(ganz, 1);
        grafik->Paint(canvas, ganz, true, true);
    }

    // lokEinpassen
    const double hoehe = m.HoeheMm;
    if (FY + hoehe > kGrafikUmbruch)
        NewPage();
    DoAbsatz(QStringLiteral("Minutenverlauf"), QString(), 12);
    FY = FY - 7;
    TRectF ziel = RectF(kLinks, FY, kLinks + m.BreiteMm, FY + hoehe);
    ScaleRect(ziel);
    Canvas().DrawBitmap(bitmap, TRectF(0, 0, bitmap.width(), bitmap.height()), ziel, 1, false);
    FY = FY + hoehe + 2;
}
