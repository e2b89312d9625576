// Reading measurement files: the values, the tags a writer may choose, where each value goes.
#include "LoadSaveTestSupport.h"

#include "ErrorReporting.h"
#include "Exception.h"
#include "MessdateiWriter.h"
#include "TestSupport.h"
#include "uLoadSave.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

using namespace messdatei;

namespace {

// Compares every byte of the record, so one differing byte anywhere in a slot, minute or index
// text makes the records unequal.
bool GleicherTag(const TMwTagRecord& a, const TMwTagRecord& b) {
    return std::memcmp(&a, &b, sizeof(TMwTagRecord)) == 0;
}

// Each case is traced through Text: "Sonvik 2009 Dateiversion 1.0" is 28 ASCII bytes, so tag 0x06
// with length byte 0x1c; the empty string fails 0 > 0, so it becomes 0x12 with length 0; "Bühne"
// is 5 characters in 6 UTF-8 bytes with a high byte, so 0x14 with length 6; 300 'a' exceed 255
// bytes, so 0x0C with 0x012C.
TEST(MessdateiWriter, TagChoiceRule) {
    struct Fall {
        QString text;
        QByteArray bytes;
    };
    const Fall faelle[] = {
        {QStringLiteral("Sonvik 2009 Dateiversion 1.0"),
         QByteArray("\x06\x1c") + "Sonvik 2009 Dateiversion 1.0"},
        {QString(), QByteArray("\x12\x00\x00\x00\x00", 5)},
        {QStringLiteral("# Ende"), QByteArray("\x06\x06# Ende")},
        {QStringLiteral("Bühne"), QByteArray("\x14\x06\x00\x00\x00"
                                             "B\xc3\xbchne",
                                             11)},
        {QString(300, QLatin1Char('a')),
         QByteArray("\x0c\x2c\x01\x00\x00", 5) + QByteArray(300, 'a')},
        // Three-byte characters: UTF-16 is shorter, so the text goes as UTF-16.
        {QStringLiteral("日本"), QByteArray("\x12\x02\x00\x00\x00\xe5\x65\x2c\x67", 9)},
        // One letter: two bytes either way, UTF-8 is not strictly shorter.
        {QStringLiteral("ü"), QByteArray("\x12\x01\x00\x00\x00\xfc\x00", 7)},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(Text(f.text).toHex(' '), f.bytes.toHex(' ')) << f.text.toStdString();
}

// Each field of a written sample must come back equal, including the raw day record and the date,
// whose text form is checked separately.
TEST(LoadSave, ReadsEveryValueOfAFile) {
    const TMessdateiInhalt e = Beispiel();
    const auto gelesen = TDateiverwaltung::Lesen(Datei(e));
    ASSERT_TRUE(gelesen.has_value());
    const TMessdateiInhalt& g = *gelesen;
    EXPECT_EQ(g.Veranstaltung, e.Veranstaltung);
    EXPECT_EQ(g.Datum, e.Datum);
    EXPECT_EQ(g.DatumText(), QStringLiteral("24.12.2014"));
    EXPECT_EQ(g.Ort, e.Ort);
    EXPECT_EQ(g.Veranstalter, e.Veranstalter);
    EXPECT_EQ(g.Veranstaltungsablauf, e.Veranstaltungsablauf);
    EXPECT_EQ(g.Beschallungsanlage, e.Beschallungsanlage);
    EXPECT_EQ(g.Bedienpersonal, e.Bedienpersonal);
    EXPECT_EQ(g.Immissionsort, e.Immissionsort);
    EXPECT_EQ(g.Lizenznehmer, e.Lizenznehmer);
    EXPECT_EQ(g.Messtechniker, e.Messtechniker);
    EXPECT_EQ(g.Messgeraete, e.Messgeraete);
    EXPECT_EQ(g.Bemerkungen, e.Bemerkungen);
    EXPECT_EQ(g.Infodaten, e.Infodaten);
    EXPECT_EQ(g.Kalibrierungsdaten, e.Kalibrierungsdaten);
    EXPECT_EQ(g.Ereignisse, e.Ereignisse);
    EXPECT_TRUE(GleicherTag(g.Werte, e.Werte));
}

// Slot 25 gets the time 41997 + 18.5/24, which BackupText prints as 24.12.2014 18:30:00, followed
// by the seconds and then, for each channel, its letter and five values.
TEST(LoadSave, BackupTextHasTheDocumentedForm) {
    // The reader skips it; the writer of the tests must still produce it as stations do.
    TMwTag tag;
    TMwHalbeStunde& hs = tag.Werte.Slot(25);
    hs.Zeit = 41997 + 18.5 / 24;
    hs.SekundenGemessen = 1800;
    hs.Kanal[0] = 'A';
    hs.Kanal[1] = 'C';
    const quint16 w[2][5] = {{7130, 8012, 9544, 7020, 6990}, {8120, 9003, 10120, 8010, 7980}};
    for (int k = 0; k < 2; ++k) {
        hs.Leq[k] = w[k][0];
        hs.Lmax[k] = w[k][1];
        hs.Lpeak[k] = w[k][2];
        hs.Leq30[k] = w[k][3];
        hs.Leq120[k] = w[k][4];
    }
    EXPECT_EQ(BackupText(tag.Werte),
              QStringLiteral("24.12.2014  18:30:00;sek:1800;A;7130;8012;9544;7020;6990;C;8120;"
                             "9003;10120;8010;7980\n"));
    // An empty result means no slot of a default TMwTag passes the Zeit > 1.0 test in BackupText.
    EXPECT_EQ(BackupText(TMwTag().Werte), QString());
}

// The same version marker, info marker and texts are written with each of the four text tags, and
// every tag must give identical strings.
TEST(LoadSave, EveryTextTagReadsTheSame) {
    const QString text = QStringLiteral("Großes Fest – Bühne");
    for (quint8 tag : {quint8(0x06), quint8(0x0C), quint8(0x14), quint8(0x12)}) {
        QList<QByteArray> w = Werte(Beispiel());
        w[kVeranstaltung] = TextMitTag(tag, text);
        w[kMarkerInfo] = TextMitTag(tag, TDateiverwaltung::MarkerInfo);
        w[kEreignisse] = TextMitTag(tag, QStringLiteral("a\r\nb"));
        const auto g = TDateiverwaltung::Lesen(Datei(w));
        ASSERT_TRUE(g.has_value()) << int(tag);
        EXPECT_EQ(g->Veranstaltung, text) << int(tag);
        EXPECT_EQ(g->Ereignisse, QStringLiteral("a\r\nb")) << int(tag);
    }
}

// Whole days and date-times share one day count: 0 is 30.12.1899, -1 is 29.12.1899 and 2 is
// 01.01.1900, and 41997.75 shows the fraction of a day is dropped from the text.
TEST(LoadSave, DateAsDateTimeOrWholeDays) {
    struct Fall {
        QByteArray wert;
        QString text;
    };
    const Fall faelle[] = {
        {Datum(41997.75), QStringLiteral("24.12.2014")},
        {Ganzzahl(0x04, 41997), QStringLiteral("24.12.2014")},
        {Ganzzahl(0x13, 41997), QStringLiteral("24.12.2014")},
        {Ganzzahl(0x03, 2), QStringLiteral("01.01.1900")},
        {Ganzzahl(0x02, -1), QStringLiteral("29.12.1899")},
        {Ganzzahl(0x02, 0), QStringLiteral("30.12.1899")},
    };
    for (const Fall& f : faelle) {
        QList<QByteArray> w = Werte(Beispiel());
        w[kDatum] = f.wert;
        const auto g = TDateiverwaltung::Lesen(Datei(w));
        ASSERT_TRUE(g.has_value()) << f.wert.toHex().toStdString();
        EXPECT_EQ(g->DatumText(), f.text) << f.wert.toHex().toStdString();
    }
}

// A changed version, one in other letter case or an empty one must make DateiOeffnen return false,
// touch no target and record no error.
TEST(LoadSave, ForeignVersionChangesNothingAndSaysNothing) {
    QTemporaryDir dir;
    for (const QString& version : {QStringLiteral("Sonvik 2009 Dateiversion 1.1"),
                                   QStringLiteral("sonvik 2009 dateiversion 1.0"), QString()}) {
        QList<QByteArray> w = Werte(Beispiel());
        w[kVersion] = Text(version);
        const QString pfad = Schreiben(dir.path(), QStringLiteral("v.dat"), Datei(w));
        TFensterAttrappe fenster;
        ErrorReporting::ClearRecorded();
        EXPECT_FALSE(TDateiverwaltung::DateiOeffnen(pfad, fenster.Ziel()));
        EXPECT_TRUE(fenster.Unveraendert());
        EXPECT_TRUE(ErrorReporting::Recorded().isEmpty());
    }
}

// The backup marker is misspelt and the backup text is arbitrary, yet the file still reads, so
// neither is checked.
TEST(LoadSave, BackupMarkerIsNotCompared) {
    QList<QByteArray> w = Werte(Beispiel());
    w[kMarkerBackup] = Text(QStringLiteral("# Bakup Halbstundenwerte\r\n"));
    w[kBackup] = Text(QStringLiteral("irgendetwas"));
    EXPECT_TRUE(TDateiverwaltung::Lesen(Datei(w)).has_value());
}

TEST(LoadSave, DayRecordIsTakenByteForByte) {
    TMessdateiInhalt e = Beispiel();
    // Nothing of the block is checked: start text, boundary, index texts, any bytes at all.
    auto* roh = reinterpret_cast<unsigned char*>(&e.Werte);
    // The pattern (i * 131 + 7) & 0xFF gives 7, 138, 13, ... so almost every byte differs from its
    // neighbour and from the sample.
    for (std::size_t i = 0; i < sizeof(TMwTagRecord); ++i)
        roh[i] = static_cast<unsigned char>((i * 131u + 7u) & 0xFF);
    const auto g = TDateiverwaltung::Lesen(Datei(e));
    ASSERT_TRUE(g.has_value());
    EXPECT_TRUE(GleicherTag(g->Werte, e.Werte));
}

TEST(LoadSave, AnythingAfterTheClosingMarkerIsIgnored) {
    // The trailing bytes form a short text of length 3 followed by two 0xFF bytes, so the reader
    // must stop at the closing marker.
    const QByteArray datei = Datei(Beispiel()) + QByteArray("\x06\x03xyz\xff\xff", 7);
    EXPECT_TRUE(TDateiverwaltung::Lesen(datei).has_value());
}

TEST(LoadSave, InvalidUtf8IsReadWithReplacementCharacters) {
    QList<QByteArray> w = Werte(Beispiel());
    // Tag 0x14 announces four bytes: 0xFF is never valid UTF-8 and 0xC3 starts a sequence that 'z'
    // does not continue.
    w[kOrt] = Roh(0x14, 4, QByteArray("a\xff\xc3z", 4));
    const auto g = TDateiverwaltung::Lesen(Datei(w));
    ASSERT_TRUE(g.has_value());
    EXPECT_TRUE(g->Ort.startsWith(QLatin1Char('a')));
    EXPECT_TRUE(g->Ort.endsWith(QLatin1Char('z')));
    EXPECT_TRUE(g->Ort.contains(QChar::ReplacementCharacter));
}

// Opening a file written from the sample must send each value to its own target through
// TDateiZiel.
TEST(LoadSave, OpenAppliesEveryValueToItsTarget) {
    QTemporaryDir dir;
    const TMessdateiInhalt e = Beispiel();
    const QString pfad = Schreiben(dir.path(), QStringLiteral("fest.dat"), Datei(e));
    TFensterAttrappe fenster;
    ASSERT_TRUE(TDateiverwaltung::DateiOeffnen(pfad, fenster.Ziel()));

    // Edits take their text as it is; memos get "\n" for every kind of line end.
    const QString erwartet[12] = {e.Veranstaltung,
                                  QStringLiteral("24.12.2014"),
                                  e.Ort,
                                  QStringLiteral("Stadt Musterhausen\nKulturamt"),
                                  QStringLiteral("18:00 Einlass\n19:00 Band 1\n22:00 Ende"),
                                  e.Beschallungsanlage,
                                  e.Bedienpersonal,
                                  QStringLiteral("Wohnhaus Ecke Kirchgasse\nMesspunkt FOH"),
                                  e.Lizenznehmer,
                                  e.Messtechniker,
                                  QStringLiteral("XL2 Nr. 4711\nKalibrator Nr. 0815"),
                                  QString()};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(fenster.Protokoll[i], erwartet[i]) << i;
    EXPECT_EQ(fenster.Info->ReadString(QStringLiteral("Allgemein"), QStringLiteral("Taggrenze"),
                                       QString()),
              QStringLiteral("0,25"));
    // The old key is gone, so the info text replaces the old ini contents instead of being merged
    // into them.
    EXPECT_FALSE(fenster.Info->ValueExists(QStringLiteral("Allgemein"), QStringLiteral("Alt")));
    EXPECT_EQ(fenster.KaliKori, e.Kalibrierungsdaten); // the window's SetKaliKori parses it
    EXPECT_EQ(fenster.Ereignisse, QStringLiteral("19:00 Beginn\n21:30 Zugabe"));
    EXPECT_TRUE(GleicherTag(fenster.Werte->Werte, e.Werte));
    EXPECT_EQ(fenster.Werte->Werte.FTagGrenze, 0.25f); // the boundary comes with the record
}

// The protocol indices follow the setter order in TFensterAttrappe::Ziel: 1 is the date, 3
// Veranstalter, 5 Beschallungsanlage, 11 Bemerkungen.
TEST(LoadSave, FileOfAnotherWriter) {
    // Written by a separate implementation of the format, not by the tests' own writer.
    const QString pfad = QStringLiteral(SONVIK_FIXTURES "/messdatei_unabhaengig.dat");
    TFensterAttrappe fenster;
    ASSERT_TRUE(TDateiverwaltung::DateiOeffnen(pfad, fenster.Ziel()));
    EXPECT_EQ(fenster.Protokoll[0], QStringLiteral("Sommerkonzert im Park"));
    EXPECT_EQ(fenster.Protokoll[1], QStringLiteral("27.12.2014"));
    EXPECT_EQ(fenster.Protokoll[3], QStringLiteral("Gemeinde Beispielstadt\nFachbereich Kultur"));
    EXPECT_EQ(fenster.Protokoll[5], QStringLiteral("Zwei Lautsprechertürme"));
    EXPECT_EQ(fenster.Protokoll[11], QStringLiteral("Keine Auffälligkeiten"));
    EXPECT_EQ(fenster.Ereignisse, QStringLiteral("20:05 Start"));
    const TMwTagRecord& w = fenster.Werte->Werte;
    EXPECT_EQ(w.FTagGrenze, 0.25f);
    EXPECT_EQ(w.Slot(1).SekundenGemessen, 1800);
    EXPECT_EQ(w.Slot(1).Leq[1], 7230);
    EXPECT_EQ(w.Slot(2).Minuten[29].Kanalwerte[1].Leq, 7500 + 290 + 100);
    EXPECT_EQ(w.Slot(2).Minuten[29].Kanalwerte[1].Kanal, 'C');
    EXPECT_EQ(w.Slot(47).Index.ToString(), QStringLiteral("\r\n#47"));
}

TEST(LoadSave, TargetsMayBeLeftOut) {
    const auto g = TDateiverwaltung::Lesen(Datei(Beispiel()));
    ASSERT_TRUE(g.has_value());
    // Anwenden must skip every target left empty in a default TDateiZiel.
    TDateiverwaltung::Anwenden(*g, TDateiZiel{}); // nothing to set, nothing to crash
}

// A device that cannot tell its size, like a pipe.
class TSequentiell : public QIODevice {
public:
    explicit TSequentiell(QByteArray daten) : m_daten(std::move(daten)) {}
    // Returning true makes the device sequential, so the reader cannot rely on knowing its size
    // and must find the end of the data through short reads.
    bool isSequential() const override { return true; }

protected:
    // Copies at most what is left past m_pos; at the end n is 0, which QIODevice treats as no more
    // data.
    qint64 readData(char* data, qint64 max) override {
        const qint64 n = qMin<qint64>(max, m_daten.size() - m_pos);
        std::memcpy(data, m_daten.constData() + m_pos, static_cast<size_t>(n));
        m_pos += n;
        return n;
    }
    // Returning -1 makes every write fail, since the device only serves reads.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_daten;
    qint64 m_pos = 0;
};

TEST(LoadSave, ReadsFromADeviceWithoutSize) {
    TSequentiell gut(Datei(Beispiel()));
    gut.open(QIODevice::ReadOnly);
    EXPECT_TRUE(TDateiverwaltung::Lesen(gut).has_value());

    // The first 1000 bytes of the sample end the data early, and reading from a device must give
    // the same message as reading a byte array.
    TSequentiell kurz(Datei(Beispiel()).left(1000));
    kurz.open(QIODevice::ReadOnly);
    try {
        TDateiverwaltung::Lesen(kurz);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Stream-Lesefehler"));
    }
}

} // namespace
