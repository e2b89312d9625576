// The whole viewer as a user meets it: a station on this machine, the day fetched half hour
// by half hour, disconnecting, a report, a measurement file, and the settings file at the end.
#include "Clock.h"
#include "ErrorReporting.h"
#include "StationServer.h"
#include "foMain.h"
#include "uMemIniFile.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// 12.12.2026, 20:00:10 local time: the station's day (boundary 06:00) holds 14 hours.
constexpr double kJetzt = 46368 + (20 * 3600 + 10) / 86400.0;

QString PdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    return p.waitForFinished(20000) ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

TEST(EndToEnd, ConnectFetchTheDayDisconnectPrintOpenAFileAndClose) {
    ErrorReporting::ClearRecorded();
    SetClock([] { return kJetzt; });
    station::TStationOptions options;
    options.PortMom = 0;
    options.PortTag = 0;
    options.IntervalMs = 50;
    station::TStationServer station(options, [] { return kJetzt; });
    QString error;
    ASSERT_TRUE(station.Start(error)) << error.toStdString();

    const QString ini = QDir::homePath() + QStringLiteral("/Sonvik/Sonvik 2016.ini");
    {
        auto w = std::make_unique<TfrmMain>();
        w->Timer1->stop(); // the test ticks the clock itself
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->edtViewerHost->setText(QStringLiteral("127.0.0.1"));
        w->edtViewerPortMom->setText(QString::number(station.PortMom()));
        w->edtViewerPortTag->setText(QString::number(station.PortTag()));
        w->edtViewerName->setText(QStringLiteral("Bühne Süd"));
        w->cbConnected->setChecked(true);
        EXPECT_TRUE(ErrorReporting::Recorded().isEmpty());
        EXPECT_TRUE(w->memViewerLog->toPlainText().contains(
            QStringLiteral("Momentanwerte verbunden\nTageswerte verbunden")));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Bühne Süd"));

        // Live values arrive: information, calibration, protocol, momentary values.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return w->FirstInfo() && !w->IniMom().ReadString("Kanal 0", "LF", "").isEmpty();
        }));
        EXPECT_EQ(w->lblViewerLastMomInput->text(), QStringLiteral("20:00:10"));
        EXPECT_EQ(w->edtProtVeranstaltung->text(), QStringLiteral("Sommerfest am Seeufer"));
        EXPECT_FALSE(w->memMessungKalibrierung->toPlainText().isEmpty());
        EXPECT_FLOAT_EQ(w->Werte().Werte.FTagGrenze, 0.25f);

        // The day, one request per tick. A tick that comes while the worker still hands over
        // the last record is not lost on the station but leaves its answer waiting for the next
        // release; the test ticks only when the worker waits, as a one-second timer does.
        auto received = [&] {
            int n = 0;
            for (int slot = -3; slot <= 47; ++slot)
                n += w->HalbeStundeEmpfangen(slot) ? 1 : 0;
            return n;
        };
        for (int tick = 0; tick < 100 && received() < 51; ++tick) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return w->TwWartet(); }, 2000));
            const int before = received();
            w->Timer1Timer();
            static_cast<void>(QTest::qWaitFor([&] { return received() > before; }, 1000));
        }
        for (int slot = -3; slot <= 47; ++slot)
            EXPECT_TRUE(w->HalbeStundeEmpfangen(slot)) << slot;
        // 06:00..20:00 holds data, the evening after it does not.
        EXPECT_GT(w->Werte().Werte.Slot(0).SekundenGemessen, 0);
        EXPECT_GT(w->Werte().Werte.Slot(27).SekundenGemessen, 0);
        EXPECT_EQ(w->Werte().Werte.Slot(30).SekundenGemessen, 0);

        w->cbConnected->setChecked(false);
        EXPECT_TRUE(w->memViewerLog->toPlainText().endsWith(
            QStringLiteral("Momentanwerte und Tageswerte getrennt")));
        EXPECT_TRUE(w->FormCloseQuery());
        {
            TMemIniFile settings(ini);
            EXPECT_EQ(settings.ReadString("Form", "PortTag", ""),
                      QString::number(station.PortTag()));
            EXPECT_EQ(settings.ReadString("Form", "Name", ""), QStringLiteral("Bühne Süd"));
        }

        // The report of the fetched day.
        const QString pdf = QDir::homePath() + QStringLiteral("/Sommerfest.pdf");
        w->ProtokollDrucken(pdf);
        const QString text = PdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("Sommerfest am Seeufer")));
        EXPECT_TRUE(text.contains(QStringLiteral("Seite 1")));

        // A stored measurement file replaces the station's event.
        w->DateiOeffnen(QStringLiteral(SONVIK_FIXTURES "/messdatei_unabhaengig.dat"));
        EXPECT_EQ(w->edtProtVeranstaltung->text(), QStringLiteral("Sommerkonzert im Park"));
        EXPECT_TRUE(ErrorReporting::Recorded().isEmpty())
            << ErrorReporting::Recorded().join('\n').toStdString();
        w->resize(1100, 700);
        w->close();
    }
    // Closing wrote the window's geometry.
    TMemIniFile settings(ini);
    EXPECT_EQ(settings.ReadInteger("Form", "Width", 0), 1100);
    EXPECT_EQ(settings.ReadString("Form", "Host", ""), QStringLiteral("127.0.0.1"));
    SetClock({});
}

} // namespace
