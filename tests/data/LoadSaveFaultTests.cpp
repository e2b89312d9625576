// Damaged and foreign measurement files: the message the user sees, and a window left exactly
// as it was.
#include "LoadSaveTestSupport.h"

#include "Exception.h"
#include "MessdateiWriter.h"
#include "TestSupport.h"
#include "uLoadSave.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace messdatei;

namespace {

const QString kLesefehler = QStringLiteral("Stream-Lesefehler");
const QString kUngueltig = QStringLiteral("Ungültiger Eigenschaftswert");

QString Abschnitt(const QString& marker) {
    return QStringLiteral("Abschnitt ") + marker + QStringLiteral(" nicht gefunden");
}

// Opens bytes as a file into a fresh window stand-in; returns the error text ("" for none)
// and whether the window stayed as it was.
struct Ergebnis {
    QString fehler;
    bool unveraendert;
};
Ergebnis Oeffnen(const QByteArray& bytes) {
    QTemporaryDir dir;
    const QString pfad = Schreiben(dir.path(), QStringLiteral("m.dat"), bytes);
    TFensterAttrappe fenster;
    QString fehler;
    try {
        TDateiverwaltung::DateiOeffnen(pfad, fenster.Ziel());
    } catch (const Exception& e) {
        fehler = e.Message();
    }
    return {fehler, fenster.Unveraendert()};
}

TEST(LoadSaveFaults, MarkerMessagesWordForWord) {
    struct Fall {
        int wert;
        QString meldung;
    };
    const Fall faelle[] = {
        {kMarkerProtokoll, QStringLiteral("Abschnitt # Protokolldaten\r\n nicht gefunden")},
        {kMarkerInfo, QStringLiteral("Abschnitt # Infodaten\r\n nicht gefunden")},
        {kMarkerKalibrierung, QStringLiteral("Abschnitt # Kalibrierungsdaten\r\n nicht gefunden")},
        {kMarkerEreignisse, QStringLiteral("Abschnitt # Ereignisse\r\n nicht gefunden")},
        {kMarkerMesswerte, QStringLiteral("Abschnitt # Messwerte\r\n nicht gefunden")},
        {kMarkerEnde, QStringLiteral("Abschnitt \r\n# Ende\r\n nicht gefunden")},
    };
    for (const Fall& f : faelle) {
        QList<QByteArray> w = Werte(Beispiel());
        // Markers compare exactly: without the line end, in other letter case, with a blank.
        for (const QString& falsch :
             {TDateiverwaltung::MarkerProtokoll.trimmed(), QStringLiteral("# ende\r\n"),
              QStringLiteral(" ") + TDateiverwaltung::MarkerInfo}) {
            w[f.wert] = Text(falsch);
            const Ergebnis r = Oeffnen(Datei(w));
            EXPECT_EQ(r.fehler, f.meldung) << f.wert;
            EXPECT_TRUE(r.unveraendert) << f.wert;
        }
    }
}

TEST(LoadSaveFaults, MissingEventsMarkerLeavesTheWholeWindowAsItWas) {
    // Read value by value into the window, this file would leave its protocol, information and
    // calibration beside the events and day values of the event shown before.
    const QByteArray datei =
        testsupport::readFile(QStringLiteral(SONVIK_FIXTURES "/messdatei_ohne_ereignisse.dat"));
    ASSERT_FALSE(datei.isEmpty());
    const Ergebnis r = Oeffnen(datei);
    EXPECT_EQ(r.fehler, Abschnitt(TDateiverwaltung::MarkerEreignisse));
    EXPECT_TRUE(r.unveraendert);
}

TEST(LoadSaveFaults, EmptyFileAndVersionOnly) {
    Ergebnis r = Oeffnen(QByteArray());
    EXPECT_EQ(r.fehler, kLesefehler);
    EXPECT_TRUE(r.unveraendert);
    r = Oeffnen(Text(TDateiverwaltung::Version));
    EXPECT_EQ(r.fehler, kLesefehler);
    EXPECT_TRUE(r.unveraendert);
}

TEST(LoadSaveFaults, TruncatedAnywhere) {
    const QByteArray datei = Datei(Beispiel());
    const qsizetype block = datei.indexOf(TDateiverwaltung::MarkerMesswerte.toLatin1()) +
                            TDateiverwaltung::MarkerMesswerte.size();
    ASSERT_GT(block, 100);
    QList<qsizetype> schnitte;
    for (qsizetype n = 0; n <= block + 8; ++n) // every cut before the block, inside any text
        schnitte << n;
    for (qsizetype n = block; n < datei.size() - 20; n += 997) // inside the day block
        schnitte << n;
    for (qsizetype n = datei.size() - 20; n < datei.size(); ++n) // in and around "# Ende"
        schnitte << n;
    for (qsizetype n : schnitte) {
        EXPECT_EQ(LeseFehler(datei.left(n)), kLesefehler) << n;
    }
    // The window is untouched also when the file ends inside the day block.
    const Ergebnis r = Oeffnen(datei.left(block + 30000));
    EXPECT_EQ(r.fehler, kLesefehler);
    EXPECT_TRUE(r.unveraendert);
    EXPECT_EQ(LeseFehler(datei), QString());
}

TEST(LoadSaveFaults, LengthsBeyondTheFile) {
    struct Fall {
        QByteArray wert;
        QString meldung;
    };
    const Fall faelle[] = {
        {Roh(0x0C, 0xFFFFFFFF, "abc"), kLesefehler},
        {Roh(0x14, 0x7FFFFFFF), kLesefehler},
        {Roh(0x12, 0xFFFFFFFF, "ab"), kLesefehler}, // 8 GB of UTF-16 announced
    };
    for (const Fall& f : faelle) {
        QList<QByteArray> w = Werte(Beispiel());
        w[kBemerkungen] = f.wert;
        const Ergebnis r = Oeffnen(Datei(w));
        EXPECT_EQ(r.fehler, f.meldung);
        EXPECT_TRUE(r.unveraendert);
    }
}

TEST(LoadSaveFaults, OddUtf16ByteCountAtTheEnd) {
    // Three code units announced, five bytes left.
    const QByteArray datei = Text(TDateiverwaltung::Version) + Text(QStringLiteral("x")) +
                             Roh(0x12, 3, QByteArray("a\0b\0c", 5));
    EXPECT_EQ(LeseFehler(datei), kLesefehler);
    // A short text whose length byte promises more than is left.
    EXPECT_EQ(LeseFehler(Text(TDateiverwaltung::Version) + QByteArray("\x06\xff"
                                                                      "abc")),
              kLesefehler);
}

TEST(LoadSaveFaults, WrongTags) {
    struct Fall {
        const char* was;
        int wert;
        QByteArray ersatz;
    };
    const Fall faelle[] = {
        {"integer where the version is", kVersion, Ganzzahl(0x04, 1)},
        {"nothing known at all", kVersion, QByteArray("\x00\x01", 2)},
        {"date where a text is", kOrt, Datum(41997)},
        {"text where the date is", kDatum, Text(QStringLiteral("24.12.2014"))},
        {"extended float where the date is", kDatum, QByteArray("\x05", 1) + QByteArray(10, 0)},
        {"integer as the backup", kBackup, Ganzzahl(0x02, 5)},
        {"integer as the closing marker", kMarkerEnde, Ganzzahl(0x02, 5)},
        {"tag 0xFF", kEreignisse, QByteArray("\xff", 1)},
    };
    for (const Fall& f : faelle) {
        QList<QByteArray> w = Werte(Beispiel());
        w[f.wert] = f.ersatz;
        const Ergebnis r = Oeffnen(Datei(w));
        EXPECT_EQ(r.fehler, kUngueltig) << f.was;
        EXPECT_TRUE(r.unveraendert) << f.was;
    }
}

TEST(LoadSaveFaults, DatesNoCalendarCanShow) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const QByteArray& d :
         {Datum(nan), Datum(inf), Datum(-inf), Datum(1e300), Datum(2958466.0), Datum(-693594.0),
          Ganzzahl(0x13, std::numeric_limits<qint64>::max()),
          Ganzzahl(0x13, std::numeric_limits<qint64>::min())}) {
        QList<QByteArray> w = Werte(Beispiel());
        w[kDatum] = d;
        EXPECT_EQ(LeseFehler(Datei(w)), kUngueltig) << d.toHex().toStdString();
    }
    // The calendar's first and last day are fine.
    for (double tag : {-693593.0, 2958465.5}) {
        QList<QByteArray> w = Werte(Beispiel());
        w[kDatum] = Datum(tag);
        EXPECT_EQ(LeseFehler(Datei(w)), QString()) << tag;
    }
}

TEST(LoadSaveFaults, FileThatCannotBeOpened) {
    QTemporaryDir dir;
    TFensterAttrappe fenster;
    const QString fehlt = QDir(dir.path()).filePath(QStringLiteral("fehlt.dat"));
    try {
        TDateiverwaltung::DateiOeffnen(fehlt, fenster.Ziel());
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Datei ") + fehlt +
                                           QStringLiteral(" kann nicht geöffnet werden. ")))
            << e.Message().toStdString();
        // The system's reason follows.
        EXPECT_GT(e.Message().size(),
                  (QStringLiteral("Datei  kann nicht geöffnet werden. ") + fehlt).size());
    }
    // A relative name is shown as a full path.
    const QString vorher = QDir::currentPath();
    QDir::setCurrent(dir.path());
    try {
        TDateiverwaltung::DateiOeffnen(QStringLiteral("relativ.dat"), fenster.Ziel());
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Datei ") + QFileInfo(QStringLiteral("relativ.dat")).absoluteFilePath() +
            QStringLiteral(" kann nicht geöffnet werden. ")))
            << e.Message().toStdString();
    }
    QDir::setCurrent(vorher);
    // A folder is no file.
    EXPECT_THROW(TDateiverwaltung::DateiOeffnen(dir.path(), fenster.Ziel()), Exception);
    EXPECT_TRUE(fenster.Unveraendert());
}

TEST(LoadSaveFaults, KeptFixtures) {
    // Files that once went wrong, with the message each must give.
    struct Fall {
        const char* datei;
        QString meldung;
    };
    const Fall faelle[] = {
        {"messdatei_ohne_ereignisse.dat", Abschnitt(TDateiverwaltung::MarkerEreignisse)},
        {"messdatei_ende_im_tagesblock.dat", kLesefehler},
        {"messdatei_laenge_4gb.dat", kLesefehler},
        {"messdatei_datum_nan.dat", kUngueltig},
    };
    for (const Fall& f : faelle) {
        const QByteArray bytes =
            testsupport::readFile(QStringLiteral(SONVIK_FIXTURES "/") + QLatin1String(f.datei));
        ASSERT_FALSE(bytes.isEmpty()) << f.datei;
        const Ergebnis r = Oeffnen(bytes);
        EXPECT_EQ(r.fehler, f.meldung) << f.datei;
        EXPECT_TRUE(r.unveraendert) << f.datei;
    }
}

// Random damage to a good file: every outcome is a read file or one of the reader's messages,
// never a crash, a hang or another kind of error. Seeded, so a failure repeats.
TEST(LoadSaveFaults, RandomDamage) {
    const QList<QByteArray> teile = Werte(Beispiel());
    const QByteArray gut = Datei(teile);
    // Most damage goes where the structure is: the values before the day block and the end.
    const qsizetype kopf = gut.size() - teile[kMarkerEnde].size() - teile[kTagRecord].size();
    QRandomGenerator rng(20141224);
    int gelesen = 0;
    for (int runde = 0; runde < 3000; ++runde) {
        QByteArray d = gut;
        const int eingriffe = 1 + rng.bounded(4);
        for (int k = 0; k < eingriffe; ++k) {
            const qsizetype grenze = rng.bounded(10) < 8 ? qMin(kopf, d.size()) : d.size();
            const qsizetype pos = rng.bounded(grenze);
            switch (rng.bounded(5)) {
            case 0:
                d[pos] = static_cast<char>(rng.bounded(256));
                break;
            case 1:
                d[pos] = static_cast<char>(d[pos] ^ (1 << rng.bounded(8)));
                break;
            case 2:
                d.remove(pos, 1 + rng.bounded(8));
                break;
            case 3:
                d.insert(pos, QByteArray(1 + rng.bounded(8), static_cast<char>(rng.bounded(256))));
                break;
            case 4:
                d.truncate(pos);
                break;
            }
            if (d.isEmpty())
                break;
        }
        try {
            if (TDateiverwaltung::Lesen(d))
                ++gelesen;
        } catch (const Exception& e) {
            const QString m = e.Message();
            EXPECT_TRUE(m == kLesefehler || m == kUngueltig ||
                        (m.startsWith(QStringLiteral("Abschnitt ")) &&
                         m.endsWith(QStringLiteral(" nicht gefunden"))))
                << runde << ": " << m.toStdString();
        }
    }
    EXPECT_GT(gelesen, 0); // some damage only touches texts
}

} // namespace
