// The instrument dialog against a meter double on a real pseudo-terminal. The tests call
// Timer1Timer themselves with a fixed clock; the dialog's own timer is set far out so it never
// ticks in between.
#include "Clock.h"
#include "ErrorReporting.h"
#include "FormatSettings.h"
#include "PtyMeter.h"
#include "QStringPrinter.h"
#include "TestSupport.h"
#include "XComPort.h"
#include "foXL2OSX.h"
#include "uXL2Batches.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// 12.03.2024 14:05:09 (computed when first used, after every static of the platform).
double now() {
    return DateTimeFromQDateTime(QDateTime(QDate(2024, 3, 12), QTime(14, 5, 9)));
}

QString q(const char* s) {
    return QString::fromLatin1(s);
}

class XL2Dialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(meter.Ok());
        ASSERT_TRUE(dir.isValid());
        device = dir.path() + q("/tty.xl2");
        ASSERT_TRUE(QFile::link(meter.SlavePath(), device));
        TXComPort::SetDeviceSearch(dir.path(), {q("cu.*"), q("tty.*")});
        SetClock([] { return now(); });
        ErrorReporting::ClearRecorded();
        dlg = std::make_unique<TfrmXL2>();
        // Ticks come from the test only.
        dlg->Timer1->setInterval(3600 * 1000);
    }
    void TearDown() override {
        dlg.reset();
        TXComPort::SetDeviceSearch(QString(), {});
        SetClock({});
        EXPECT_TRUE(ErrorReporting::Recorded().isEmpty())
            << ErrorReporting::Recorded().join(u'\n').toStdString();
    }

    QStringList initLines() const { return dlg->memInit->toPlainText().split(u'\n'); }
    QString lastInitLine() const { return initLines().constLast(); }

    // Reads the batch the dialog wrote, answers it as the meter and runs the tick.
    QByteArray exchange(const QByteArray& expected) {
        const QByteArray batch = meter.Received(static_cast<int>(expected.size()));
        EXPECT_EQ(batch, expected);
        meter.Send(meter.Answer(batch));
        dlg->Timer1Timer();
        return batch;
    }

    // Opens the port and runs the start-up dialogue up to the first poll batch (received).
    void runToPolling() {
        dlg->btnXl2OpenClick();
        ASSERT_TRUE(dlg->XComPort.Active());
        exchange(XL2Batches::Identifikation());
        exchange(XL2Batches::Kalibrierung());
        exchange(XL2Batches::Korrektur());
        ASSERT_EQ(dlg->Xl2InitSteps(), isStart);
        ASSERT_EQ(meter.Received(23 + 366), XL2Batches::Start() + XL2Batches::Abfrage());
    }

    // One poll: the meter answers the last poll batch, the tick reads it and polls again.
    void poll() {
        meter.Send(meter.Answer(XL2Batches::Abfrage()));
        dlg->Timer1Timer();
        EXPECT_EQ(meter.Received(366), XL2Batches::Abfrage());
    }

    PtyMeter meter;
    QTemporaryDir dir;
    QString device;
    std::unique_ptr<TfrmXL2> dlg;
};

TEST_F(XL2Dialog, AfterCreation) {
    EXPECT_EQ(dlg->windowTitle(), q("Form1"));
    EXPECT_EQ(dlg->cmbXl2DeviceNames->count(), 1);
    EXPECT_EQ(dlg->cmbXl2DeviceNames->currentText(), device);
    EXPECT_TRUE(dlg->cmbXl2DeviceNames->isEnabled());
    EXPECT_TRUE(dlg->btnXl2Open->isEnabled());
    EXPECT_EQ(dlg->btnXl2Open->text(), q("Verbinden"));
    EXPECT_EQ(dlg->TabControl1->currentWidget(), dlg->tabXL2);
    EXPECT_EQ(dlg->TabControl1->count(), 4);
    EXPECT_EQ(dlg->TabControl1->tabText(3), q("Protokoll"));
    EXPECT_FALSE(dlg->cbXl2Protokollieren->isChecked());
    EXPECT_FALSE(dlg->Timer1->isActive());
    EXPECT_EQ(dlg->Xl2InitSteps(), isNone);
    EXPECT_TRUE(dlg->Mess().isEmpty());
    EXPECT_EQ(dlg->Status(), hsPause);
    EXPECT_EQ(dlg->sgWerte->horizontalHeaderItem(1)->text(), q("A"));
    EXPECT_EQ(dlg->sgWerte->horizontalHeaderItem(2)->text(), q("C"));
    const char* captions[] = {"LF", "LS", "Lpeak", "LpeakH", "Leq Block", "Leq dt", "k1 / k2"};
    for (int row = 0; row < 7; ++row)
        EXPECT_EQ(dlg->Zelle(0, row), q(captions[row]));
    EXPECT_EQ(dlg->Zelle(0, 7), QString());
    EXPECT_EQ(dlg->sgWerte->rowCount(), 100);
    EXPECT_TRUE(dlg->memInit->toPlainText().isEmpty());
}

TEST_F(XL2Dialog, WithoutDevicesNothingCanBeOpened) {
    QTemporaryDir empty;
    TXComPort::SetDeviceSearch(empty.path(), {q("cu.*"), q("tty.*")});
    TfrmXL2 none;
    EXPECT_EQ(none.cmbXl2DeviceNames->count(), 0);
    EXPECT_FALSE(none.cmbXl2DeviceNames->isEnabled());
    EXPECT_FALSE(none.btnXl2Open->isEnabled());
    EXPECT_TRUE(none.memInit->toPlainText().isEmpty());
}

TEST_F(XL2Dialog, WholeDialogueThenPolls) {
    EXPECT_EQ(TfrmXL2().Timer1->interval(), 300);

    dlg->btnXl2OpenClick();
    ASSERT_TRUE(dlg->XComPort.Active());
    EXPECT_EQ(dlg->btnXl2Open->text(), q("Trennen"));
    EXPECT_FALSE(dlg->cmbXl2DeviceNames->isEnabled());
    termios line{}; // the terminal's settings, as the meter's side sees them
    ASSERT_EQ(::tcgetattr(meter.MasterFd(), &line), 0);
    EXPECT_EQ(::cfgetospeed(&line), speed_t(B9600));
    EXPECT_EQ(line.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));
    EXPECT_EQ(initLines(), QStringList{q("Initialisierung gestartet: 14:05:09")});
    EXPECT_EQ(dlg->Xl2InitSteps(), isInit);
    EXPECT_EQ(dlg->Mess(), q("ID"));
    EXPECT_TRUE(dlg->Timer1->isActive());

    exchange(XL2Batches::Identifikation());
    EXPECT_EQ(initLines().mid(1),
              (QStringList{q("   Initialisierungsergebnis: XL2 Test, 0001, 1.00"),
                           q("Kalibrierungsdaten abfragen")}));
    EXPECT_EQ(dlg->Xl2InitSteps(), isKaliDaten);
    EXPECT_EQ(dlg->Mess(), q("KALI"));

    exchange(XL2Batches::Kalibrierung());
    EXPECT_EQ(initLines().mid(3),
              (QStringList{q("   Kalibrierungsergebnis: 12.03.2024 14:05:09   42,9 mV/Pa"),
                           q("Korrekturwerte abfragen")}));
    EXPECT_DOUBLE_EQ(dlg->KaliAlt(), 42.9);
    EXPECT_FALSE(dlg->JemalsKalibriert());
    EXPECT_EQ(dlg->Mess(), q("KORI"));

    exchange(XL2Batches::Korrektur());
    EXPECT_EQ(
        initLines().mid(5),
        (QStringList{q("   Korrekturwerte: 12.03.2024 14:05:09     k1: -0,30 dB     k2: 0,20 dB"),
                     q("Messung starten")}));
    EXPECT_EQ(dlg->Xl2InitSteps(), isStart);
    EXPECT_EQ(dlg->Mess(), q("MOM"));
    // The tick that read the correction values writes the start batch and the first poll.
    EXPECT_EQ(meter.Received(23 + 366), XL2Batches::Start() + XL2Batches::Abfrage());

    poll();
    EXPECT_EQ(dlg->Zelle(1, 0), q("62,4 "));
    EXPECT_EQ(dlg->Zelle(1, 6), q("-0,3 "));
    EXPECT_EQ(dlg->Zelle(2, 0), q("70,4 "));
    EXPECT_EQ(dlg->Zelle(2, 5), q("70,1 "));
    EXPECT_EQ(dlg->Zelle(1, 7), q("20:34"));
    EXPECT_EQ(dlg->Zelle(2, 7), QString());
    EXPECT_FLOAT_EQ(dlg->Momentanwerte(1).Fast, 62.1f);
    EXPECT_FLOAT_EQ(dlg->Momentanwerte(2).Fast, 70.6f);
    EXPECT_FLOAT_EQ(dlg->Momentanwerte(1).Oktaven[8], 48.7f);
    EXPECT_EQ(dlg->DeziSek(), 12345);

    // Further polls follow the meter; the reply log takes one entry per tick when asked.
    dlg->cbXl2Protokollieren->setChecked(true);
    meter.Levels["AF"] = "55.0";
    meter.Timer = "1300.000 sec, RUNNING";
    poll();
    EXPECT_EQ(dlg->Zelle(1, 0), q("55,0 "));
    EXPECT_EQ(dlg->Zelle(1, 7), q("21:40"));
    EXPECT_FLOAT_EQ(dlg->Momentanwerte(1).FastMax, 62.1f);
    const QString firstEntry = dlg->memProtokoll->toPlainText();
    EXPECT_TRUE(firstEntry.startsWith(q("HIGH\n-0.3 dB\n55.0 dB\n"))) << firstEntry.toStdString();
    EXPECT_TRUE(firstEntry.endsWith(q("1300.000 sec, RUNNING"))) << firstEntry.toStdString();

    // Nothing arrived: an empty entry, and nothing in the grid changes.
    dlg->Timer1Timer();
    EXPECT_EQ(dlg->memProtokoll->toPlainText(), firstEntry + q("\n"));
    EXPECT_EQ(dlg->Zelle(1, 0), q("55,0 "));
    EXPECT_EQ(meter.Received(366), XL2Batches::Abfrage());

    // Hiding the dialog changes nothing: the poll goes on.
    dlg->show();
    dlg->btnClose->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), 1);
    EXPECT_TRUE(dlg->XComPort.Active());
    EXPECT_TRUE(dlg->Timer1->isActive());
    meter.Levels["AF"] = "57.5";
    poll();
    EXPECT_EQ(dlg->Zelle(1, 0), q("57,5 "));
    EXPECT_EQ(initLines().size(), 7);
}

TEST_F(XL2Dialog, ReplyLogTakesOneLinePerTickFromAnEmptyLog) {
    dlg->cbXl2Protokollieren->setChecked(true);
    dlg->btnXl2OpenClick();
    const QPlainTextEdit* log = dlg->memProtokoll;
    ASSERT_TRUE(log->toPlainText().isEmpty());
    // A silent meter, through the start-up and on into the poll: every tick an empty line.
    for (int tick = 1; tick <= 33; ++tick) {
        meter.Received(0, 0);
        dlg->Timer1Timer();
        ASSERT_EQ(log->document()->blockCount(), tick);
        ASSERT_EQ(log->toPlainText(), QString(tick - 1, u'\n'));
    }
    EXPECT_EQ(dlg->Xl2InitSteps(), isStart);
    // A reply then follows on a line of its own, and so does the next silence.
    meter.Received(0, 0);
    meter.Send("HIGH\r\n");
    dlg->Timer1Timer();
    meter.Received(0, 0);
    dlg->Timer1Timer();
    EXPECT_EQ(log->toPlainText(), QString(33, u'\n') + q("HIGH\n"));
}

TEST_F(XL2Dialog, BytesWaitingAtTheOpenAreNotTheIdentification) {
    const QString identified = q("   Initialisierungsergebnis: XL2 Test, 0001, 1.00");
    // The answer to a poll waits on the line before the first open.
    meter.Send(meter.Answer(XL2Batches::Abfrage()));
    dlg->btnXl2OpenClick();
    exchange(XL2Batches::Identifikation());
    EXPECT_EQ(initLines().at(1), identified);

    // "Trennen" while the answer to the last poll is on its way, then "Verbinden".
    exchange(XL2Batches::Kalibrierung());
    exchange(XL2Batches::Korrektur());
    ASSERT_EQ(meter.Received(23 + 366), XL2Batches::Start() + XL2Batches::Abfrage());
    meter.Send(meter.Answer(XL2Batches::Abfrage()));
    dlg->btnXl2OpenClick();
    dlg->btnXl2OpenClick();
    ASSERT_TRUE(dlg->XComPort.Active());
    exchange(XL2Batches::Identifikation());
    EXPECT_EQ(lastInitLine(), q("Kalibrierungsdaten abfragen"));
    EXPECT_EQ(initLines().at(initLines().size() - 2), identified);
}

TEST_F(XL2Dialog, ValueGridShowsEveryFilledRowUncut) {
    struct Case {
        const char* name;
        int pixelSize; // 0: the platform's font
        const char* style;
    };
    const Case cases[] = {
        {"platform font", 0, nullptr},
        {"larger font", 16, nullptr},
        {"dark style", 0, "Amakrits.Style"},
    };
    const char* captions[] = {"LF", "LS", "Lpeak", "LpeakH", "Leq Block", "Leq dt", "k1 / k2"};
    for (const Case& c : cases) {
        // As in the program: the dialog is made at the start, a style and a font come later.
        TfrmXL2 d;
        if (c.style)
            qApp->setStyleSheet(QString::fromUtf8(
                testsupport::readFile(q(SONVIK_FIXTURES "/../../resources/") + q(c.style))));
        if (c.pixelSize) {
            QFont f = d.font();
            f.setPixelSize(c.pixelSize);
            d.setFont(f);
        }
        d.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(d.size(), QSize(764, 480)) << c.name;
        const QTableWidget* g = d.sgWerte;
        EXPECT_FALSE(g->verticalScrollBar()->isVisible()) << c.name;
        EXPECT_FALSE(g->horizontalScrollBar()->isVisible()) << c.name;
        EXPECT_EQ(g->rowCount(), 100) << c.name;
        const QRect viewport = g->viewport()->rect();
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 3; ++col) {
                const QRect cell = g->visualRect(g->model()->index(row, col));
                EXPECT_TRUE(viewport.contains(cell)) << c.name << ": row " << row << " col " << col;
            }
        // A cell's text keeps the style's margin on either side.
        const QFontMetrics fm(g->font());
        const int margin = g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1;
        for (int row = 0; row < 7; ++row) {
            const QRect cell = g->visualRect(g->model()->index(row, 0));
            EXPECT_LE(fm.horizontalAdvance(q(captions[row])) + 2 * margin, cell.width())
                << c.name << ": " << captions[row];
            EXPECT_LE(fm.height(), cell.height()) << c.name << ": " << captions[row];
        }
        // The grid keeps its place beside the step log, inside its tab.
        EXPECT_EQ(g->pos(), QPoint(16, 72)) << c.name;
        EXPECT_LT(g->geometry().right(), d.memInit->geometry().left()) << c.name;
        EXPECT_TRUE(d.tabXL2->rect().contains(g->geometry())) << c.name;
        qApp->setStyleSheet(QString());
    }
}

TEST_F(XL2Dialog, ReplySplitOverTwoTicks) {
    runToPolling();
    const QByteArray reply = meter.Answer(XL2Batches::Abfrage());
    // Cut inside the A-weighted Fast line ("62.4 dB") and inside the CR LF of the C Fast line.
    const qsizetype cut1 = reply.indexOf("62.4") + 3;
    const qsizetype cut2 = reply.indexOf("70.4 dB\r") + 8;
    meter.Send(reply.left(cut1));
    dlg->Timer1Timer();
    EXPECT_EQ(dlg->Zelle(1, 6), q("-0,3 "));
    EXPECT_EQ(dlg->Zelle(1, 0), QString()); // the cut line waits for its rest
    meter.Received(366);
    meter.Send(reply.mid(cut1, cut2 - cut1));
    dlg->Timer1Timer();
    meter.Received(366);
    meter.Send(reply.mid(cut2));
    dlg->Timer1Timer();
    EXPECT_EQ(dlg->Zelle(1, 0), q("62,4 "));
    EXPECT_EQ(dlg->Zelle(1, 1), q("60,1 "));
    EXPECT_EQ(dlg->Zelle(2, 0), q("70,4 "));
    EXPECT_EQ(dlg->Zelle(2, 1), q("69,9 "));
    EXPECT_EQ(dlg->Zelle(1, 7), q("20:34"));
    EXPECT_FLOAT_EQ(dlg->Momentanwerte(1).Fast, 62.1f);
    EXPECT_FLOAT_EQ(dlg->Momentanwerte(2).Slow, 70.1f);
}

TEST_F(XL2Dialog, MissingHighShiftsUntilTheNextReply) {
    runToPolling();
    poll();
    meter.Levels["AF"] = "50.0";
    meter.Send(meter.Answer(XL2Batches::Abfrage()).remove(0, 6)); // without "HIGH\r\n"
    dlg->Timer1Timer();
    meter.Received(366);
    // The counter stood at the timer line: the whole reply was read as timer lines.
    EXPECT_EQ(dlg->Zelle(1, 0), q("62,4 "));
    EXPECT_EQ(dlg->Zelle(1, 7), q("20:34"));
    poll();
    EXPECT_EQ(dlg->Zelle(1, 0), q("50,0 "));
}

TEST_F(XL2Dialog, EmptyRepliesStillReachThePoll) {
    dlg->btnXl2OpenClick();
    for (const QByteArray& batch :
         {XL2Batches::Identifikation(), XL2Batches::Kalibrierung(), XL2Batches::Korrektur()}) {
        EXPECT_EQ(meter.Received(static_cast<int>(batch.size())), batch);
        dlg->Timer1Timer();
    }
    EXPECT_EQ(dlg->Xl2InitSteps(), isStart);
    EXPECT_EQ(
        initLines(),
        (QStringList{q("Initialisierung gestartet: 14:05:09"), q("   Initialisierungsergebnis: "),
                     q("Kalibrierungsdaten abfragen"),
                     q("   Kalibrierungsergebnis: 12.03.2024 14:05:09    mV/Pa"),
                     q("Korrekturwerte abfragen"),
                     q("   Korrekturwerte: 12.03.2024 14:05:09     k1: 0,00 dB     k2: 0,00 dB"),
                     q("Messung starten")}));
    EXPECT_EQ(dlg->KaliAlt(), 0.0);
    EXPECT_EQ(meter.Received(23 + 366), XL2Batches::Start() + XL2Batches::Abfrage());
    dlg->Timer1Timer();
    EXPECT_EQ(dlg->Zelle(1, 0), QString());
    EXPECT_EQ(meter.Received(366), XL2Batches::Abfrage());
}

TEST_F(XL2Dialog, GarbledRepliesAreReadWithoutHarm) {
    QRandomGenerator rng(7);
    auto garbage = [&rng](int n) {
        QByteArray b(n, '\0');
        for (char& c : b)
            c = static_cast<char>(rng.bounded(256));
        // Now and then a line end and a "HIGH" to reach every reader.
        for (int i = 0; i + 6 < n; i += 40)
            b.replace(i, 6, rng.bounded(2) ? "\r\nHIGH" : "\n1.5 e");
        return b;
    };
    dlg->cbXl2Protokollieren->setChecked(true);
    dlg->btnXl2OpenClick();
    for (int i = 0; i < 3; ++i) {
        meter.Received();
        meter.Send(garbage(300));
        dlg->Timer1Timer();
    }
    ASSERT_EQ(dlg->Xl2InitSteps(), isStart);
    for (int i = 0; i < 20; ++i) {
        meter.Received();
        meter.Send(garbage(1000));
        dlg->Timer1Timer();
    }
    for (int r = 1; r <= 2; ++r) {
        const TMomentanwerte& w = dlg->Momentanwerte(r);
        for (float v : {w.Fast, w.Slow, w.Peak, w.PeakHold, w.Leq_block, w.Leq_dt, w.k})
            EXPECT_TRUE(std::isfinite(v));
    }
    EXPECT_TRUE(std::isfinite(dlg->KaliAlt()));
    EXPECT_TRUE(dlg->XComPort.Active());
    // The dialogue is still alive: a good reply reads right.
    meter.Received();
    poll();
    EXPECT_EQ(dlg->Zelle(1, 0), q("62,4 "));
}

TEST_F(XL2Dialog, PortVanishingWhilePolling) {
    runToPolling();
    poll();
    const int linesBefore = static_cast<int>(initLines().size());
    meter.Hangup();
    // The event loop runs between two ticks and meets the hang-up first.
    QElapsedTimer spin;
    spin.start();
    while (spin.elapsed() < 50)
        QCoreApplication::processEvents();
    dlg->Timer1Timer();
    EXPECT_FALSE(dlg->XComPort.Active());
    EXPECT_EQ(dlg->btnXl2Open->text(), q("Verbinden"));
    EXPECT_TRUE(dlg->cmbXl2DeviceNames->isEnabled());
    ASSERT_EQ(initLines().size(), linesBefore + 1);
    EXPECT_EQ(lastInitLine(), q("Error 6: Device disappeared from the system"));
    // The timer ticks on and does nothing while the port is closed.
    EXPECT_TRUE(dlg->Timer1->isActive());
    dlg->Timer1Timer();
    dlg->Timer1Timer();
    EXPECT_EQ(initLines().size(), linesBefore + 1);
    EXPECT_EQ(dlg->Zelle(1, 0), q("62,4 "));
}

TEST_F(XL2Dialog, ReopeningComparesWithThePreviousSensitivity) {
    runToPolling();
    poll();
    dlg->cbXl2Protokollieren->setChecked(true);

    // Closing: only the controls change; the timer ticks on without reading or writing.
    dlg->btnXl2OpenClick();
    EXPECT_FALSE(dlg->XComPort.Active());
    EXPECT_EQ(dlg->btnXl2Open->text(), q("Verbinden"));
    EXPECT_TRUE(dlg->cmbXl2DeviceNames->isEnabled());
    EXPECT_TRUE(dlg->Timer1->isActive());
    EXPECT_EQ(dlg->Xl2InitSteps(), isStart);
    const QString logBefore = dlg->memInit->toPlainText();
    dlg->Timer1Timer();
    EXPECT_TRUE(meter.Received(0, 0).isEmpty());
    EXPECT_EQ(dlg->memInit->toPlainText(), logBefore);
    EXPECT_TRUE(dlg->memProtokoll->toPlainText().isEmpty());
    EXPECT_EQ(dlg->Zelle(1, 0), q("62,4 "));

    struct Step {
        const char* sensitivity;
        const char* line;
        bool flag;
    };
    const Step steps[] = {
        {"45.0e-3 V/Pa",
         "   Kalibrierungsergebnis: 12.03.2024 14:05:09   45,0 mV/Pa"
         "   Kalibrierungsabweichung 0,42 dB",
         true},
        {"45.0e-3 V/Pa",
         "   Kalibrierungsergebnis: 12.03.2024 14:05:09   45,0 mV/Pa"
         "   Kalibrierungsabweichung 0,00 dB",
         true},
        {"", "   Kalibrierungsergebnis: 12.03.2024 14:05:09    mV/Pa", true},
        {"42.9e-3 V/Pa", "   Kalibrierungsergebnis: 12.03.2024 14:05:09   42,9 mV/Pa", true},
    };
    for (const Step& s : steps) {
        meter.Sensitivity = s.sensitivity;
        dlg->btnXl2OpenClick(); // open again: the whole dialogue from the identification
        ASSERT_TRUE(dlg->XComPort.Active());
        EXPECT_EQ(lastInitLine(), q("Initialisierung gestartet: 14:05:09"));
        exchange(XL2Batches::Identifikation());
        exchange(XL2Batches::Kalibrierung());
        EXPECT_EQ(initLines().at(initLines().size() - 2), q(s.line));
        EXPECT_EQ(dlg->JemalsKalibriert(), s.flag);
        exchange(XL2Batches::Korrektur());
        EXPECT_EQ(meter.Received(23 + 366), XL2Batches::Start() + XL2Batches::Abfrage());
        poll();
        dlg->btnXl2OpenClick(); // close
        ASSERT_FALSE(dlg->XComPort.Active());
    }
}

TEST_F(XL2Dialog, BeforeTheStartEveryBatchGetsOneTick) {
    dlg->btnXl2OpenClick();
    EXPECT_EQ(meter.Received(88), XL2Batches::Identifikation());
    // Closed before the reply was read: the tick stops the timer and reads nothing.
    dlg->btnXl2OpenClick();
    ASSERT_TRUE(dlg->Timer1->isActive());
    dlg->Timer1Timer();
    EXPECT_FALSE(dlg->Timer1->isActive());
    EXPECT_EQ(dlg->Xl2InitSteps(), isInit);
    EXPECT_EQ(dlg->Mess(), q("ID"));
    EXPECT_EQ(initLines().size(), 1);
    EXPECT_TRUE(meter.Received(0, 50).isEmpty());
}

TEST_F(XL2Dialog, TickDueWhileReopeningRunsBeforeTheIdentification) {
    runToPolling();
    dlg->cbXl2Protokollieren->setChecked(true);
    poll();
    dlg->btnXl2OpenClick(); // closed while polling: the timer ticks on
    ASSERT_TRUE(dlg->Timer1->isActive());
    const int entries = dlg->memProtokoll->document()->blockCount();
    // The tick falls due at once, so it runs while the step log shows the new start: it sees
    // the step isInit, stops the timer, reads (nothing) with the tag of the polling and writes
    // no batch; then the identification batch goes out and restarts the timer.
    dlg->Timer1->setInterval(0);
    dlg->btnXl2OpenClick();
    dlg->Timer1->setInterval(3600 * 1000);
    EXPECT_EQ(dlg->memProtokoll->document()->blockCount(), entries + 1);
    EXPECT_EQ(dlg->Xl2InitSteps(), isInit);
    EXPECT_EQ(dlg->Mess(), q("ID"));
    EXPECT_TRUE(dlg->Timer1->isActive());
    EXPECT_EQ(lastInitLine(), q("Initialisierung gestartet: 14:05:09"));
    exchange(XL2Batches::Identifikation());
    exchange(XL2Batches::Kalibrierung());
    exchange(XL2Batches::Korrektur());
    EXPECT_EQ(meter.Received(23 + 366), XL2Batches::Start() + XL2Batches::Abfrage());
    meter.Levels["AF"] = "50.0";
    poll();
    EXPECT_EQ(dlg->Zelle(1, 0), q("50,0 "));
}

TEST_F(XL2Dialog, DeviceThatCannotBeOpenedGivesOneErrorLine) {
    struct Case {
        const char* name;
        std::function<void(TXComPort& holder)> spoil;
        const char* prefix;
    };
    const Case cases[] = {
        {"missing", [this](TXComPort&) { QFile::remove(device); }, "Error 1: "},
        {"busy",
         [this](TXComPort& holder) {
             holder.SetDeviceName(device);
             holder.SetActive(true);
         },
         "Error 2: "},
        {"not a terminal",
         [this](TXComPort&) {
             QFile::remove(device);
             QFile f(device);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         "Error 7: "},
    };
    for (const Case& c : cases) {
        QFile::remove(device);
        ASSERT_TRUE(QFile::link(meter.SlavePath(), device));
        TfrmXL2 d;
        d.Timer1->setInterval(3600 * 1000);
        ASSERT_EQ(d.cmbXl2DeviceNames->currentText(), device);
        TXComPort holder;
        c.spoil(holder);
        d.btnXl2OpenClick();
        const QStringList lines = d.memInit->toPlainText().split(u'\n');
        ASSERT_EQ(lines.size(), 1) << c.name;
        EXPECT_TRUE(lines[0].startsWith(q(c.prefix))) << c.name << ": " << lines[0].toStdString();
        EXPECT_GT(lines[0].size(), qsizetype(strlen(c.prefix))) << c.name;
        EXPECT_FALSE(d.XComPort.Active()) << c.name;
        EXPECT_EQ(d.btnXl2Open->text(), q("Verbinden")) << c.name;
        EXPECT_TRUE(d.cmbXl2DeviceNames->isEnabled()) << c.name;
        EXPECT_FALSE(d.Timer1->isActive()) << c.name;
        EXPECT_EQ(d.Xl2InitSteps(), isNone) << c.name;
    }
}

TEST_F(XL2Dialog, FloodingKeepsTicksShortAndLogsBounded) {
    runToPolling();
    dlg->cbXl2Protokollieren->setChecked(true);
    // The meter floods the line with megabytes of lines and junk while the dialog polls.
    constexpr qsizetype kTotal = 4 * 1024 * 1024;
    std::atomic<bool> done{false};
    std::thread writer([fd = meter.MasterFd(), &done] {
        // Half of it short lines, half of it one endless line.
        QByteArray chunk;
        for (int i = 0; chunk.size() < 64 * 1024; ++i)
            chunk += (i % 7 == 0) ? QByteArray("HIGH\r\n") : QByteArray("62.4 dB junk\x01\xff ");
        chunk += QByteArray(chunk.size(), 'x');
        qsizetype sent = 0;
        while (sent < kTotal) {
            const qsizetype at = sent % chunk.size();
            const ssize_t n =
                ::write(fd, chunk.constData() + at, static_cast<size_t>(chunk.size() - at));
            if (n > 0) {
                sent += n;
            } else {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 50);
            }
        }
        done = true;
    });
    QElapsedTimer total;
    total.start();
    qint64 longest = 0;
    int ticks = 0;
    while ((!done || ticks < 5) && total.elapsed() < 60000) {
        QElapsedTimer t;
        t.start();
        dlg->Timer1Timer();
        longest = std::max(longest, t.elapsed());
        ++ticks;
        meter.Received(0, 0); // the meter reads (and ignores) the polls
    }
    writer.join();
    EXPECT_TRUE(done);
    EXPECT_LT(longest, 1000) << "one tick took " << longest << " ms";
    for (QPlainTextEdit* memo : {dlg->memProtokoll, dlg->memInit}) {
        EXPECT_LE(memo->document()->characterCount(), TfrmXL2::kMemoMaxZeichen + 1);
        EXPECT_LE(memo->document()->blockCount(), TfrmXL2::kMemoMaxZeilen);
    }
    EXPECT_GT(dlg->memProtokoll->document()->characterCount(), TfrmXL2::kMemoMaxZeichen / 2);
    EXPECT_TRUE(dlg->XComPort.Active());
    // Once the rest of the flood is read, the meter is read right again.
    for (int i = 0; i < 20; ++i) {
        dlg->Timer1Timer();
        meter.Received(0, 0);
    }
    poll();
    poll();
    EXPECT_EQ(dlg->Zelle(1, 0), q("62,4 "));
    EXPECT_EQ(dlg->Zelle(1, 7), q("20:34"));
}

TEST_F(XL2Dialog, MeterThatStopsReadingGivesErrorsNotGrowth) {
    runToPolling();
    const int before = static_cast<int>(initLines().size());
    // Nobody reads the polls: the output backs up until the port refuses more.
    int ticks = 0;
    while (initLines().size() == before && ticks < 5000) {
        dlg->Timer1Timer();
        ++ticks;
    }
    ASSERT_EQ(initLines().size(), before + 1) << ticks << " ticks";
    EXPECT_EQ(lastInitLine(), q("Error 4: The device takes no more data"));
    EXPECT_TRUE(dlg->XComPort.Active());
    EXPECT_TRUE(dlg->Timer1->isActive());
    // Once the meter reads again, the poll goes on without errors.
    meter.Received(1 << 30, 500);
    const int after = static_cast<int>(initLines().size());
    meter.Received(0, 0);
    dlg->Timer1Timer();
    meter.Received(0, 0);
    EXPECT_EQ(initLines().size(), after);
}

} // namespace
