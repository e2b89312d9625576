#pragma once

// A stand-in for the main window's targets of a read measurement file, with distinct old
// contents, so a test can see exactly what a read changed.

#include "MessdateiWriter.h"
#include "uLoadSave.h"
#include "uStringIniFile.h"

#include <QString>
#include <memory>

struct TFensterAttrappe {
    TFensterAttrappe();

    QString Protokoll[12]; // the protocol fields in file order (items 5..16)
    std::unique_ptr<TStringIniFile> Info;
    QString KaliKori;
    QString Ereignisse;
    std::unique_ptr<TMwTag> Werte;
    int Setzungen = 0; // calls of any setter

    TDateiZiel Ziel();
    // True while nothing differs from the contents given by the constructor.
    bool Unveraendert() const;
};

// The message of the Exception that reading bytes raises; "" when it reads without one.
QString LeseFehler(const QByteArray& datei);
