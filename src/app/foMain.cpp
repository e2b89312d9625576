/*
 * The program's main window: a VU meter panel sits above a tab control whose pages hold the
 * overview, measurement, protocol, minute, half-hour, graph and viewer views, and each drawn panel
 * passes its paint and resize events to a drawing object made in FormCreate. Station messages from
 * TMomSocketThread are sorted by their three-letter tag into four shared documents (FIniMom,
 * FIniDosis, FIniInfo, FIniKaliKori) that those objects read when they repaint. Day values from
 * TTwSocketThread go into FWerte and are marked in FServerResnycHalbeStunden. A one-second timer
 * uses those marks to ask the day-values link for the next missing half hour. Construction must
 * run in this order: widgets, handlers, FormCreate (objects, then settings), then the timer.
 * Destruction stops the timer and the workers before FormDestroy saves the settings.
 */
#include "foMain.h"

#include "foSettings.h"
#include "uPresets.h"

#include "Clock.h"
#include "ErrorReporting.h"
#include "Exception.h"
#include "FormatSettings.h"
#include "TcpClient.h"
#include "uMemIniFile.h"
#include "uStringIniFile.h"
#include "uViewer.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

// Set by the constructor before FormCreate runs. It is cleared again when construction throws or
// when this window is destroyed, but only if it still points at this window.
TfrmMain* frmMain = nullptr;

namespace {

// Section of the settings file that holds the window geometry, the VU meter height and the
// connection fields.
const QString kForm = QStringLiteral("Form");
const QString kDefaultHost = QStringLiteral("localhost");
// Fallback ports, used when a port field does not parse (PortFromText) and when the settings file
// has no entry for the port (LoadIni).
constexpr quint16 kDefaultPortMom = 33655;
constexpr quint16 kDefaultPortTag = 33656;
// Handle width of every splitter made by NeuerSplitter. SetVuHeight also subtracts it when it has
// to measure from the window height.
constexpr int kSplitterDicke = 5;
// Smallest size a splitter panel may take. SetVuHeight clamps the VU meter to at least this, and
// gives the tab control at least this.
constexpr int kSplitterMinimum = 20;
// Fill colour of the received-half-hour dots drawn in pnlViewerPaint.
constexpr TAlphaColor kGridGruen = 0xFF008000;
// A count key from the station that asks for billions of lines is broken; no history or
// protocol section comes anywhere near this many lines.
constexpr int kMaxMemoZeilen = 10000;

// The children cannot be collapsed, so dragging a handle stops at a panel's minimum size instead
// of hiding the panel completely.
QSplitter* NeuerSplitter(Qt::Orientation orientation) {
    auto* s = new QSplitter(orientation);
    s->setHandleWidth(kSplitterDicke);
    s->setChildrenCollapsible(false);
    return s;
}

// The first widget of a two-part splitter gets size first (whole pixels), the second the rest.
void SetErsteGroesse(QSplitter* splitter, double first) {
    // The total is the splitter's current size without its handles. It is split anew, so any
    // earlier split has no effect on the result.
    const QList<int> sizes = splitter->sizes();
    int total = 0;
    for (int s : sizes)
        total += s;
    // Worked example: sizes {300, 500} give a total of 800; first = 399.6 rounds to 400, and the
    // second panel gets 400. A negative first becomes 0. A first larger than the total leaves the
    // second panel with 0.
    const int a = static_cast<int>(std::lround(std::max(0.0, first)));
    splitter->setSizes({a, std::max(0, total - a)});
}

QPlainTextEdit* NeuesMemo(int minHeight) {
    auto* m = new QPlainTextEdit;
    m->setMinimumHeight(minHeight);
    return m;
}

} // namespace

// --- Rules ----------------------------------------------------------------------------------

double TabHeightFor(double tabControlHeight) {
    // The tab header takes 7 % of the control's height, but never less than 26 pixels. For
    // example, 600 gives 42, and 300 gives 21, which is raised to 26. Below about 371 pixels the
    // floor applies.
    const double h = tabControlHeight * 0.07;
    return h < 26 ? 26 : h;
}

// Each first part is half of what is left after the handle. Example: width 1280 and handle 5 give
// a left column of 637.5. SetErsteGroesse rounds that to 638, and the right column keeps the
// remaining 637.
TUebersichtAufteilung UebersichtAufteilung(double tabControlWidth, double splitVerticalWidth,
                                           double linksHeight, double splitLinksHeight,
                                           double rechtsHeight, double splitRechtsHeight) {
    return {(tabControlWidth - splitVerticalWidth) / 2, (linksHeight - splitLinksHeight) / 2,
            (rechtsHeight - splitRechtsHeight) / 2};
}

// Lays the slots out in rows of 12 dots, starting one row down because of the +12 shift. Column c
// is n % 12 and row r is n / 12.
TRectF ResyncGridDot(int slot) {
    const int n = slot + 12;
    const int c = n % 12;
    const int r = n / 12;
    // Columns 6 to 11 are pushed 5 pixels further right, which splits each row into two groups of
    // six. Example: slot 7 gives n = 19, c = 7, r = 1, so the dot is at x = 12 + 77 + 5 = 94 and y
    // = 311, 7.7 pixels square.
    const double x = 12 + 11 * c + (c > 5 ? 5 : 0);
    const double y = 300 + 11 * r;
    return RectF(x, y, x + 7.7, y + 7.7);
}

// Accepts only optional blanks, one leading '+' and decimal digits. Any other character gives def,
// including a minus sign or a blank inside the digits.
quint16 PortFromText(const QString& text, quint16 def) {
    QString t = text.trimmed();
    // Only one plus sign is removed, so "++80" falls back to def.
    if (t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    if (t.isEmpty())
        return def;
    int value = 0;
    for (QChar ch : t) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return def;
        // Leading zeros are allowed; past 65535 the number is no port whatever follows.
        value = std::min(value * 10 + (ch.unicode() - '0'), 65536);
    }
    // Zero, and any value saturated at 65536, give def. Examples: " +08080 " gives 8080, while
    // "70000" and "0" give def.
    return value >= 1 && value <= 65535 ? static_cast<quint16>(value) : def;
}

// The date-time counts days, so its fraction is the time of day. Multiplying by 86400000 gives
// milliseconds, and the seconds within the minute follow from them.
int SecondOfTime(double dateTime) {
    const double frac = std::fabs(dateTime - std::trunc(dateTime));
    // Rounds to the nearest millisecond first. Example: 0.5 + 3/86400 gives 43203000 ms, that is
    // 43203 s, and 43203 % 60 = 3. A time 0.4 ms before a full minute counts as second 0.
    const long long ms = std::llround(frac * 86400000.0);
    return static_cast<int>((ms / 1000) % 60);
}

// Scans from kErsterSlot upward and returns the first half hour whose flag is still false, so the
// missing ones are requested lowest first. It returns nullopt once every flag is set.
std::optional<int> NextResyncSlot(const TResyncFlags& flags) {
    for (int i = kErsterSlot; i <= kLetzterSlot; ++i)
        if (!flags[static_cast<std::size_t>(i - kErsterSlot)])
            return i;
    return std::nullopt;
}

// Sets up a dialog made by the caller rather than making one. This lets sdPDF run it modally and
// read selectedFiles afterwards.
void sdPDFEinrichten(QFileDialog& dialog) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The captions show as "PDF-Dateien *.pdf" and "Alle Dateien *.*"; the patterns in
    // brackets are what the dialog filters by ("*" is every file, also one without a dot).
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(
        {QStringLiteral("PDF-Dateien *.pdf (*.pdf)"), QStringLiteral("Alle Dateien *.* (*)")});
    // A name typed without an extension becomes a ".pdf" file.
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
}

// --- Tab control ----------------------------------------------------------------------------

// Tab headers of a given height that share the full width of the tab control.
class TMainTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

    // The height is rounded to whole pixels. It is used by tabSizeHint for every tab.
    void SetTabHeight(double h) {
        m_height = static_cast<int>(std::lround(h));
        // Makes the bar lay out its tabs again with the new size hints.
        setIconSize(iconSize());
    }

protected:
    // Every visible tab gets the height m_height and a share of the parent control's width.
    QSize tabSizeHint(int index) const override {
        QSize s = QTabBar::tabSizeHint(index);
        s.setHeight(m_height);
        const QWidget* control = parentWidget();
        // before counts the visible tabs left of index, and visible counts all visible tabs.
        int visible = 0, before = 0;
        for (int i = 0; i < count(); ++i) {
            if (!isTabVisible(i))
                continue;
            if (i < index)
                ++before;
            ++visible;
        }
        if (control && visible > 0) {
            const int w = control->width();
            // Each width is the difference of two rounded-down boundaries, so the widths always
            // add up to exactly w. Example: w = 1000 with 7 tabs gives 142 for tab 0 (142 - 0) and
            // 143 for tab 1 (285 - 142). With no parent or no visible tab, the base class width is
            // kept.
            s.setWidth(w * (before + 1) / visible - w * before / visible);
        }
        return s;
    }
    // The minimum width is the full share, so the bar has no narrower size to fall back to when
    // space is short.
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

private:
    // Used until TabControl1Resize sets the first real height.
    int m_height = 50;
};

namespace {

// A tab widget whose resize first calls OnResize, so the header height is set before the pages are
// laid out.
class TMainTabControl : public QTabWidget {
public:
    explicit TMainTabControl(TMainTabBar* bar) {
        setTabBar(bar);
        setDocumentMode(true); // no frame: the pages take the control's full width
    }
    // Set by BuildComponents. While it is empty, a resize only runs the base class.
    std::function<void()> OnResize;

protected:
    void resizeEvent(QResizeEvent* event) override {
        // The header height first, so the base class lays out the pages with it.
        if (OnResize)
            ErrorReporting::Guarded(OnResize);
        // An exception from the handler is reported by Guarded, and the base class layout still
        // runs after it.
        QTabWidget::resizeEvent(event);
    }
};

} // namespace

// --- Construction ---------------------------------------------------------------------------

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent) {
    // The global is set before the creation handler runs, as the other windows expect.
    frmMain = this;
    // A placeholder title. lokConnect replaces it with the viewer name.
    setWindowTitle(QStringLiteral("Form1"));
    // Every widget must exist before BindHandlers wires it and before FormCreate hands panels to
    // the drawing objects.
    BuildComponents();
    BindHandlers();
    try {
        FormCreate();
    } catch (...) {
        frmMain = nullptr;
        throw;
    }
    // Started last, so Timer1Timer never runs before FWerte, the drawing objects and the settings
    // file exist.
    Timer1->start();
}

// The timer stops first, so no tick touches the workers or objects while they are taken down.
TfrmMain::~TfrmMain() {
    Timer1->stop();
    // The window does not close while connected; a window destroyed anyway must not leave
    // workers behind that hand over into it.
    FMomSocketThread.reset();
    FTwSocketThread.reset();
    // Runs while the child widgets still exist, because SaveIni reads the window geometry and the
    // viewer fields.
    FormDestroy();
    // Another window may have taken the global since, and only this window's own entry is cleared.
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::BuildComponents() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The top-level split: the VU meter above the tab control.
    Splitter1 = NeuerSplitter(Qt::Vertical);
    pnlVuMeter = new TPanel;
    pnlVuMeter->setObjectName(QStringLiteral("pnlVuMeter"));
    pnlVuMeter->setMinimumHeight(kSplitterMinimum);
    // The bar is made first and handed to the control, so TabControl1Resize can size the tabs
    // through FTabBar.
    FTabBar = new TMainTabBar;
    auto* tabs = new TMainTabControl(FTabBar);
    tabs->OnResize = [this] { TabControl1Resize(); };
    TabControl1 = tabs;
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setMinimumHeight(kSplitterMinimum);
    Splitter1->addWidget(pnlVuMeter);
    Splitter1->addWidget(TabControl1);
    // The VU meter keeps its height; the tab control takes what is left.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    root->addWidget(Splitter1);

    BuildUebersicht();
    BuildMessung();
    BuildProtokoll();

    // The pages are added in this order: Übersicht, Messung, Protokoll, Minutenwerte,
    // Halbstundenwerte, Grafik, Viewer.
    tabMinutenwerte = new QWidget;
    {
        auto* l = new QHBoxLayout(tabMinutenwerte);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        pnlMinutenwerte = new TPanel;
        sbMinutenwerte = new QScrollBar(Qt::Vertical);
        sbMinutenwerte->setFixedWidth(32);
        // With a single step of 0 the arrow buttons do not move the bar. Every value change
        // repaints the minute table (see BindHandlers).
        sbMinutenwerte->setRange(0, 1440);
        sbMinutenwerte->setSingleStep(0);
        l->addWidget(pnlMinutenwerte, 1);
        l->addWidget(sbMinutenwerte);
    }
    TabControl1->addTab(tabMinutenwerte, QStringLiteral("Minutenwerte"));

    tabHalbstundenwerte = new QWidget;
    {
        auto* l = new QHBoxLayout(tabHalbstundenwerte);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        pnlHalbstundenwerte = new TPanel;
        sbHalbstundenwerte = new QScrollBar(Qt::Vertical);
        sbHalbstundenwerte->setFixedWidth(32);
        // The half-hour table's scroll bar works the same way as the minute table's, with a range
        // of 0 to 48.
        sbHalbstundenwerte->setRange(0, 48);
        sbHalbstundenwerte->setSingleStep(0);
        l->addWidget(pnlHalbstundenwerte, 1);
        l->addWidget(sbHalbstundenwerte);
    }
    TabControl1->addTab(tabHalbstundenwerte, QStringLiteral("Halbstundenwerte"));

    tabGrafik = new QWidget;
    {
        auto* l = new QVBoxLayout(tabGrafik);
        l->setContentsMargins(0, 0, 0, 0);
        pnlGrafik = new TPanel;
        l->addWidget(pnlGrafik);
        // The two boxes are children of the graph panel and sit on top of it. Both start checked,
        // so Leq and Peak are both drawn, and pnlGrafikPaint reads their states on every paint.
        cbGrafikLeq = new QCheckBox(QStringLiteral("Leq anzeigen"), pnlGrafik);
        cbGrafikLeq->move(8, 12);
        cbGrafikLeq->setChecked(true);
        cbGrafikPeak = new QCheckBox(QStringLiteral("Peak anzeigen"), pnlGrafik);
        cbGrafikPeak->move(8, 40);
        cbGrafikPeak->setChecked(true);
    }
    TabControl1->addTab(tabGrafik, QStringLiteral("Grafik"));

    BuildViewer();

    // One tick per second drives the logo repaint, the day-values requests and the second-3
    // re-marking in Timer1Timer. The constructor starts it.
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
}

void TfrmMain::BuildUebersicht() {
    tabUebersicht = new QWidget;
    auto* l = new QHBoxLayout(tabUebersicht);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    // Two columns side by side. UebersichtGleichverteilen later splits their width evenly.
    SplitVertical = NeuerSplitter(Qt::Horizontal);
    pnlUebersichtLinks = new TPanel;
    pnlUebersichtRechts = new TPanel;
    pnlUebersichtLinks->setMinimumWidth(kSplitterMinimum);
    pnlUebersichtRechts->setMinimumWidth(kSplitterMinimum);
    SplitVertical->addWidget(pnlUebersichtLinks);
    SplitVertical->addWidget(pnlUebersichtRechts);
    SplitVertical->setStretchFactor(0, 0);
    SplitVertical->setStretchFactor(1, 1);
    l->addWidget(SplitVertical);

    // A column: the upper panel keeps its height, the lower one takes the rest.
    auto spalte = [](TPanel* column, QSplitter*& split, TPanel*& oben, TPanel*& unten) {
        auto* cl = new QVBoxLayout(column);
        cl->setContentsMargins(0, 0, 0, 0);
        split = NeuerSplitter(Qt::Vertical);
        oben = new TPanel;
        unten = new TPanel;
        oben->setMinimumHeight(kSplitterMinimum);
        unten->setMinimumHeight(kSplitterMinimum);
        split->addWidget(oben);
        split->addWidget(unten);
        split->setStretchFactor(0, 0);
        split->setStretchFactor(1, 1);
        cl->addWidget(split);
    };
    // The left column gets the two display areas, one above the other. The right column gets the
    // logo above the dose panel. The references make the members point at the new widgets.
    spalte(pnlUebersichtLinks, splitLinks, pnlAnzeigeOben, pnlAnzeigeUnten);
    spalte(pnlUebersichtRechts, splitRechts, pnlLogo, pnlDosis);

    TabControl1->addTab(tabUebersicht, QStringLiteral("Übersicht"));
}

void TfrmMain::BuildMessung() {
    tabMessung = new QWidget;
    auto* outer = new QVBoxLayout(tabMessung);
    outer->setContentsMargins(0, 0, 0, 0);
    // The inner widget follows the width of the scroll area, and the area scrolls vertically once
    // the memos need more height than it has.
    sbxMessung = new QScrollArea;
    sbxMessung->setWidgetResizable(true);
    auto* inner = new QWidget;
    auto* l = new QVBoxLayout(inner);
    l->setContentsMargins(12, 12, 12, 12);

    l->addWidget(new QLabel(QStringLiteral("Einstellung:")));
    // FormShow fills this box from the settings file. Changing its index applies the chosen preset
    // to every drawing object.
    cmbMessungEinstellungen = new QComboBox;
    cmbMessungEinstellungen->setMaxVisibleItems(12);
    l->addWidget(cmbMessungEinstellungen);
    btnMessungEinstellungen = new QPushButton(QStringLiteral("Einstellungen definieren"));
    l->addWidget(btnMessungEinstellungen);
    btnKaliKori = new QPushButton(QStringLiteral("Kalibrierungs- und Korrekturwerte ermitteln"));
    l->addWidget(btnKaliKori);
    l->addWidget(new QLabel(QStringLiteral("Kalibrierung")));
    // SetKaliKori fills these two memos from the KAL messages.
    memMessungKalibrierung = NeuesMemo(120);
    l->addWidget(memMessungKalibrierung);
    l->addWidget(new QLabel(QStringLiteral("Korrekturwerte")));
    memMessungKorrektur = NeuesMemo(120);
    l->addWidget(memMessungKorrektur);
    l->addWidget(new QLabel(QStringLiteral("Ereignisse")));
    // DateiZiel hands the events memo over to be filled.
    memMessungEreignisse = NeuesMemo(160);
    l->addWidget(memMessungEreignisse);

    sbxMessung->setWidget(inner);
    outer->addWidget(sbxMessung);
    TabControl1->addTab(tabMessung, QStringLiteral("Messung"));
}

void TfrmMain::BuildProtokoll() {
    tabProtokoll = new QWidget;
    auto* outer = new QVBoxLayout(tabProtokoll);
    outer->setContentsMargins(0, 0, 0, 0);
    sbxProtokoll = new QScrollArea;
    sbxProtokoll->setWidgetResizable(true);
    auto* inner = new QWidget;
    auto* l = new QVBoxLayout(inner);
    l->setContentsMargins(12, 12, 12, 12);

    // Each helper adds a caption label and then its field, so every caption sits directly above
    // its field in the column.
    auto edit = [l](const QString& caption) {
        l->addWidget(new QLabel(caption));
        auto* e = new QLineEdit;
        l->addWidget(e);
        return e;
    };
    auto memo = [l](const QString& caption) {
        l->addWidget(new QLabel(caption));
        auto* m = NeuesMemo(80);
        l->addWidget(m);
        return m;
    };
    // SetProtokoll fills these fields from PRO messages, and the setters from DateiZiel can fill
    // them too.
    edtProtVeranstaltung = edit(QStringLiteral("Veranstaltung"));
    edtProtDatum = edit(QStringLiteral("Datum"));
    edtProtOrt = edit(QStringLiteral("Ort"));
    memProtVeranstalter = memo(QStringLiteral("Veranstalter"));
    memProtBeschallungsanlage = memo(QStringLiteral("Beschallungsanlage"));
    memProtBedienpersonal = memo(QStringLiteral("Bedienpersonal"));
    memProtImmissionsort = memo(QStringLiteral("Immissionsort und Messpunkt"));
    memProtMessgeraete = memo(QStringLiteral("Messgeräte"));
    memProtVeranstaltungsablauf = memo(QStringLiteral("Veranstaltungsablauf"));
    memProtBemerkungen = memo(QStringLiteral("Bemerkungen fürs Protokoll"));
    memProtLizenznehmer = memo(QStringLiteral("Lizenznehmer"));
    edtProtMesstechniker = edit(QStringLiteral("Messtechniker"));

    sbxProtokoll->setWidget(inner);
    outer->addWidget(sbxProtokoll);
    TabControl1->addTab(tabProtokoll, QStringLiteral("Protokoll"));
}

void TfrmMain::BuildViewer() {
    tabViewer = new QWidget;
    auto* l = new QHBoxLayout(tabViewer);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    // A column of fixed width with controls placed by hand. The log beside it takes the remaining
    // width (stretch 1).
    pnlViewer = new TPanel;
    pnlViewer->setFixedWidth(401);
    l->addWidget(pnlViewer);

    auto label = [this](const QString& caption, int x, int y) {
        auto* lb = new QLabel(caption, pnlViewer);
        lb->move(x, y);
        return lb;
    };
    auto edit = [this](const QString& text, int x, int y, int w, int h) {
        auto* e = new QLineEdit(text, pnlViewer);
        e->setGeometry(x, y, w, h);
        return e;
    };
    label(QStringLiteral("Host"), 12, 6);
    // LoadIni overwrites these starting texts with the values saved in the settings file.
    edtViewerHost = edit(kDefaultHost, 12, 26, 193, 30);
    label(QStringLiteral("Port Mom"), 12, 78);
    edtViewerPortMom = edit(QStringLiteral("33655"), 12, 100, 81, 30);
    label(QStringLiteral("Port Tag"), 104, 78);
    edtViewerPortTag = edit(QStringLiteral("33656"), 104, 100, 101, 30);
    label(QStringLiteral("Name"), 12, 150);
    edtViewerName = edit(QStringLiteral("Viewer"), 12, 170, 193, 30);
    // MomTextVerarbeiten sets this label to the local time of the last station message.
    lblViewerLastMomInput = new QLabel(pnlViewer);
    lblViewerLastMomInput->setGeometry(8, 210, 185, 17);

    // The box is drawn at 1.4 times its size: it is the one control that matters on site.
    cbConnected = new QCheckBox(QStringLiteral("Connected"), pnlViewer);
    // The caption font is scaled by the same 1.4 as the box and its geometry, so text and
    // indicator stay in proportion.
    QFont f = cbConnected->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    cbConnected->setFont(f);
    // The box grows with its caption; the style files may colour it, the size stays ours.
    const int box = static_cast<int>(
        std::lround(cbConnected->style()->pixelMetric(QStyle::PM_IndicatorWidth) * 1.4));
    cbConnected->setStyleSheet(
        QStringLiteral("QCheckBox::indicator { width: %1px; height: %1px; }").arg(box));
    cbConnected->setGeometry(12, 220, static_cast<int>(std::lround(120 * 1.4)),
                             static_cast<int>(std::lround(31 * 1.4)));

    // The '&' makes ö the keyboard mnemonic of the button.
    btnFileOpen = new QPushButton(QStringLiteral("Datei &öffnen"), pnlViewer);
    btnFileOpen->setGeometry(228, 24, 149, 33);
    btnPrint = new QPushButton(QStringLiteral("Protokoll drucken"), pnlViewer);
    btnPrint->setGeometry(228, 96, 149, 33);

    auto* logBox = new QWidget;
    auto* ll = new QVBoxLayout(logBox);
    ll->setContentsMargins(8, 8, 8, 8);
    memViewerLog = new QPlainTextEdit;
    // Only the program writes to the log: DoLog, the broken-connection message of the day-values
    // link, and lokDisconntect.
    memViewerLog->setReadOnly(true);
    ll->addWidget(memViewerLog);
    l->addWidget(logBox, 1);

    TabControl1->addTab(tabViewer, QStringLiteral("Viewer"));
}

void TfrmMain::BindHandlers() {
    using P = TPanel;
    // The lambdas capture this. The panels are children of the window, so the handlers cannot
    // outlive it.
    pnlAnzeigeOben->OnPaint = [this](P* s, TCanvas& c, const TRectF& r) {
        pnlAnzeigeObenPaint(s, c, r);
    };
    // Both display areas share one handler each for paint and resize. The handler tells them apart
    // by its Sender.
    pnlAnzeigeUnten->OnPaint = pnlAnzeigeOben->OnPaint;
    pnlAnzeigeOben->OnResize = [this](P* s) { pnlAnzeigeObenResize(s); };
    pnlAnzeigeUnten->OnResize = pnlAnzeigeOben->OnResize;
    pnlVuMeter->OnPaint = [this](P* s, TCanvas& c, const TRectF& r) { pnlVuMeterPaint(s, c, r); };
    pnlVuMeter->OnResize = [this](P* s) { pnlVuMeterResize(s); };
    pnlDosis->OnPaint = [this](P* s, TCanvas& c, const TRectF& r) { pnlDosisPaint(s, c, r); };
    pnlDosis->OnResize = [this](P* s) { pnlDosisResize(s); };
    pnlLogo->OnPaint = [this](P* s, TCanvas& c, const TRectF& r) { pnlLogoPaint(s, c, r); };
    pnlLogo->OnResize = [this](P* s) { pnlLogoResize(s); };
    pnlMinutenwerte->OnPaint = [this](P* s, TCanvas& c, const TRectF& r) {
        pnlMinutenwertePaint(s, c, r);
    };
    pnlMinutenwerte->OnResize = [this](P* s) { pnlMinutenwerteResize(s); };
    pnlHalbstundenwerte->OnPaint = [this](P* s, TCanvas& c, const TRectF& r) {
        pnlHalbstundenwertePaint(s, c, r);
    };
    pnlHalbstundenwerte->OnResize = [this](P* s) { pnlHalbstundenwerteResize(s); };
    pnlGrafik->OnPaint = [this](P* s, TCanvas& c, const TRectF& r) { pnlGrafikPaint(s, c, r); };
    pnlGrafik->OnResize = [this](P* s) { pnlGrafikResize(s); };
    pnlViewer->OnPaint = [this](P* s, TCanvas& c, const TRectF& r) { pnlViewerPaint(s, c, r); };

    // Ticking connects and unticking disconnects. Guarded reports an exception from either path,
    // so it does not leave the slot.
    connect(cbConnected, &QCheckBox::toggled, this,
            [this] { ErrorReporting::Guarded([this] { cbConnectedChange(); }); });
    connect(Timer1, &QTimer::timeout, this,
            [this] { ErrorReporting::Guarded([this] { Timer1Timer(); }); });
    // Every index change, including those made by filling the box, applies the selected preset
    // again.
    connect(cmbMessungEinstellungen, &QComboBox::currentIndexChanged, this, [this] {
        ErrorReporting::Guarded([this] { cmbMessungEinstellungenChange(cmbMessungEinstellungen); });
    });
    // The tables show the rows their scroll bars choose; the graph what its boxes choose.
    connect(sbMinutenwerte, &QScrollBar::valueChanged, this,
            [this] { pnlMinutenwerte->Repaint(); });
    connect(sbHalbstundenwerte, &QScrollBar::valueChanged, this,
            [this] { pnlHalbstundenwerte->Repaint(); });
    connect(cbGrafikLeq, &QCheckBox::toggled, this, [this] { pnlGrafik->Repaint(); });
    connect(cbGrafikPeak, &QCheckBox::toggled, this, [this] { pnlGrafik->Repaint(); });
    // Dragging Splitter1 is how the user sets the VU meter's height.
    connect(Splitter1, &QSplitter::splitterMoved, this,
            [this] { FVuHeight = pnlVuMeter->height(); });

    // Commands.
    auto command = [this](QPushButton* button, void (TfrmMain::*handler)()) {
        // Binds a member-function pointer, so all four buttons get the same guarded call path.
        connect(button, &QPushButton::clicked, this,
                [this, handler] { ErrorReporting::Guarded([&] { (this->*handler)(); }); });
    };
    command(btnFileOpen, &TfrmMain::btnFileOpenClick);
    command(btnPrint, &TfrmMain::btnPrintClick);
    command(btnKaliKori, &TfrmMain::btnKaliKoriClick);
    command(btnMessungEinstellungen, &TfrmMain::btnMessungEinstellungenClick);
    OpenDialog1 = [this] { return QFileDialog::getOpenFileName(this); };
    // Returns the first chosen file. It returns an empty string when the dialog is cancelled or
    // nothing was chosen.
    sdPDF = [this] {
        QFileDialog dialog(this);
        sdPDFEinrichten(dialog);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().constFirst()
                   : QString();
    };
    // The graph handlers receive only the button, the x position and the modifiers. The y position
    // is not passed on.
    pnlGrafik->OnMouseDown = [this](P*, QMouseEvent* e) {
        pnlGrafikMouseDown(e->button(), e->position().x());
    };
    pnlGrafik->OnMouseUp = [this](P*, QMouseEvent* e) {
        pnlGrafikMouseUp(e->button(), e->position().x(), e->modifiers());
    };
    // Only a left double click reaches the graph. The minute table and the logo react to any
    // button.
    pnlGrafik->OnDblClick = [this](P*, QMouseEvent* e) {
        if (e->button() == Qt::LeftButton)
            pnlGrafikDblClick(e->position().x());
    };
    pnlMinutenwerte->OnDblClick = [this](P*, QMouseEvent*) { pnlMinutenwerteDblClick(); };
    pnlLogo->OnDblClick = [this](P*, QMouseEvent*) { pnlLogoDblClick(); };
}

// --- Life cycle -----------------------------------------------------------------------------

void TfrmMain::FormCreate() {
    // The four shared documents must exist before the drawing objects that are given pointers to
    // them.
    FIniInfo = std::make_unique<TStringIniFile>();
    FIniMom = std::make_unique<TStringIniFile>();
    FIniDosis = std::make_unique<TStringIniFile>();
    FIniKaliKori = std::make_unique<TStringIniFile>();
    FAnzeigeBereichHelperOben =
        TAnzeigeBereichHelper::Init(pnlAnzeigeOben, FIniMom.get(), FIniDosis.get());
    FAnzeigeBereichHelperUnten =
        TAnzeigeBereichHelper::Init(pnlAnzeigeUnten, FIniMom.get(), FIniDosis.get());
    FVuMeterHelper = TVuMeterHelper::Init(pnlVuMeter, FIniMom.get(), FIniDosis.get(),
                                          FIniInfo.get(), FIniKaliKori.get());
    FDosisHelper = TDosisHelper::Init(pnlDosis, FIniMom.get(), FIniDosis.get(), FIniInfo.get());
    FLogoHelper = TLogoHelper::Init(pnlLogo);
    // One day of values, shared by the minute table, the half-hour table and the graph.
    // TageswerteAnnehmen writes into it.
    FWerte = std::make_unique<TMwTag>();
    FMinutenWerteHelper =
        TMinutenWerteHelper::Init(pnlMinutenwerte, sbMinutenwerte, FWerte.get(), FIniInfo.get());
    FHalbstundenWerteHelper = THalbstundenWerteHelper::Init(pnlHalbstundenwerte, sbHalbstundenwerte,
                                                            FWerte.get(), FIniInfo.get());
    FGrafikHelper = TGrafikHelper::Init(pnlGrafik, nullptr, FWerte.get(), FIniInfo.get());
    // Resize events that came while the objects did not exist yet are made up for here.
    FMinutenWerteHelper->Resize();
    // The panel handlers ignore events while their object is still null, so each object is sized
    // here once.
    FHalbstundenWerteHelper->Resize();
    FGrafikHelper->Resize();
    // Reads the settings only after the objects exist. FormDestroy saves only when FMyIni exists,
    // so a failure before this line saves nothing.
    LoadIni();
    // This split uses the sizes known before the window is shown. showEvent repeats it once the
    // panels have their real sizes.
    UebersichtGleichverteilen();
}

void TfrmMain::FormDestroy() {
    // A settings file that cannot be written is reported; the window goes away regardless.
    if (FMyIni)
        ErrorReporting::Guarded([this] { SaveIni(); });
    // After these resets, the panel handlers find null objects, so paint or resize events that
    // still arrive do nothing.
    FIniInfo.reset();
    FIniMom.reset();
    FIniDosis.reset();
    FIniKaliKori.reset();
    FAnzeigeBereichHelperOben.reset();
    FAnzeigeBereichHelperUnten.reset();
    FVuMeterHelper.reset();
    FDosisHelper.reset();
    FLogoHelper.reset();
    FMinutenWerteHelper.reset();
    FHalbstundenWerteHelper.reset();
    FGrafikHelper.reset();
}

void TfrmMain::LoadIni() {
    // The settings file lives in a Sonvik folder under the home directory, and mkpath creates that
    // folder if it is missing.
    FDocPath = QDir::homePath() + QStringLiteral("/Sonvik");
    QDir().mkpath(FDocPath);
    // The program folder, with a trailing slash. It is passed to ApplyPreset in
    // cmbMessungEinstellungenChange.
    FRoot = QCoreApplication::applicationDirPath();
    if (!FRoot.endsWith(QLatin1Char('/')))
        FRoot += QLatin1Char('/');
    FMyIni = std::make_unique<TMemIniFile>(FDocPath + QStringLiteral("/Sonvik 2016.ini"));

    // Missing keys give a window at 0,0 of 1024 x 768 and a VU meter of 169 pixels.
    const TMemIniFile& ini = *FMyIni;
    move(ini.ReadInteger(kForm, QStringLiteral("Left"), 0),
         ini.ReadInteger(kForm, QStringLiteral("Top"), 0));
    resize(ini.ReadInteger(kForm, QStringLiteral("Width"), 1024),
           ini.ReadInteger(kForm, QStringLiteral("Height"), 768));
    // SetVuHeight keeps the value as read and only applies a clamped copy to the splitter.
    SetVuHeight(ini.ReadFloat(kForm, QStringLiteral("VuHeight"), 169));
    edtViewerHost->setText(ini.ReadString(kForm, QStringLiteral("Host"), kDefaultHost));
    edtViewerPortMom->setText(
        ini.ReadString(kForm, QStringLiteral("PortMom"), QString::number(kDefaultPortMom)));
    edtViewerPortTag->setText(
        ini.ReadString(kForm, QStringLiteral("PortTag"), QString::number(kDefaultPortTag)));
    edtViewerName->setText(ini.ReadString(kForm, QStringLiteral("Name"), QStringLiteral("Viewer")));
}

void TfrmMain::SaveIni() {
    TMemIniFile& ini = *FMyIni;
    ini.WriteInteger(kForm, QStringLiteral("Left"), x());
    ini.WriteInteger(kForm, QStringLiteral("Top"), y());
    ini.WriteInteger(kForm, QStringLiteral("Width"), width());
    ini.WriteInteger(kForm, QStringLiteral("Height"), height());
    ini.WriteFloat(kForm, QStringLiteral("VuHeight"), FVuHeight);
    ini.WriteString(kForm, QStringLiteral("Host"), edtViewerHost->text());
    ini.WriteString(kForm, QStringLiteral("PortMom"), edtViewerPortMom->text());
    ini.WriteString(kForm, QStringLiteral("PortTag"), edtViewerPortTag->text());
    ini.WriteString(kForm, QStringLiteral("Name"), edtViewerName->text());
    // Writes the file to disk. If it throws, FormDestroy's Guarded reports the error.
    ini.UpdateFile();
}

// FVuHeight keeps the unclamped number, so SaveIni writes back what was read until the user drags
// the splitter.
void TfrmMain::SetVuHeight(double h) {
    FVuHeight = h;
    // A hand-edited file may hold any number: no panel is higher than a million pixels.
    const int vu = static_cast<int>(std::lround(std::clamp<double>(h, kSplitterMinimum, 1e6)));
    // Before the first layout the splitter has no size yet: measure from the window.
    const QList<int> sizes = Splitter1->sizes();
    int total = 0;
    for (int s : sizes)
        total += s;
    // Example before the first layout: a window 768 high with a handle of 5 gives a total of 763.
    // A height of 169 then gives sizes {169, 594}, and the tab control never gets less than 20.
    if (total <= 0)
        total = std::max(0, height() - Splitter1->handleWidth());
    Splitter1->setSizes({vu, std::max(kSplitterMinimum, total - vu)});
}

void TfrmMain::FormShow() {
    // Runs on every shown event that the program caused, so the preset list is rebuilt from the
    // current settings file each time.
    TfrmSettings::ComboAufbauen(cmbMessungEinstellungen, FMyIni.get());
    // The window always opens on the viewer page, where the connection is made.
    TabControl1->setCurrentWidget(tabViewer);
}

// The program cannot close while the connection box is ticked. The user has to disconnect first.
bool TfrmMain::FormCloseQuery() {
    if (cbConnected->isChecked()) {
        ErrorReporting::ShowMessage(QStringLiteral(
            "Sie können das Programm erst dann beenden, wenn die Verbindung getrennt ist."));
        return false;
    }
    return true;
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // If FormCloseQuery throws, allowed stays false and the window stays open.
    bool allowed = false;
    ErrorReporting::Guarded([&] { allowed = FormCloseQuery(); });
    if (allowed)
        event->accept();
    else
        event->ignore();
}

void TfrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shows the system causes on its own, such as a restore, skip the one-time layout and
    // FormShow.
    if (event->spontaneous())
        return;
    // Cleared before the two calls, so a second show never repeats them.
    if (FErstesZeigen) {
        // Only now do the panels have their real sizes: make the start-up split and the VU
        // meter height hold for what the user sees.
        FErstesZeigen = false;
        SetVuHeight(FVuHeight);
        UebersichtGleichverteilen();
    }
    ErrorReporting::Guarded([this] { FormShow(); });
}

// --- Layout ---------------------------------------------------------------------------------

void TfrmMain::TabControl1Resize() {
    // Recomputed on every resize of the tab control. Its result only reaches the tab bar.
    FTabHeight = TabHeightFor(TabControl1->height());
    FTabBar->SetTabHeight(FTabHeight);
}

// Splits the overview evenly: the two columns by width, and within each column its upper and lower
// panel by height.
void TfrmMain::UebersichtGleichverteilen() {
    const TUebersichtAufteilung a = UebersichtAufteilung(
        TabControl1->width(), SplitVertical->handleWidth(), pnlUebersichtLinks->height(),
        splitLinks->handleWidth(), pnlUebersichtRechts->height(), splitRechts->handleWidth());
    SetErsteGroesse(SplitVertical, a.LinksBreite);
    SetErsteGroesse(splitLinks, a.ObenHoehe);
    SetErsteGroesse(splitRechts, a.LogoHoehe);
}

// --- Log and presets ------------------------------------------------------------------------

void TfrmMain::DoLog(const QString& Text) {
    // DoLog handles every log line from either worker. Each line also re-applies the preset and
    // resizes the VU meter.
    memViewerLog->appendPlainText(Text);
    cmbMessungEinstellungenChange(nullptr);
    if (FVuMeterHelper)
        FVuMeterHelper->Resize();
}

// Builds one loader for each drawing object, paired with the section prefix its settings are read
// under. An object that does not exist yet gives an empty loader.
void TfrmMain::cmbMessungEinstellungenChange(QObject* Sender) {
    Q_UNUSED(Sender);
    using Loader = std::function<void(TCustomIniFile*, const QString&, const QString&)>;
    // The display areas also read the station's value catalogue.
    auto area = [this](TAnzeigeBereichHelper* object) -> Loader {
        // The display areas' loader also passes FIniInfo, the station's value catalogue.
        if (!object)
            return {};
        return [this, object](TCustomIniFile* ini, const QString& sec, const QString& pre) {
            object->LoadIniValues(ini, FIniInfo.get(), sec, pre);
        };
    };
    auto panel = [](auto* object) -> Loader {
        if (!object)
            return {};
        return [object](TCustomIniFile* ini, const QString& sec, const QString& pre) {
            object->LoadIniValues(ini, sec, pre);
        };
    };
    // The order of this list is the order of the objects given to ApplyPreset, together with the
    // combo box and the program folder FRoot.
    ApplyPreset(FMyIni.get(), cmbMessungEinstellungen, FRoot,
                {{area(FAnzeigeBereichHelperOben.get()), QStringLiteral("AbOben")},
                 {area(FAnzeigeBereichHelperUnten.get()), QStringLiteral("AbUnten")},
                 {panel(FVuMeterHelper.get()), QStringLiteral("Vu")},
                 {panel(FDosisHelper.get()), QStringLiteral("Dosis")},
                 {panel(FLogoHelper.get()), QStringLiteral("Dosis")},
                 {panel(FMinutenWerteHelper.get()), QStringLiteral("Dosis")},
                 {panel(FHalbstundenWerteHelper.get()), QStringLiteral("Dosis")},
                 {panel(FGrafikHelper.get()), QStringLiteral("Vu")}});
}

// --- Station connection ---------------------------------------------------------------------

void TfrmMain::cbConnectedChange() {
    // Follows the box's new state, so setting the box in code also connects or disconnects.
    if (cbConnected->isChecked())
        lokConnect();
    else
        lokDisconntect();
}

void TfrmMain::lokConnect() {
    const QString host = edtViewerHost->text();
    // Both workers share this log handler, so their messages go through DoLog.
    auto onLog = [this](const QString& text) { DoLog(text); };
    // A message or record that fails while it is dispatched is dropped; the link goes on.
    FMomSocketThread = TMomSocketThread::Init(
        host, PortFromText(edtViewerPortMom->text(), kDefaultPortMom),
        [this](TMomSocketThread* s) {
            try {
                MomThreadIniRead(s);
            } catch (const std::exception&) {
            }
        },
        onLog);
    // The day-values worker takes the same host and its own port. Its fifth argument gets only the
    // plain log append.
    FTwSocketThread = TTwSocketThread::Init(
        host, PortFromText(edtViewerPortTag->text(), kDefaultPortTag),
        [this](TTwSocketThread* s) {
            try {
                TageswerteThreadRead(s);
            } catch (const std::exception&) {
            }
        },
        onLog,
        // A broken day-values connection is only noted in the log; unlike the connected
        // messages it does not apply the preset again.
        [this](const QString& text) { memViewerLog->appendPlainText(text); });
    // A new link starts with no write error and with every half hour marked missing, so the timer
    // requests the whole day again from the first slot.
    FTwSchreibfehler = false;
    ResetServerResnycHalbeStunden();
    // The window title shows the viewer name for as long as the link exists.
    setWindowTitle(edtViewerName->text());
    // The connection fields are saved as soon as the link is made, without waiting for the window
    // to close.
    FMyIni->WriteString(kForm, QStringLiteral("Host"), edtViewerHost->text());
    FMyIni->WriteString(kForm, QStringLiteral("PortMom"), edtViewerPortMom->text());
    FMyIni->WriteString(kForm, QStringLiteral("PortTag"), edtViewerPortTag->text());
    FMyIni->WriteString(kForm, QStringLiteral("Name"), edtViewerName->text());
    FMyIni->UpdateFile();
}

void TfrmMain::lokDisconntect() {
    // The fields are cleared first, so the timer sends nothing on a link that is ending.
    std::unique_ptr<TMomSocketThread> mom = std::move(FMomSocketThread);
    std::unique_ptr<TTwSocketThread> tw = std::move(FTwSocketThread);
    // Terminate only asks the workers to stop. They are destroyed further down, once the event
    // loop has run.
    if (mom)
        mom->Terminate();
    if (tw)
        tw->Terminate();
    if (mom || tw) {
        // Hand-overs that are waiting run while we wait; never block in a thread wait while a
        // worker may be handing over. The box stays put meanwhile.
        const bool enabled = cbConnected->isEnabled();
        cbConnected->setEnabled(false);
        QEventLoop loop;
        // Spins a local event loop for 120 ms, then processes what is still queued. Hand-overs
        // that are already posted run during this time.
        QTimer::singleShot(120, &loop, &QEventLoop::quit);
        loop.exec();
        QCoreApplication::processEvents();
        cbConnected->setEnabled(enabled);
    }
    // The workers are destroyed only after the wait, and the local copies make sure this happens
    // on every path.
    mom.reset();
    tw.reset();
    memViewerLog->appendPlainText(QStringLiteral("Momentanwerte und Tageswerte getrennt"));
}

// Runs for each hand-over from the momentary-values worker. lokConnect drops any std::exception
// thrown here.
void TfrmMain::MomThreadIniRead(TMomSocketThread* Sender) {
    MomTextVerarbeiten(Sender->GetText());
}

void TfrmMain::MomTextVerarbeiten(const QString& AText) {
    // The first three characters are the tag and the rest is the document. For example, "DOSxyz"
    // puts "xyz" into FIniDosis.
    const QString tag = AText.left(3);
    const QString payload = AText.mid(3);
    if (tag == QLatin1String("MOM")) {
        FIniMom->SetAsString(payload);
    } else if (tag == QLatin1String("DOS")) {
        FIniDosis->SetAsString(payload);
    } else if (tag == QLatin1String("KAL")) {
        SetKaliKori(payload);
    } else if (tag == QLatin1String("INF")) {
        FIniInfo->SetAsString(payload);
        // The first INF message applies the preset, because the objects need the value catalogue.
        // Later INF messages only replace the document and the day limit.
        if (!FFirstInfo) {
            cmbMessungEinstellungenChange(nullptr);
            if (FVuMeterHelper)
                FVuMeterHelper->Resize();
            FFirstInfo = true;
        }
        // Sets the day limit in FWerte, with -1 when the key is missing from the message.
        FWerte->SetTaggrenze(static_cast<float>(
            FIniInfo->ReadFloat(QStringLiteral("Allgemein"), QStringLiteral("Taggrenze"), -1)));
    } else if (tag == QLatin1String("PRO")) {
        SetProtokoll(payload);
    }
    // Every message counts here, even one with an unknown tag. It updates the time label and
    // repaints the live panels.
    lblViewerLastMomInput->setText(FormatDateTime(QStringLiteral("hh:mm:ss"), Now()));
    RefreshAnzeige();
}

// Repaints only the four live panels. The tables and the graph repaint when day values arrive.
void TfrmMain::RefreshAnzeige() {
    pnlAnzeigeOben->Repaint();
    pnlAnzeigeUnten->Repaint();
    pnlVuMeter->Repaint();
    pnlDosis->Repaint();
}

void TfrmMain::SetKaliKori(const QString& AText) {
    FIniKaliKori->SetAsString(AText);
    IniToMemo(memMessungKalibrierung, *FIniKaliKori, QStringLiteral("Kalibrierungshistorie"),
              QStringLiteral("Zeilenzahl"));
    IniToMemo(memMessungKorrektur, *FIniKaliKori, QStringLiteral("Korrekturhistorie"),
              QStringLiteral("Zeilenzahl"));
}

// Reads lines Zeile_1 up to Zeile_n of the section. A missing count key gives one line, and a
// missing line key gives an empty line.
void TfrmMain::IniToMemo(QStringList& ALines, const TCustomIniFile& AIni, const QString& ASection,
                         const QString& ACountKey) {
    ALines.clear();
    // Capped at kMaxMemoZeilen. A count of zero or less gives no lines. Example: Zeilenzahl=3
    // reads Zeile_1, Zeile_2 and Zeile_3.
    const int n = std::min(AIni.ReadInteger(ASection, ACountKey, 1), kMaxMemoZeilen);
    for (int i = 1; i <= n; ++i)
        ALines.append(AIni.ReadString(ASection, QStringLiteral("Zeile_%1").arg(i), QString()));
}

// The lines are joined with newline characters and replace the memo's whole text.
void TfrmMain::IniToMemo(QPlainTextEdit* AMemo, const TCustomIniFile& AIni, const QString& ASection,
                         const QString& ACountKey) {
    QStringList lines;
    IniToMemo(lines, AIni, ASection, ACountKey);
    AMemo->setPlainText(lines.join(QLatin1Char('\n')));
}

void TfrmMain::SetProtokoll(const QString& AText) {
    // The protocol is parsed into a local document, so it never replaces one of the four shared
    // documents.
    TStringIniFile ini;
    ini.SetAsString(AText);
    const QString allgemein = QStringLiteral("Allgemein");
    edtProtVeranstaltung->setText(ini.ReadString(allgemein, QStringLiteral("Veranstaltung"), {}));
    edtProtDatum->setText(ini.ReadString(allgemein, QStringLiteral("Datum"), {}));
    edtProtOrt->setText(ini.ReadString(allgemein, QStringLiteral("Ort"), {}));
    edtProtMesstechniker->setText(ini.ReadString(allgemein, QStringLiteral("Messtechniker"), {}));
    const QString count = QStringLiteral("Count");
    IniToMemo(memProtVeranstalter, ini, QStringLiteral("Veranstalter"), count);
    IniToMemo(memProtBeschallungsanlage, ini, QStringLiteral("Beschallungsanlage"), count);
    IniToMemo(memProtBedienpersonal, ini, QStringLiteral("Bedienpersonal"), count);
    // Some section names differ from the captions: Immissionsort, Messgeraete, Ablauf and Lizenz.
    IniToMemo(memProtImmissionsort, ini, QStringLiteral("Immissionsort"), count);
    IniToMemo(memProtMessgeraete, ini, QStringLiteral("Messgeraete"), count);
    IniToMemo(memProtVeranstaltungsablauf, ini, QStringLiteral("Ablauf"), count);
    IniToMemo(memProtBemerkungen, ini, QStringLiteral("Bemerkungen"), count);
    IniToMemo(memProtLizenznehmer, ini, QStringLiteral("Lizenz"), count);
}

// --- Day values -----------------------------------------------------------------------------

bool TfrmMain::HalbeStundeEmpfangen(int slot) const {
    // A slot outside kErsterSlot..kLetzterSlot is reported as not received, so no lookup goes
    // outside the flags.
    if (slot < kErsterSlot || slot > kLetzterSlot)
        return false;
    return FServerResnycHalbeStunden[static_cast<std::size_t>(slot - kErsterSlot)];
}

// True only while a day-values worker exists and waits for Release.
bool TfrmMain::TwWartet() const {
    return FTwSocketThread && FTwSocketThread->WaitingForRelease();
}

void TfrmMain::ResetServerResnycHalbeStunden() {
    FServerResnycHalbeStunden.fill(false);
}

void TfrmMain::Timer1Timer() {
    // Repaints the logo panel once a second.
    pnlLogo->Repaint();
    ClientResyncTageswerte();
    const double now = Now();
    // In the tick that falls in second 3 of a minute, the current half hour is marked missing
    // again, so the following ticks request it anew.
    if (SecondOfTime(now) == 3) {
        const int i = FWerte->TimeToHSIndex(now);
        // A half-hour index outside 0..kLetzterSlot leaves the flags as they are.
        if (i >= 0 && i <= kLetzterSlot)
            FServerResnycHalbeStunden[static_cast<std::size_t>(i - kErsterSlot)] = false;
    }
}

void TfrmMain::ClientResyncTageswerte() {
    if (!FTwSocketThread)
        return;
    // Without a worker or without its client nothing is sent. The tick then simply waits for the
    // next one.
    TTcpClient* client = FTwSocketThread->GetClient();
    if (!client)
        return;
    if (FTwSchreibfehler) {
        // The connection is broken: write nothing more, but let the worker read, so that it
        // finds the broken connection and logs it once.
        FTwSocketThread->Release();
        return;
    }
    // At most one half hour is requested per tick: the lowest one still missing.
    const std::optional<int> slot = NextResyncSlot(FServerResnycHalbeStunden);
    if (!slot)
        return;
    try {
        // The request is a line of "#" and the slot number, for example "#17".
        client->WriteLn(QStringLiteral("#%1").arg(*slot));
    } catch (const std::exception&) {
        // Not reported on every tick: the worker's read fails on the same connection and
        // logs it; unticking and ticking the box connects again.
        FTwSchreibfehler = true;
    }
    // Release comes after the write, so the worker reads the answer only once the request has gone
    // out.
    FTwSocketThread->Release();
    // Redraws the grid of received half hours on the viewer page.
    pnlViewer->Repaint();
}

void TfrmMain::TageswerteThreadRead(TTwSocketThread* Sender) {
    TageswerteAnnehmen(Sender->GetDaten());
}

void TfrmMain::TageswerteAnnehmen(const TMwHalbeStundeVersand& ADaten) {
    // A record whose checksum does not match is dropped unseen and stays marked missing, so it is
    // requested again.
    if (TMwTag::GetCheckSum(ADaten) != ADaten.CheckSum)
        return;
    // The index text begins with CR LF by convention; they are skipped unseen.
    const QString index = ADaten.HalbeStunde.Index.ToString().mid(2);
    // What is left after the CR LF must have at least two characters, and IndexErmitteln must
    // accept it. Otherwise the record is dropped.
    if (index.size() < 2)
        return;
    int i = 0;
    if (!TMwTag::IndexErmitteln(index, i))
        return;
    // The whole half hour is replaced. Its received mark lets NextResyncSlot move on to the next
    // missing slot.
    FWerte->Werte.Slot(i) = ADaten.HalbeStunde;
    FServerResnycHalbeStunden[static_cast<std::size_t>(i - kErsterSlot)] = true;
    pnlMinutenwerte->Repaint();
    pnlHalbstundenwerte->Repaint();
    pnlGrafik->Repaint();
}

// --- Panels ---------------------------------------------------------------------------------
// Each handler passes the event on to the panel's object; while the object does not exist
// (resize events come while the window is still being built) it does nothing.

void TfrmMain::pnlAnzeigeObenPaint(TPanel* Sender, TCanvas& Canvas, const TRectF& ARect) {
    // The shared paint handler picks the object by its Sender. Any panel other than the upper one
    // counts as the lower one.
    TAnzeigeBereichHelper* a = Sender == pnlAnzeigeOben ? FAnzeigeBereichHelperOben.get()
                                                        : FAnzeigeBereichHelperUnten.get();
    if (a)
        a->Paint(Canvas, ARect);
}

void TfrmMain::pnlAnzeigeObenResize(TPanel* Sender) {
    TAnzeigeBereichHelper* a = Sender == pnlAnzeigeOben ? FAnzeigeBereichHelperOben.get()
                                                        : FAnzeigeBereichHelperUnten.get();
    if (a)
        a->Resize();
}

void TfrmMain::pnlVuMeterPaint(TPanel* Sender, TCanvas& Canvas, const TRectF& ARect) {
    Q_UNUSED(Sender);
    if (FVuMeterHelper)
        FVuMeterHelper->Paint(Canvas, ARect);
}

void TfrmMain::pnlVuMeterResize(TPanel* Sender) {
    Q_UNUSED(Sender);
    if (FVuMeterHelper)
        FVuMeterHelper->Resize();
}

void TfrmMain::pnlDosisPaint(TPanel* Sender, TCanvas& Canvas, const TRectF& ARect) {
    Q_UNUSED(Sender);
    if (FDosisHelper)
        FDosisHelper->Paint(Canvas, ARect);
}

void TfrmMain::pnlDosisResize(TPanel* Sender) {
    Q_UNUSED(Sender);
    if (FDosisHelper)
        FDosisHelper->Resize();
}

void TfrmMain::pnlLogoPaint(TPanel* Sender, TCanvas& Canvas, const TRectF& ARect) {
    Q_UNUSED(Sender);
    if (FLogoHelper)
        FLogoHelper->Paint(Canvas, ARect);
}

void TfrmMain::pnlLogoResize(TPanel* Sender) {
    Q_UNUSED(Sender);
    if (FLogoHelper)
        FLogoHelper->Resize();
}

void TfrmMain::pnlMinutenwertePaint(TPanel* Sender, TCanvas& Canvas, const TRectF& ARect) {
    Q_UNUSED(Sender);
    if (FMinutenWerteHelper)
        FMinutenWerteHelper->Paint(Canvas, ARect);
}

void TfrmMain::pnlMinutenwerteResize(TPanel* Sender) {
    Q_UNUSED(Sender);
    if (FMinutenWerteHelper)
        FMinutenWerteHelper->Resize();
}

void TfrmMain::pnlHalbstundenwertePaint(TPanel* Sender, TCanvas& Canvas, const TRectF& ARect) {
    Q_UNUSED(Sender);
    if (FHalbstundenWerteHelper)
        FHalbstundenWerteHelper->Paint(Canvas, ARect);
}

void TfrmMain::pnlHalbstundenwerteResize(TPanel* Sender) {
    Q_UNUSED(Sender);
    if (FHalbstundenWerteHelper)
        FHalbstundenWerteHelper->Resize();
}

void TfrmMain::pnlGrafikPaint(TPanel* Sender, TCanvas& Canvas, const TRectF& ARect) {
    Q_UNUSED(Sender);
    // Each paint takes the two checkbox states, so toggling a box only needs a repaint.
    if (FGrafikHelper)
        FGrafikHelper->Paint(Canvas, ARect, cbGrafikLeq->isChecked(), cbGrafikPeak->isChecked());
}

void TfrmMain::pnlGrafikResize(TPanel* Sender) {
    Q_UNUSED(Sender);
    if (FGrafikHelper)
        FGrafikHelper->Resize();
}

// Bundles setters for the protocol fields and the events memo, the KAL handler, the info document
// and FWerte. Whoever receives it can fill the window without knowing its widgets.
TDateiZiel TfrmMain::DateiZiel() {
    TDateiZiel z;
    // The setters capture widget pointers. They stay valid only as long as the window lives.
    auto edit = [](QLineEdit* e) { return [e](const QString& s) { e->setText(s); }; };
    auto memo = [](QPlainTextEdit* m) { return [m](const QString& s) { m->setPlainText(s); }; };
    z.Veranstaltung = edit(edtProtVeranstaltung);
    z.Datum = edit(edtProtDatum);
    z.Ort = edit(edtProtOrt);
    z.Veranstalter = memo(memProtVeranstalter);
    z.Veranstaltungsablauf = memo(memProtVeranstaltungsablauf);
    z.Beschallungsanlage = memo(memProtBeschallungsanlage);
    z.Bedienpersonal = memo(memProtBedienpersonal);
    z.Immissionsort = memo(memProtImmissionsort);
    z.Lizenznehmer = memo(memProtLizenznehmer);
    z.Messtechniker = edit(edtProtMesstechniker);
    z.Messgeraete = memo(memProtMessgeraete);
    z.Bemerkungen = memo(memProtBemerkungen);
    z.IniInfo = FIniInfo.get();
    // KAL text given through here is handled as a KAL message: it replaces FIniKaliKori and both
    // history memos.
    z.SetKaliKori = [this](const QString& s) { SetKaliKori(s); };
    z.Ereignisse = memo(memMessungEreignisse);
    z.Tageswerte = FWerte.get();
    return z;
}

// Paints a dot for each received half hour at the fixed place from ResyncGridDot. It ignores the
// paint rectangle.
void TfrmMain::pnlViewerPaint(TPanel* Sender, TCanvas& Canvas, const TRectF& ARect) {
    Q_UNUSED(Sender);
    Q_UNUSED(ARect);
    Canvas.FillColor = kGridGruen;
    // HalbeStundeEmpfangen limits the dots to the range of the flags.
    for (int slot = kErsterSlot; slot <= kLetzterSlot; ++slot)
        if (HalbeStundeEmpfangen(slot))
            Canvas.FillEllipse(ResyncGridDot(slot), 1);
}
