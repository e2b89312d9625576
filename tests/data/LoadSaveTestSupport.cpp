#include "LoadSaveTestSupport.h"

#include "Exception.h"

#include <cstring>

namespace {

QString AlterText(int i) {
    return QStringLiteral("alt %1").arg(i);
}
const QString kAlteInfo = QStringLiteral("[Allgemein]\r\nAlt=1\r\n");

// Gives the old day record values of its own (a boundary of 0.5 and data in slot 7), so a read
// that replaces the record with any other is seen by the byte comparison in Unveraendert.
void AlterTag(TMwTag& tag) {
    tag.Werte.FTagGrenze = 0.5f;
    tag.Werte.Slot(7).Zeit = 40000.5;
    tag.Werte.Slot(7).Leq[0] = 1234;
}

} // namespace

TFensterAttrappe::TFensterAttrappe()
    : Info(std::make_unique<TStringIniFile>()), Werte(std::make_unique<TMwTag>()) {
    for (int i = 0; i < 12; ++i)
        Protokoll[i] = AlterText(i);
    Info->SetAsString(kAlteInfo);
    KaliKori = QStringLiteral("alte Kalibrierung");
    Ereignisse = QStringLiteral("alte Ereignisse");
    AlterTag(*Werte);
}

TDateiZiel TFensterAttrappe::Ziel() {
    TDateiZiel z;
    // Each setter captures its index by value, so the twelve setters built in the loop below write
    // twelve different Protokoll slots.
    auto feld = [this](int i) {
        return [this, i](const QString& s) {
            Protokoll[i] = s;
            ++Setzungen;
        };
    };
    // The order of this array fixes which Protokoll index each file field lands in: 0 is
    // Veranstaltung, 1 the date text, 11 Bemerkungen.
    TDateiZiel::TTextSetter* felder[12] = {&z.Veranstaltung,
                                           &z.Datum,
                                           &z.Ort,
                                           &z.Veranstalter,
                                           &z.Veranstaltungsablauf,
                                           &z.Beschallungsanlage,
                                           &z.Bedienpersonal,
                                           &z.Immissionsort,
                                           &z.Lizenznehmer,
                                           &z.Messtechniker,
                                           &z.Messgeraete,
                                           &z.Bemerkungen};
    for (int i = 0; i < 12; ++i)
        *felder[i] = feld(i);
    z.IniInfo = Info.get();
    z.SetKaliKori = [this](const QString& s) {
        KaliKori = s;
        ++Setzungen;
    };
    z.Ereignisse = [this](const QString& s) {
        Ereignisse = s;
        ++Setzungen;
    };
    z.Tageswerte = Werte.get();
    return z;
}

bool TFensterAttrappe::Unveraendert() const {
    for (int i = 0; i < 12; ++i)
        if (Protokoll[i] != AlterText(i))
            return false;
    TMwTag alt;
    AlterTag(alt);
    // The expected info text goes through the same SetAsString and AsString round trip, so any
    // reformatting by TStringIniFile is not mistaken for a change.
    return Setzungen == 0 &&
           Info->AsString() ==
               [] {
                   TStringIniFile f;
                   f.SetAsString(kAlteInfo);
                   return f.AsString();
               }() &&
           KaliKori == QStringLiteral("alte Kalibrierung") &&
           Ereignisse == QStringLiteral("alte Ereignisse") &&
           std::memcmp(&alt.Werte, &Werte->Werte, sizeof(TMwTagRecord)) == 0;
}

// An empty result means the bytes read without an Exception; any other exception type propagates
// to the caller.
QString LeseFehler(const QByteArray& datei) {
    try {
        TDateiverwaltung::Lesen(datei);
        return QString();
    } catch (const Exception& e) {
        return e.Message();
    }
}
