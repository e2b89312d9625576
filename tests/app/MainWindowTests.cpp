// The main window on the offscreen platform: settings file, layout rules, message dispatch,
// day-values acceptance, the timer's requests and the connection box against station doubles.
#include "Clock.h"
#include "ErrorReporting.h"
#include "RecordingCanvas.h"
#include "StationDouble.h"
#include "TestSupport.h"
#include "foMain.h"
#include "uMemIniFile.h"
#include "uStringIniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Drives the main window TfrmMain on the offscreen platform through GoogleTest. A fixture wipes
// the settings folder, clears recorded error reports and pins the clock to a fixed time before
// each test. Helpers write and read the settings file directly, build fraction-of-day times, and
// produce checksummed half-hour records and their raw bytes as the station would send them.
// Windows are made with their timer stopped, so each test calls Timer1Timer itself and decides
// when requests go out. Rule functions get table-driven cases, while station tests connect through
// the connection box to local doubles and wait on the bytes those doubles receive.
const QString kForm = QStringLiteral("Form");

// Folder for the settings file below the test-support home directory; the fixture deletes it
// before and after each test, so every test starts as a first start.
QString SonvikDir() {
    return testsupport::homeDir() + QStringLiteral("/Sonvik");
}
QString IniPath() {
    return SonvikDir() + QStringLiteral("/Sonvik 2016.ini");
}

// The folder is created first because a test may write the file before any window has made it.
// ASSERT_TRUE inside this void helper only leaves the helper, not the calling test.
void WriteIni(const QByteArray& text) {
    QDir().mkpath(SonvikDir());
    QFile f(IniPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Reads the file fresh from disk, so it sees only what the window has already written. A missing
// key yields the marker "<fehlt>", which cannot be mistaken for an empty value.
QString IniValue(const QString& key) {
    TMemIniFile ini(IniPath());
    return ini.ReadString(kForm, key, QStringLiteral("<fehlt>"));
}

// A date-time on 17.05.2024 (45429) at the given local time.
double At(int h, int m, int s, int ms = 0) {
    // Adds the time as a fraction of a day to the day number. For example, At(12, 0, 10) is 45429
    // + 43210 / 86400, about 45429.50012. Milliseconds add a fraction below the next second, so 3
    // s 999 ms still lies in second 3.
    return 45429 + ((h * 60 + m) * 60 + s + ms / 1000.0) / 86400.0;
}

// An empty memo splits into one empty string, which is why several tests expect {""} rather than
// an empty list.
QStringList Lines(const QPlainTextEdit* memo) {
    return memo->toPlainText().split(QLatin1Char('\n'));
}

// A correct day-values record of a slot, as the station sends it.
TMwHalbeStundeVersand Record(int slot) {
    // Only the slot's time and first Leq are set. Leq[0] is 7000 + slot, so every slot is told
    // apart (slot -3 gives 6997). GetHalbeStundeVerstand packs the slot into the send record; if
    // it fails, the EXPECT flags it but the record is still returned.
    auto tag = std::make_unique<TMwTag>();
    tag->Werte.Slot(slot).Zeit = 45429.5;
    tag->Werte.Slot(slot).Leq[0] = static_cast<std::uint16_t>(7000 + slot);
    TMwHalbeStundeVersand d{};
    EXPECT_TRUE(tag->GetHalbeStundeVerstand(d, slot));
    return d;
}

QByteArray Wire(const TMwHalbeStundeVersand& d) {
    // Copies the record's bytes as they lie in memory, sizeof d of them; station doubles send this
    // back as their reply to a request.
    return QByteArray(reinterpret_cast<const char*>(&d), sizeof d);
}

// Common fixture. Every test starts with no settings folder, no recorded errors and the clock at
// 12:00:10, so second 3 is never reached unless a test moves the clock.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(SonvikDir()).removeRecursively();
        ErrorReporting::ClearRecorded();
        // Second 10, not 3, so a tick in a test that does not set the clock never marks a half
        // hour as due again.
        SetClock(At(12, 0, 10));
    }
    void TearDown() override {
        SetClock({});
        QDir(SonvikDir()).removeRecursively();
        ErrorReporting::ClearRecorded();
    }

    // Wraps the constant in a function, so every read of the clock returns exactly t until the
    // next call.
    static void SetClock(double t) {
        ::SetClock([t] { return t; });
    }
    static void SetClock(std::function<double()> f) { ::SetClock(std::move(f)); }

    // A window whose timer does not tick on its own: the tests call Timer1Timer.
    static std::unique_ptr<TfrmMain> NewWindow() {
        auto w = std::make_unique<TfrmMain>();
        // Stopped at once because the timer runs from the window's creation with a 1000 ms
        // interval; a stray tick would send requests or clear slots while a test checks them.
        w->Timer1->stop();
        return w;
    }
    static void Show(TfrmMain& w) {
        // Geometry-based checks need a real layout. Waiting for exposure and then processing
        // events lets posted resize and layout work finish first.
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
    }
};

// ---------------------------------------------------------------------------------------------
// Start, settings file, closing

TEST_F(MainWindowTest, FirstStartWithoutSettingsFileTakesTheDefaultsAndCreatesTheFolder) {
    // No settings file exists here, so every value below is a built-in default and the constructor
    // must create the folder itself.
    auto w = NewWindow();
    EXPECT_TRUE(QDir(SonvikDir()).exists());
    EXPECT_EQ(w->pos(), QPoint(0, 0));
    EXPECT_EQ(w->size(), QSize(1024, 768));
    EXPECT_DOUBLE_EQ(w->VuHeight(), 169);
    EXPECT_EQ(w->edtViewerHost->text(), QStringLiteral("localhost"));
    EXPECT_EQ(w->edtViewerPortMom->text(), QStringLiteral("33655"));
    EXPECT_EQ(w->edtViewerPortTag->text(), QStringLiteral("33656"));
    EXPECT_EQ(w->edtViewerName->text(), QStringLiteral("Viewer"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Form1"));
    EXPECT_TRUE(w->Root().endsWith(QLatin1Char('/')));
    EXPECT_EQ(w->DocPath(), SonvikDir());
    EXPECT_FALSE(w->FirstInfo());
    // Slots run from -3 to 47, 51 in all, and none counts as received in a new window.
    for (int slot = -3; slot <= 47; ++slot)
        EXPECT_FALSE(w->HalbeStundeEmpfangen(slot)) << slot;

    Show(*w);
    // The panel height only matches the stored 169 once the window has been shown and laid out.
    EXPECT_EQ(w->pnlVuMeter->height(), 169);
    EXPECT_EQ(w->TabControl1->currentWidget(), w->tabViewer);

    // Destroying the window writes every key of its section.
    w.reset();
    // Read after destruction, so these are the values written while the window went away.
    EXPECT_EQ(IniValue(QStringLiteral("Left")), QStringLiteral("0"));
    EXPECT_EQ(IniValue(QStringLiteral("Top")), QStringLiteral("0"));
    EXPECT_EQ(IniValue(QStringLiteral("Width")), QStringLiteral("1024"));
    EXPECT_EQ(IniValue(QStringLiteral("Height")), QStringLiteral("768"));
    EXPECT_EQ(IniValue(QStringLiteral("VuHeight")), QStringLiteral("169"));
    EXPECT_EQ(IniValue(QStringLiteral("Host")), QStringLiteral("localhost"));
    EXPECT_EQ(IniValue(QStringLiteral("PortMom")), QStringLiteral("33655"));
    EXPECT_EQ(IniValue(QStringLiteral("PortTag")), QStringLiteral("33656"));
    EXPECT_EQ(IniValue(QStringLiteral("Name")), QStringLiteral("Viewer"));
}

TEST_F(MainWindowTest, TabsAndComponentsAreThoseOfTheForm) {
    auto w = NewWindow();
    // Tab order and captions in the order the assertions below expect them.
    const QStringList captions = {"Übersicht",        "Messung", "Protokoll", "Minutenwerte",
                                  "Halbstundenwerte", "Grafik",  "Viewer"};
    ASSERT_EQ(w->TabControl1->count(), captions.size());
    for (int i = 0; i < captions.size(); ++i)
        EXPECT_EQ(w->TabControl1->tabText(i), captions[i]);
    EXPECT_EQ(w->sbMinutenwerte->minimum(), 0);
    EXPECT_EQ(w->sbMinutenwerte->maximum(), 1440);
    EXPECT_EQ(w->sbMinutenwerte->width(), 32);
    EXPECT_EQ(w->sbHalbstundenwerte->maximum(), 48);
    EXPECT_TRUE(w->cbGrafikLeq->isChecked());
    EXPECT_TRUE(w->cbGrafikPeak->isChecked());
    EXPECT_EQ(w->cbGrafikLeq->pos(), QPoint(8, 12));
    EXPECT_EQ(w->cbGrafikPeak->pos(), QPoint(8, 40));
    EXPECT_EQ(w->cbGrafikLeq->text(), QStringLiteral("Leq anzeigen"));
    EXPECT_EQ(w->cbGrafikPeak->text(), QStringLiteral("Peak anzeigen"));
    EXPECT_EQ(w->cbConnected->text(), QStringLiteral("Connected"));
    EXPECT_FALSE(w->cbConnected->isChecked());
    // The connection box is drawn at 1.4 times its size: caption and box alike.
    {
        // A default check box serves as the reference for the unscaled font and indicator size.
        const QCheckBox plain;
        EXPECT_EQ(w->cbConnected->geometry(), QRect(12, 220, 168, 43));
        EXPECT_NEAR(w->cbConnected->font().pointSizeF(), plain.font().pointSizeF() * 1.4, 1e-6);
        QStyleOptionButton option;
        option.initFrom(w->cbConnected);
        const QRect box = w->cbConnected->style()->subElementRect(QStyle::SE_CheckBoxIndicator,
                                                                  &option, w->cbConnected);
        // One pixel of slack, because the scaled indicator width is rounded to whole pixels.
        EXPECT_NEAR(box.width(), plain.style()->pixelMetric(QStyle::PM_IndicatorWidth) * 1.4, 1);
        EXPECT_EQ(box.height(), box.width());
    }
    EXPECT_EQ(w->lblViewerLastMomInput->geometry(), QRect(8, 210, 185, 17));
    EXPECT_EQ(w->btnFileOpen->geometry(), QRect(228, 24, 149, 33));
    EXPECT_EQ(w->btnPrint->geometry(), QRect(228, 96, 149, 33));
    EXPECT_EQ(w->btnFileOpen->text(), QStringLiteral("Datei &öffnen"));
    EXPECT_EQ(w->btnPrint->text(), QStringLiteral("Protokoll drucken"));
    EXPECT_EQ(w->btnKaliKori->text(),
              QStringLiteral("Kalibrierungs- und Korrekturwerte ermitteln"));
    EXPECT_EQ(w->btnMessungEinstellungen->text(), QStringLiteral("Einstellungen definieren"));
    EXPECT_EQ(w->cmbMessungEinstellungen->maxVisibleItems(), 12);
    EXPECT_EQ(w->edtViewerHost->geometry(), QRect(12, 26, 193, 30));
    EXPECT_EQ(w->edtViewerPortMom->geometry(), QRect(12, 100, 81, 30));
    EXPECT_EQ(w->edtViewerPortTag->geometry(), QRect(104, 100, 101, 30));
    EXPECT_EQ(w->edtViewerName->geometry(), QRect(12, 170, 193, 30));
    EXPECT_EQ(w->lblViewerLastMomInput->text(), QString());
    EXPECT_EQ(w->pnlViewer->width(), 401);
    EXPECT_EQ(w->Timer1->interval(), 1000);
    EXPECT_EQ(w->Splitter1->handleWidth(), 5);
    EXPECT_EQ(w->SplitVertical->handleWidth(), 5);

    // Made without NewWindow, so its timer is left as the constructor started it.
    auto running = std::make_unique<TfrmMain>();
    EXPECT_TRUE(running->Timer1->isActive()) << "the timer runs from the window's creation";
}

TEST_F(MainWindowTest, VuHeightIsWrittenInTheUsersFormatAndReadBack) {
    // The value is written with a decimal comma, the user's number format.
    WriteIni("[Form]\nVuHeight=170,5\n");
    {
        auto w = NewWindow();
        EXPECT_DOUBLE_EQ(w->VuHeight(), 170.5);
    }
    // Written back in the same comma format, not with a decimal point.
    EXPECT_EQ(IniValue(QStringLiteral("VuHeight")), QStringLiteral("170,5"));

    // Dragging Splitter1 changes the height the file keeps.
    int dragged = 0;
    {
        auto w = NewWindow();
        Show(*w);
        // Handle 1 sits between the VU meter and the tab control; QSplitter keeps handle 0 hidden.
        QSplitterHandle* handle = w->Splitter1->handle(1);
        const QPointF local(handle->width() / 2.0, handle->height() / 2.0);
        // Builds synthetic mouse events and delivers them straight to the handle with sendEvent,
        // so no real pointer is needed on the offscreen platform.
        auto send = [&](QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
            QMouseEvent e(type, pos, handle->mapToGlobal(pos), Qt::LeftButton, buttons,
                          Qt::NoModifier);
            QCoreApplication::sendEvent(handle, &e);
        };
        // Press, move 40 px down and release: a full drag of the handle.
        send(QEvent::MouseButtonPress, local, Qt::LeftButton);
        send(QEvent::MouseMove, local + QPointF(0, 40), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, local + QPointF(0, 40), Qt::NoButton);
        dragged = w->pnlVuMeter->height();
        // The drag must have changed the panel, and the window's stored height must follow the
        // panel's new size.
        EXPECT_NE(dragged, 170);
        EXPECT_DOUBLE_EQ(w->VuHeight(), dragged);
    }
    // A whole-pixel height is written without a decimal part.
    EXPECT_EQ(IniValue(QStringLiteral("VuHeight")), QString::number(dragged));
    auto w = NewWindow();
    Show(*w);
    EXPECT_EQ(w->pnlVuMeter->height(), dragged);
}

TEST_F(MainWindowTest, DayValuesPortSurvivesARestartWithoutConnecting) {
    {
        auto w = NewWindow();
        // Texts are only typed; the box is never ticked, yet destroying the window still stores
        // them.
        w->edtViewerPortTag->setText(QStringLiteral("40001"));
        w->edtViewerHost->setText(QStringLiteral("station.local"));
    }
    EXPECT_EQ(IniValue(QStringLiteral("PortTag")), QStringLiteral("40001"));
    auto w = NewWindow();
    EXPECT_EQ(w->edtViewerPortTag->text(), QStringLiteral("40001"));
    EXPECT_EQ(w->edtViewerPortMom->text(), QStringLiteral("33655"));
    EXPECT_EQ(w->edtViewerHost->text(), QStringLiteral("station.local"));
}

TEST_F(MainWindowTest, KeysThatAreNoNumbersTakeTheirDefaults) {
    struct Case {
        QByteArray ini;
        QRect geometry;
        double vu;
    };
    // Each case pins a rule: "breit" and "800,5" are not whole numbers, so Width falls back to
    // 1024 while a valid Height of 600 is kept. An empty Height gives 768, and VuHeight "170.5"
    // with a point is rejected for 169.
    const std::vector<Case> cases = {
        {"[Form]\nWidth=breit\n", QRect(0, 0, 1024, 768), 169},
        {"[Form]\nLeft=10\nTop=20\nWidth=800,5\nHeight=600\n", QRect(10, 20, 1024, 600), 169},
        {"[Form]\nLeft=x\nHeight=\nVuHeight=170.5\n", QRect(0, 0, 1024, 768), 169},
        {"[Form]\nWidth=900\nHeight=700\nVuHeight=200\n", QRect(0, 0, 900, 700), 200},
        // Far beyond any screen: kept as written, the panel takes what the window has.
        {"[Form]\nVuHeight=2147483648\n", QRect(0, 0, 1024, 768), 2147483648.0},
    };
    for (const Case& c : cases) {
        // Each case starts without a folder, so no case sees the previous case's file.
        QDir(SonvikDir()).removeRecursively();
        WriteIni(c.ini);
        auto w = NewWindow();
        EXPECT_EQ(QRect(w->pos(), w->size()), c.geometry) << c.ini.constData();
        EXPECT_DOUBLE_EQ(w->VuHeight(), c.vu) << c.ini.constData();
    }
}

TEST_F(MainWindowTest, ClosingIsRefusedWhileConnected) {
    auto w = NewWindow();
    Show(*w);
    {
        // Ticked without running the connect sequence: only the box counts.
        const QSignalBlocker block(w->cbConnected);
        w->cbConnected->setChecked(true);
    }
    // close returns false when the window refuses the close event; the window must stay visible.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(ErrorReporting::Recorded(),
              QStringList{QStringLiteral("Sie können das Programm erst dann beenden, wenn die "
                                         "Verbindung getrennt ist.")});
    {
        const QSignalBlocker block(w->cbConnected);
        w->cbConnected->setChecked(false);
    }
    EXPECT_TRUE(w->close());
    // Still one entry: the successful close adds no report.
    EXPECT_EQ(ErrorReporting::Recorded().size(), 1);
}

TEST_F(MainWindowTest, UnwritableSettingsFileIsReportedWhenTheWindowGoesAway) {
    auto w = NewWindow();
    // A folder where the file should be: writing it must fail.
    ASSERT_TRUE(QDir().mkpath(IniPath()));
    // The destructor tries to write the file, hits the folder and must report that once.
    w.reset();
    const QStringList errors = ErrorReporting::Recorded();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("kann nicht geschrieben werden")))
        << errors[0].toStdString();
}

// ---------------------------------------------------------------------------------------------
// Layout rules

TEST(MainWindowRules, TabHeightIsSevenPercentButAtLeast26) {
    struct Case {
        double height, expected;
    };
    // 7 % of the height with a floor of 26. For example, 371 × 0.07 = 25.97 gives 26, 372 × 0.07 =
    // 26.04, and 720 × 0.07 = 50.4.
    for (const Case& c : {Case{300, 26}, Case{0, 26}, Case{371, 26}, Case{372, 26.04},
                          Case{720, 50.4}, Case{1000, 70}})
        EXPECT_NEAR(TabHeightFor(c.height), c.expected, 1e-9) << c.height;
}

TEST_F(MainWindowTest, TabHeadersFollowTheTabControlsHeight) {
    auto w = NewWindow();
    Show(*w);
    struct Case {
        int tabControl;
        double tabHeight;
    };
    for (const Case& c : {Case{300, 26}, Case{720, 50.4}}) {
        // The VU meter keeps its 169 and the splitter takes 5: the rest is the tab control.
        w->resize(1024, c.tabControl + 169 + 5);
        // The short wait lets the resize reach the splitter and the tab control. For example, 300
        // + 169 + 5 = 474 px of window height.
        QTest::qWait(20);
        ASSERT_EQ(w->TabControl1->height(), c.tabControl);
        EXPECT_NEAR(w->CurrentTabHeight(), c.tabHeight, 1e-9);
        // The tab bar takes the rounded height: 50.4 gives 50.
        EXPECT_EQ(w->TabControl1->tabBar()->height(), qRound(c.tabHeight));
        // The headers stretch over the full width.
        EXPECT_EQ(w->TabControl1->tabBar()->width(), w->TabControl1->width());
    }
}

TEST(MainWindowRules, EvenSplitHalvesWhatTheSplittersLeave) {
    // Each size is half of what remains after the splitter: (1000 − 5) / 2 = 497.5, (600 − 5) / 2
    // = 297.5 and (590 − 5) / 2 = 292.5.
    const TUebersichtAufteilung a = UebersichtAufteilung(1000, 5, 600, 5, 590, 5);
    EXPECT_DOUBLE_EQ(a.LinksBreite, 497.5);
    EXPECT_DOUBLE_EQ(a.ObenHoehe, 297.5);
    EXPECT_DOUBLE_EQ(a.LogoHoehe, 292.5);
}

TEST_F(MainWindowTest, OverviewIsSplitEvenlyAtStartAndOnRequest) {
    auto w = NewWindow();
    Show(*w);
    // Half a pixel of slack, because widgets take whole-pixel sizes of the fractional halves.
    auto expectEven = [&] {
        const TUebersichtAufteilung a =
            UebersichtAufteilung(w->TabControl1->width(), 5, w->pnlUebersichtLinks->height(), 5,
                                 w->pnlUebersichtRechts->height(), 5);
        EXPECT_LE(std::abs(w->pnlUebersichtLinks->width() - a.LinksBreite), 0.5);
        EXPECT_LE(std::abs(w->pnlAnzeigeOben->height() - a.ObenHoehe), 0.5);
        EXPECT_LE(std::abs(w->pnlLogo->height() - a.LogoHoehe), 0.5);
        EXPECT_EQ(w->pnlUebersichtRechts->width(),
                  w->TabControl1->width() - 5 - w->pnlUebersichtLinks->width());
    };
    expectEven();
    // Deliberately uneven sizes, so only UebersichtGleichverteilen can bring back the even split.
    w->SplitVertical->setSizes({100, 900});
    w->splitLinks->setSizes({50, 500});
    w->splitRechts->setSizes({400, 100});
    w->UebersichtGleichverteilen();
    expectEven();
}

TEST(MainWindowRules, ReceivedFlagsGrid) {
    struct Case {
        int slot;
        double x, y;
    };
    // Slots 0–47 lie in rows of 12, 11 px apart, with an extra 5 px gap after the sixth column.
    // For example, slot 6 has x = 12 + 66 + 5 = 83, and slot 47 sits in row 3 at y = 311 + 33 =
    // 344. Slots -3 to -1 fill the last three columns of a row at y 300, and each dot is 7.7 px
    // square.
    for (const Case& c : {Case{-3, 116, 300}, Case{-2, 127, 300}, Case{-1, 138, 300},
                          Case{0, 12, 311}, Case{5, 67, 311}, Case{6, 83, 311}, Case{11, 138, 311},
                          Case{12, 12, 322}, Case{47, 138, 344}})
        EXPECT_EQ(ResyncGridDot(c.slot), RectF(c.x, c.y, c.x + 7.7, c.y + 7.7)) << c.slot;
}

TEST(MainWindowRules, PortTexts) {
    struct Case {
        const char* text;
        quint16 expected;
    };
    // Only plain decimal text from 1 to 65535 is taken, with surrounding blanks, a leading plus
    // sign or leading zeros allowed. Zero, overflow, signs alone, hex and trailing letters fall
    // back to the default.
    for (const Case& c :
         {Case{"33700", 33700}, Case{" 4000 ", 4000}, Case{"abc", 33655}, Case{"", 33655},
          Case{"0", 33655}, Case{"65535", 65535}, Case{"65536", 33655}, Case{"70000", 33655},
          Case{"-1", 33655}, Case{"$10", 33655}, Case{"12a", 33655}, Case{"0033700", 33700},
          Case{"+4000", 4000}, Case{"99999999999", 33655}, Case{"+", 33655}, Case{"0x10", 33655}})
        EXPECT_EQ(PortFromText(QString::fromLatin1(c.text), 33655), c.expected) << c.text;
}

TEST(MainWindowRules, SecondsOfTheClock) {
    // The seconds are truncated, not rounded: 3 s 999 ms gives 3.
    EXPECT_EQ(SecondOfTime(At(10, 15, 3)), 3);
    EXPECT_EQ(SecondOfTime(At(10, 15, 3, 999)), 3);
    EXPECT_EQ(SecondOfTime(At(10, 15, 2, 999)), 2);
    EXPECT_EQ(SecondOfTime(At(23, 59, 59, 999)), 59);
    EXPECT_EQ(SecondOfTime(At(0, 0, 0)), 0);
}

// ---------------------------------------------------------------------------------------------
// Messages of the momentary-values link

TEST_F(MainWindowTest, MessagesGoToTheDocumentOfTheirTag) {
    // The enum order matches the order of the docs array below, so d indexes both.
    enum Doc { Mom, Dos, Info, KaliKori, None };
    struct Case {
        QString text;
        Doc doc;
    };
    const QString body = QStringLiteral("\r\n[Kanal 0]\r\nWert=1\r\nMOM_END\r\n");
    const std::vector<Case> cases = {
        {QStringLiteral("MOM") + body, Mom},  {QStringLiteral("DOS") + body, Dos},
        {QStringLiteral("INF") + body, Info}, {QStringLiteral("KAL") + body, KaliKori},
        {QStringLiteral("mom") + body, None}, {QStringLiteral("XYZ") + body, None},
        {QStringLiteral("MO"), None},
    };
    for (const Case& c : cases) {
        auto w = NewWindow();
        // The clock is set after the window is built, so the stamp must come from this message.
        SetClock(At(14, 5, 9));
        w->MomTextVerarbeiten(c.text);
        // Only the document named by the tag may receive the key; the other three stay empty.
        const TStringIniFile* docs[] = {&w->IniMom(), &w->IniDosis(), &w->IniInfo(),
                                        &w->IniKaliKori()};
        for (int d = Mom; d <= KaliKori; ++d)
            EXPECT_EQ(docs[d]->ReadString(QStringLiteral("Kanal 0"), QStringLiteral("Wert"), {}),
                      d == c.doc ? QStringLiteral("1") : QString())
                << c.text.toStdString() << " document " << d;
        // Every message, whatever its tag, stamps the time.
        EXPECT_EQ(w->lblViewerLastMomInput->text(), QStringLiteral("14:05:09"))
            << c.text.toStdString();
    }
}

TEST_F(MainWindowTest, AMessageReplacesItsDocumentAsAWhole) {
    auto w = NewWindow();
    w->MomTextVerarbeiten(QStringLiteral("MOM\r\n[Kanal 0]\r\nA=1\r\nMOM_END\r\n"));
    w->MomTextVerarbeiten(QStringLiteral("MOM\r\n[Kanal 1]\r\nB=2\r\nMOM_END\r\n"));
    EXPECT_EQ(w->IniMom().ReadString(QStringLiteral("Kanal 0"), QStringLiteral("A"), {}),
              QString());
    EXPECT_EQ(w->IniMom().ReadString(QStringLiteral("Kanal 1"), QStringLiteral("B"), {}),
              QStringLiteral("2"));
    // A block of the single line "MOM_END" empties the momentary values.
    w->MomTextVerarbeiten(QStringLiteral("MOM_END\r\n"));
    // The block's first three characters are MOM, so it goes to the momentary document. Since it
    // carries no section, that document is left with none.
    EXPECT_EQ(w->IniMom().SectionCount(), 0);
}

TEST_F(MainWindowTest, FirstInfoAndDayBoundary) {
    auto w = NewWindow();
    // Builds an INF message whose Taggrenze key is left out when the argument is null.
    auto info = [](const char* taggrenze) {
        QString t = QStringLiteral("INF\r\n[Allgemein]\r\n");
        if (taggrenze)
            t += QStringLiteral("Taggrenze=") + QString::fromLatin1(taggrenze) + "\r\n";
        return t + QStringLiteral("MOM_END\r\n");
    };
    struct Case {
        const char* taggrenze;
        float expected;
    };
    // Each step starts from the boundary the step before left.
    for (const Case& c :
         {Case{"0,25", 0.25f}, Case{nullptr, 0.25f}, Case{"1,5", 0.25f}, Case{"0.5", 0.25f},
          Case{"0", 0.0f}, Case{"1", 1.0f}, Case{"-0,1", 1.0f}}) {
        w->MomTextVerarbeiten(info(c.taggrenze));
        EXPECT_TRUE(w->FirstInfo());
        EXPECT_FLOAT_EQ(w->Werte().Werte.FTagGrenze, c.expected)
            << (c.taggrenze ? c.taggrenze : "(missing)");
    }
    // Other messages never touch the boundary.
    w->MomTextVerarbeiten(QStringLiteral("MOM\r\n[Allgemein]\r\nTaggrenze=0,5\r\n"));
    // Still 1.0 from the last INF: the MOM message's key is ignored.
    EXPECT_FLOAT_EQ(w->Werte().Werte.FTagGrenze, 1.0f);
}

TEST(MainWindowRules, IniToMemoFillsNumberedLines) {
    struct Case {
        const char* name;
        QString ini;
        QStringList expected;
    };
    const QString s = QStringLiteral("[Korrekturhistorie]\r\n");
    // Without a count only Zeile_1 is taken; a count of zero or below gives no lines. A count that
    // is not a number counts as missing, and a hex count is read as a number.
    const std::vector<Case> cases = {
        {"count 0", s + "Zeilenzahl=0\r\nZeile_1=a\r\n", {}},
        {"negative count", s + "Zeilenzahl=-4\r\nZeile_1=a\r\n", {}},
        {"no count, first line", s + "Zeile_1=a\r\nZeile_2=b\r\n", {"a"}},
        {"no count, no line", s, {""}},
        {"no section", QString(), {""}},
        {"missing lines are empty",
         s + "Zeilenzahl=3\r\nZeile_1=a\r\nZeile_3=c\r\n",
         {"a", "", "c"}},
        {"count not a number", s + "Zeilenzahl=zwei\r\nZeile_1=a\r\n", {"a"}},
        {"hex count", s + "Zeilenzahl=0x2\r\nZeile_1=a\r\nZeile_2=b\r\n", {"a", "b"}},
    };
    for (const Case& c : cases) {
        TStringIniFile ini;
        ini.SetAsString(c.ini);
        // The list starts non-empty to prove IniToMemo replaces it rather than appending.
        QStringList lines = {"alt"};
        TfrmMain::IniToMemo(lines, ini, QStringLiteral("Korrekturhistorie"),
                            QStringLiteral("Zeilenzahl"));
        EXPECT_EQ(lines, c.expected) << c.name;
    }
}

TEST(MainWindowRules, IniToMemoDoesNotHangOnAnAbsurdCount) {
    TStringIniFile ini;
    ini.SetAsString(QStringLiteral("[K]\r\nZeilenzahl=2147483647\r\nZeile_1=a\r\n"));
    QStringList lines;
    TfrmMain::IniToMemo(lines, ini, QStringLiteral("K"), QStringLiteral("Zeilenzahl"));
    // The absurd count is capped at 10000 lines; only the first has text.
    ASSERT_EQ(lines.size(), 10000);
    EXPECT_EQ(lines.first(), QStringLiteral("a"));
}

TEST_F(MainWindowTest, CalibrationMessageFillsBothMemos) {
    auto w = NewWindow();
    w->MomTextVerarbeiten(QStringLiteral("KAL\r\n[Kalibrierungshistorie]\r\nZeilenzahl=2\r\n"
                                         "Zeile_1=12:00 94,0 dB\r\nZeile_2=13:00 94,1 dB\r\n"
                                         "[Korrekturhistorie]\r\nZeilenzahl=0\r\nMOM_END\r\n"));
    EXPECT_EQ(Lines(w->memMessungKalibrierung), (QStringList{"12:00 94,0 dB", "13:00 94,1 dB"}));
    // A count of 0 leaves the correction memo empty.
    EXPECT_EQ(w->memMessungKorrektur->toPlainText(), QString());
    // The raw KAL document is also kept for later reads.
    EXPECT_EQ(w->IniKaliKori().ReadInteger(QStringLiteral("Kalibrierungshistorie"),
                                           QStringLiteral("Zeilenzahl"), 0),
              2);
}

TEST_F(MainWindowTest, ProtocolMessageOverwritesEveryField) {
    auto w = NewWindow();
    const QString full = QStringLiteral(
        "PRO\r\n[Allgemein]\r\nVeranstaltung=Stadtfest\r\nDatum=24.12.2014\r\nOrt=Marktplatz\r\n"
        "Messtechniker=K. Muster\r\n"
        "[Veranstalter]\r\nCount=2\r\nZeile_1=Stadt\r\nZeile_2=Amt\r\n"
        "[Beschallungsanlage]\r\nCount=1\r\nZeile_1=Line Array\r\n"
        "[Bedienpersonal]\r\nZeile_1=FOH\r\n"
        "[Immissionsort]\r\nZeile_1=Haus 3\r\n"
        "[Messgeraete]\r\nZeile_1=XL2\r\n"
        "[Ablauf]\r\nZeile_1=20 Uhr\r\n"
        "[Bemerkungen]\r\nZeile_1=keine\r\n"
        "[Lizenz]\r\nZeile_1=Sonvik\r\nMOM_END\r\n");
    w->MomTextVerarbeiten(full);
    EXPECT_EQ(w->edtProtVeranstaltung->text(), QStringLiteral("Stadtfest"));
    EXPECT_EQ(w->edtProtDatum->text(), QStringLiteral("24.12.2014"));
    EXPECT_EQ(w->edtProtOrt->text(), QStringLiteral("Marktplatz"));
    EXPECT_EQ(w->edtProtMesstechniker->text(), QStringLiteral("K. Muster"));
    EXPECT_EQ(Lines(w->memProtVeranstalter), (QStringList{"Stadt", "Amt"}));
    EXPECT_EQ(Lines(w->memProtBeschallungsanlage), QStringList{"Line Array"});
    EXPECT_EQ(Lines(w->memProtBedienpersonal), QStringList{"FOH"});
    EXPECT_EQ(Lines(w->memProtImmissionsort), QStringList{"Haus 3"});
    EXPECT_EQ(Lines(w->memProtMessgeraete), QStringList{"XL2"});
    EXPECT_EQ(Lines(w->memProtVeranstaltungsablauf), QStringList{"20 Uhr"});
    EXPECT_EQ(Lines(w->memProtBemerkungen), QStringList{"keine"});
    EXPECT_EQ(Lines(w->memProtLizenznehmer), QStringList{"Sonvik"});

    // What the user typed is replaced; a missing key or section empties its field.
    w->edtProtOrt->setText(QStringLiteral("getippt"));
    // The second PRO lacks Ort, Datum and Lizenz, so it shows which fields are cleared.
    w->MomTextVerarbeiten(QStringLiteral(
        "PRO\r\n[Allgemein]\r\nVeranstaltung=Kirmes\r\n[Veranstalter]\r\nZeile_1=Verein\r\n"));
    EXPECT_EQ(w->edtProtVeranstaltung->text(), QStringLiteral("Kirmes"));
    EXPECT_EQ(w->edtProtOrt->text(), QString());
    EXPECT_EQ(w->edtProtDatum->text(), QString());
    EXPECT_EQ(Lines(w->memProtVeranstalter), QStringList{"Verein"});
    // A missing section leaves its memo with one empty line.
    EXPECT_EQ(Lines(w->memProtLizenznehmer), QStringList{""});
}

TEST_F(MainWindowTest, DoLogAddsALine) {
    auto w = NewWindow();
    w->DoLog(QStringLiteral("eins"));
    w->DoLog(QStringLiteral("zwei"));
    EXPECT_EQ(Lines(w->memViewerLog), (QStringList{"eins", "zwei"}));
}

// ---------------------------------------------------------------------------------------------
// Day values

TEST_F(MainWindowTest, DayValuesRecordsAreCheckedBeforeTheyAreStored) {
    auto w = NewWindow();
    // The value a new window holds in slot 5, used to prove rejected records change nothing.
    const std::uint16_t leerLeq = w->Werte().Werte.Slot(5).Leq[0];

    TMwHalbeStundeVersand bad = Record(5);
    bad.HalbeStunde.Leq[1] ^= 1; // one byte changed, old checksum
    // The checksum no longer matches the changed bytes, so the record must be dropped.
    w->TageswerteAnnehmen(bad);
    EXPECT_FALSE(w->HalbeStundeEmpfangen(5));
    EXPECT_EQ(w->Werte().Werte.Slot(5).Leq[0], leerLeq);

    // Malformed indices: no number, no '#', above 47, below -3, no line break, or empty. The
    // checksum is recomputed for each, so only the index check can reject them.
    for (const QByteArray& index : {QByteArray("\r\n#"), QByteArray("\r\n5"), QByteArray("\r\n#48"),
                                    QByteArray("\r\n#-4"), QByteArray("#5"), QByteArray("")}) {
        TMwHalbeStundeVersand d = Record(5);
        d.HalbeStunde.Index.Assign(index);
        d.CheckSum = TMwTag::GetCheckSum(d);
        w->TageswerteAnnehmen(d);
        EXPECT_EQ(w->Werte().Werte.Slot(5).Leq[0], leerLeq) << index.toStdString();
    }
    for (int slot = -3; slot <= 47; ++slot)
        EXPECT_FALSE(w->HalbeStundeEmpfangen(slot)) << slot;

    // A correct record is stored at the index it carries, whatever was asked for.
    const TMwHalbeStundeVersand good = Record(5);
    // Stored whole: every byte of the slot must equal the record's half-hour part.
    w->TageswerteAnnehmen(good);
    EXPECT_TRUE(w->HalbeStundeEmpfangen(5));
    EXPECT_EQ(std::memcmp(&w->Werte().Werte.Slot(5), &good.HalbeStunde, sizeof good.HalbeStunde),
              0);
    // A lead-in slot is taken too: Leq 6997.
    w->TageswerteAnnehmen(Record(-3));
    EXPECT_TRUE(w->HalbeStundeEmpfangen(-3));
    EXPECT_EQ(w->Werte().Werte.Slot(-3).Leq[0], 7000 - 3);
}

TEST_F(MainWindowTest, GridShowsTheReceivedSlots) {
    auto w = NewWindow();
    w->TageswerteAnnehmen(Record(-3));
    w->TageswerteAnnehmen(Record(0));
    TRecordingCanvas canvas;
    // Paints onto a recording canvas so the drawn shapes can be counted and checked.
    w->pnlViewerPaint(w->pnlViewer, canvas, TRectF(0, 0, 401, 500));
    const auto dots = canvas.OfKind(TRecordingCanvas::Kind::Ellipse);
    ASSERT_EQ(dots.size(), 2);
    EXPECT_EQ(dots[0].rect, RectF(116, 300, 123.7, 307.7));
    EXPECT_EQ(dots[1].rect, RectF(12, 311, 19.7, 318.7));
    for (const auto& d : dots) {
        // Opaque green fill for each received slot.
        EXPECT_EQ(d.fill, 0xFF008000u);
        EXPECT_DOUBLE_EQ(d.opacity, 1);
    }
    EXPECT_EQ(canvas.Ops.size(), 2) << "a slot not received draws nothing";
}

TEST_F(MainWindowTest, SecondThreeMarksTheRunningHalfHourDueAgain) {
    auto w = NewWindow();
    // All 51 slots are received first, so any slot a tick clears shows up as the single false
    // flag.
    for (int slot = -3; slot <= 47; ++slot)
        w->TageswerteAnnehmen(Record(slot));

    struct Case {
        double now;
        int cleared; // -100: none
    };
    // Day boundary 0: 10:15 lies in slot 20.
    for (const Case& c :
         {Case{At(10, 15, 2), -100}, Case{At(10, 15, 4), -100}, Case{At(10, 15, 3), 20},
          Case{At(10, 15, 3, 500), 20}, Case{At(0, 0, 3), 0}, Case{At(23, 59, 3), 47}}) {
        SetClock(c.now);
        w->Timer1Timer(); // no link: nothing is sent
        for (int slot = -3; slot <= 47; ++slot)
            EXPECT_EQ(w->HalbeStundeEmpfangen(slot), slot != c.cleared) << slot;
        // The cleared slot is filled again, so the next case starts with every slot received.
        if (c.cleared != -100)
            w->TageswerteAnnehmen(Record(c.cleared));
    }

    // With the day boundary at 06:00, 10:15 is slot 8 of the measurement day.
    w->MomTextVerarbeiten(QStringLiteral("INF\r\n[Allgemein]\r\nTaggrenze=0,25\r\n"));
    // 10:15 − 06:00 = 4 h 15 min, that is 8 full half hours, so slot 8 is cleared.
    SetClock(At(10, 15, 3));
    w->Timer1Timer();
    EXPECT_FALSE(w->HalbeStundeEmpfangen(8));
    // Slot 20 was refilled in the loop and is no longer due.
    EXPECT_TRUE(w->HalbeStundeEmpfangen(20));
}

// ---------------------------------------------------------------------------------------------
// Connection box against station doubles

class MainWindowStationTest : public MainWindowTest {
protected:
    // Fills the four fields and then ticks the box, which runs the connect sequence at once; tests
    // check its effects right after this returns.
    void Connect(TfrmMain& w, quint16 portMom, quint16 portTag) {
        w.edtViewerHost->setText(QStringLiteral("127.0.0.1"));
        w.edtViewerPortMom->setText(QString::number(portMom));
        w.edtViewerPortTag->setText(QString::number(portTag));
        w.edtViewerName->setText(QStringLiteral("Bühne 1"));
        w.cbConnected->setChecked(true);
    }
    void Disconnect(TfrmMain& w) { w.cbConnected->setChecked(false); }
};

TEST_F(MainWindowStationTest, ConnectingLogsBothLinksAndStoresTheConnection) {
    StationDouble mom, tag;
    auto w = NewWindow();
    Connect(*w, mom.Port(), tag.Port());
    // Any report is joined into the failure message to show what went wrong.
    EXPECT_TRUE(ErrorReporting::Recorded().isEmpty())
        << ErrorReporting::Recorded().join("|").toStdString();
    EXPECT_TRUE(w->MomVerbunden());
    EXPECT_TRUE(w->TwVerbunden());
    EXPECT_EQ(Lines(w->memViewerLog),
              (QStringList{"Momentanwerte verbunden", "Tageswerte verbunden"}));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Bühne 1"));
    // The file is written at connect time, while the window is still alive.
    EXPECT_EQ(IniValue(QStringLiteral("Host")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(IniValue(QStringLiteral("PortMom")), QString::number(mom.Port()));
    EXPECT_EQ(IniValue(QStringLiteral("PortTag")), QString::number(tag.Port()));
    EXPECT_EQ(IniValue(QStringLiteral("Name")), QStringLiteral("Bühne 1"));

    // A message of the station reaches its document and stamps the time.
    ASSERT_TRUE(mom.WaitForClient());
    SetClock(At(21, 30, 5));
    mom.Send("DOS\r\n[Kanal 0]\r\nDosis=42\r\nMOM_END\r\n");
    // qWaitFor keeps the event loop running until the socket data has been read and parsed.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return w->IniDosis().ReadString(QStringLiteral("Kanal 0"), QStringLiteral("Dosis"), {}) ==
               QStringLiteral("42");
    }));
    EXPECT_EQ(w->lblViewerLastMomInput->text(), QStringLiteral("21:30:05"));

    Disconnect(*w);
    EXPECT_FALSE(w->MomVerbunden());
    EXPECT_FALSE(w->TwVerbunden());
    EXPECT_EQ(Lines(w->memViewerLog).last(),
              QStringLiteral("Momentanwerte und Tageswerte getrennt"));
    // Disconnecting keeps the station's name as the title.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Bühne 1"));
    EXPECT_EQ(w->IniDosis().ReadString(QStringLiteral("Kanal 0"), QStringLiteral("Dosis"), {}),
              QStringLiteral("42"))
        << "the displays keep their last values";
    // Once disconnected, closing is allowed again.
    EXPECT_TRUE(w->close());
}

TEST_F(MainWindowStationTest, OneRequestPerTickForTheFirstMissingSlot) {
    StationDouble mom, tag;
    // Atomic because the test changes the flag while the tag double's answer callback reads it.
    std::atomic<bool> answer{true};
    // Parses the requested slot from the line and replies with that slot's record. An empty reply
    // means the station stays silent.
    tag.SetAnswer([&](const QByteArray& line) {
        int slot = 0;
        if (!answer || !TMwTag::IndexErmitteln(QString::fromLatin1(line), slot))
            return QByteArray();
        return Wire(Record(slot));
    });
    auto w = NewWindow();
    SetClock(At(12, 0, 10));
    Connect(*w, mom.Port(), tag.Port());
    ASSERT_TRUE(w->TwVerbunden());
    ASSERT_TRUE(tag.WaitForClient());

    // Each tick sends exactly one request, for the first slot not yet received; the station
    // answers at once, so the ticks run through the slots in order. (A tick that comes while
    // the worker is still handing over asks for the same slot again: its release is lost.)
    QByteArray expected;
    // Loops until slot 0 arrives, at least four ticks for slots -3 to 0; the cap of 100 stops a
    // stuck loop.
    for (int ticks = 0; !w->HalbeStundeEmpfangen(0); ++ticks) {
        ASSERT_LT(ticks, 100);
        // The first slot not yet received is the one the tick must ask for.
        int first = -3;
        while (w->HalbeStundeEmpfangen(first))
            ++first;
        w->Timer1Timer();
        // Each request is "#<slot>\r\n"; the first is "#-3\r\n", 5 bytes.
        expected += "#" + QByteArray::number(first) + "\r\n";
        // Waits for the byte count, then for the reply to be processed before the next tick.
        ASSERT_TRUE(tag.WaitForReceived(expected.size()));
        QTest::qWait(20);
        ASSERT_EQ(tag.Received(), expected);
    }
    for (int slot : {-3, -2, -1, 0})
        EXPECT_EQ(w->Werte().Werte.Slot(slot).Leq[0], 7000 + slot) << slot;
    // Slot 1 was never asked for, since the loop stops once slot 0 is received.
    EXPECT_FALSE(w->HalbeStundeEmpfangen(1));

    // A station that does not answer is asked for the same slot on every tick.
    answer = false;
    for (int i = 0; i < 3; ++i) {
        w->Timer1Timer();
        expected += "#1\r\n";
        ASSERT_TRUE(tag.WaitForReceived(expected.size()));
    }
    // A pause long enough to catch any extra request before the bytes are compared.
    QTest::qWait(50);
    EXPECT_EQ(tag.Received(), expected);
    EXPECT_FALSE(w->HalbeStundeEmpfangen(1));

    Disconnect(*w);
    w->Timer1Timer(); // no link any more: nothing is sent
    QTest::qWait(20);
    // No new bytes after disconnecting.
    EXPECT_EQ(tag.Received(), expected);
    EXPECT_TRUE(ErrorReporting::Recorded().isEmpty());
}

TEST_F(MainWindowStationTest, ConnectionsAreClearedAtConnectSoTheWholeDayIsFetchedAgain) {
    StationDouble mom, tag;
    auto w = NewWindow();
    // Slot -3 is received before connecting, so clearing at connect can be seen.
    w->TageswerteAnnehmen(Record(-3));
    Connect(*w, mom.Port(), tag.Port());
    ASSERT_TRUE(w->TwVerbunden());
    EXPECT_FALSE(w->HalbeStundeEmpfangen(-3));
    // The day record itself is kept until a received record replaces the slot.
    EXPECT_EQ(w->Werte().Werte.Slot(-3).Leq[0], 7000 - 3);
    Disconnect(*w);
}

TEST_F(MainWindowStationTest, NoStationListening) {
    auto w = NewWindow();
    // Both ports have no listener, so both connects fail.
    Connect(*w, UnusedLoopbackPort(), UnusedLoopbackPort());
    EXPECT_EQ(ErrorReporting::Recorded().size(), 1);
    EXPECT_TRUE(w->cbConnected->isChecked());
    EXPECT_FALSE(w->MomVerbunden());
    EXPECT_FALSE(w->TwVerbunden());
    // No link opened, so nothing is logged.
    EXPECT_EQ(w->memViewerLog->toPlainText(), QString());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Form1"));
    EXPECT_FALSE(QFile::exists(IniPath())) << "the settings file is not written";

    // Unticking logs the disconnect line even though no link was open, and reports nothing
    // further.
    Disconnect(*w);
    EXPECT_EQ(Lines(w->memViewerLog),
              QStringList{QStringLiteral("Momentanwerte und Tageswerte getrennt")});
    EXPECT_EQ(ErrorReporting::Recorded().size(), 1);
}

TEST_F(MainWindowStationTest, FailedDayValuesConnectKeepsTheMomentaryValuesLink) {
    StationDouble mom;
    auto w = NewWindow();
    // Only the momentary-values port has a listener.
    Connect(*w, mom.Port(), UnusedLoopbackPort());
    EXPECT_EQ(ErrorReporting::Recorded().size(), 1);
    EXPECT_TRUE(w->cbConnected->isChecked());
    EXPECT_TRUE(w->MomVerbunden());
    EXPECT_FALSE(w->TwVerbunden());
    EXPECT_EQ(Lines(w->memViewerLog), QStringList{QStringLiteral("Momentanwerte verbunden")});
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Form1"));
    w->Timer1Timer(); // nothing to send on

    Disconnect(*w);
    EXPECT_FALSE(w->MomVerbunden());
    EXPECT_EQ(Lines(w->memViewerLog).last(),
              QStringLiteral("Momentanwerte und Tageswerte getrennt"));
}

TEST_F(MainWindowTest, PortTextsOfLettersAreKeptAsTyped) {
    auto w = NewWindow();
    w->edtViewerPortMom->setText(QStringLiteral("abc"));
    w->edtViewerPortTag->setText(QStringLiteral("tag"));
    // The texts are written as typed; PortFromText would have turned both into a default.
    w.reset();
    EXPECT_EQ(IniValue(QStringLiteral("PortMom")), QStringLiteral("abc"));
    EXPECT_EQ(IniValue(QStringLiteral("PortTag")), QStringLiteral("tag"));
}

TEST_F(MainWindowStationTest, StationClosingTheDayValuesPortIsLoggedOnceAndNotReported) {
    StationDouble mom, tag;
    auto w = NewWindow();
    Connect(*w, mom.Port(), tag.Port());
    ASSERT_TRUE(tag.WaitForClient());
    // The broken connection is only noted in the log: unlike the connected messages it does
    // not apply the preset again (which would load this style).
    w->MyIni().WriteString(QStringLiteral("Einstellung_0"), QStringLiteral("Style"),
                           QStringLiteral("Amakrits.Style"));
    // An empty style sheet, so any reapplied preset shows up as a non-empty one.
    qApp->setStyleSheet(QString());
    w->Timer1Timer();
    // 5 bytes: the first request, "#-3\r\n".
    ASSERT_TRUE(tag.WaitForReceived(5));
    tag.CloseClient();
    // Ticks go on; the worker finds the end of the stream and the log gets its one line.
    for (int ticks = 0; Lines(w->memViewerLog).size() < 3; ++ticks) {
        ASSERT_LT(ticks, 100);
        w->Timer1Timer();
        QTest::qWait(20);
    }
    // Five more ticks to prove the broken link is logged only once.
    for (int i = 0; i < 5; ++i) {
        w->Timer1Timer();
        QTest::qWait(20);
    }
    EXPECT_EQ(Lines(w->memViewerLog).size(), 3) << w->memViewerLog->toPlainText().toStdString();
    EXPECT_FALSE(Lines(w->memViewerLog).last().isEmpty());
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_TRUE(ErrorReporting::Recorded().isEmpty());
    // The double never answered, so no slot counts as received.
    for (int slot = -3; slot <= 47; ++slot)
        EXPECT_FALSE(w->HalbeStundeEmpfangen(slot));
    Disconnect(*w);
}

TEST_F(MainWindowStationTest, UnwritableSettingsFileAtConnectIsReportedAndTheLinksRun) {
    StationDouble mom, tag;
    auto w = NewWindow();
    // A folder in place of the file makes the write at connect fail.
    ASSERT_TRUE(QDir().mkpath(IniPath()));
    Connect(*w, mom.Port(), tag.Port());
    ASSERT_EQ(ErrorReporting::Recorded().size(), 1);
    EXPECT_TRUE(w->MomVerbunden());
    EXPECT_TRUE(w->TwVerbunden());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Bühne 1"));
    Disconnect(*w);
    // Removes that folder so TearDown and the next test start clean.
    QDir(IniPath()).removeRecursively();
}

} // namespace
