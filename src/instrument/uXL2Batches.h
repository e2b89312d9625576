#pragma once

// The command batches of the XL2 dialogue. Each line ends with CR LF; a batch is written in
// one piece.

#include <QByteArray>

namespace XL2Batches {

// Identification and reset, octave resolution, high input range, extended decimals (tag "ID").
QByteArray Identifikation();
// Microphone sensitivity (tag "KALI").
QByteArray Kalibrierung();
// Input range and the correction values k1 and k2 (tag "KORI").
QByteArray Korrektur();
// Stop and start the measurement (no tag).
QByteArray Start();
// The live poll: range, k1 and the A-weighted levels, k2 and the C-weighted levels, the
// octave levels and the timer (tag "MOM").
QByteArray Abfrage();

} // namespace XL2Batches
