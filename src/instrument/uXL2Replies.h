#pragma once

// Reading the XL2 meter's replies: numbers, lines, the calibration and correction replies and
// the lines of the live poll. Pure functions over the dialog's values, so every rule can be
// checked without a port or a window.

#include "FormatSettings.h"
#include "uConst.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace XL2Replies {

// The meter's numbers: the first "." becomes "," and the text is then read with the user's
// decimal separator (blanks around the number skipped, optional sign, digits, decimals and
// exponent). Anything else reads as 0.
double ToFloat(const QString& text, QChar decimalSeparator = FormatSettings().DecimalSeparator);
// A double as a single; a number too large for a single reads as 0 like any unreadable one.
float ToSingle(double value);
QString FirstDotToComma(QString text);
// The line's text up to and including its first blank; empty when it has none.
QString UpToFirstBlank(const QString& line);
// "%n": two decimals, the locale's decimal and thousands separators.
QString FormatN(double value);

// Lines end at CR LF, a lone CR or a lone LF; a final line end gives no empty last line.
QStringList SplitLines(const QString& text);

// Lines of a reply that arrives over several reads: a line cut by the end of one read is
// completed by the next, and the LF of a CR LF split between two reads ends nothing more.
class TXl2Zeilenpuffer {
public:
    // A line longer than this without an end is read as it is (a flooding device).
    static constexpr int kMaxRest = 4096;

    QStringList Feed(const QString& chunk);
    void Clear();
    const QString& Rest() const { return m_rest; }

private:
    QString m_rest;
    bool m_afterCR = false;
};

// Calibration reply: the value text is everything before the first "e" (the exponent is
// neither shown nor applied), with its first "." as ",".
struct TKalibrierung {
    QString WertText;
    double Neu = 0; // the new sensitivity (0 when unreadable)
    bool MitAbweichung = false;
    double Abweichung = 0; // dB against the previous sensitivity
};
TKalibrierung ReadCalibration(const QString& reply, double kaliAlt);
// "dd.mm.yyyy hh:mm:ss   42,9 mV/Pa[   Kalibrierungsabweichung 0,00 dB]"
QString CalibrationLine(double now, const TKalibrierung& k);

// Correction reply: "HIGH" (exactly) resets the line counter, the next two lines give k1 and
// k2.
struct TKorrektur {
    float k1 = 0;
    float k2 = 0;
};
TKorrektur ReadCorrection(const QString& reply, std::int32_t& zeile);
// "dd.mm.yyyy hh:mm:ss     k1: 0,00 dB     k2: 0,00 dB"
QString CorrectionLine(double now, const TKorrektur& k);

// The octave line split as a comma text: at "," and at runs of blanks and control
// characters, double-quoted items, empty items between two ",".
QStringList SplitOctaveItems(const QString& line);

// Timer line: the meter's seconds with three decimals before the first "," (less four more
// characters) give tenths of a second and the text minutes:seconds.
struct TXl2Zeit {
    std::int32_t DeziSek = 0;
    QString Text;
};
TXl2Zeit ReadTimerLine(const QString& line);

// What the poll reader works on: the dialog's line counter, its two live-value records
// (Werte[0] A-weighted, grid column 1; Werte[1] C-weighted, grid column 2), its timer and the
// grid cells.
struct TXl2Poll {
    std::int32_t& Zeile;
    TMomentanwerte* Werte;
    std::int32_t& DeziSek;
    THardwareStatus Status;
    std::function<void(int col, int row, const QString& text)> SetCell;
};
// One line of the poll reply: a line holding "HIGH" resets the counter, every other line is
// read by the counter (k1, the A levels, k2, the C levels, the octaves, the timer).
void ReadPollLine(const QString& line, TXl2Poll& poll);

} // namespace XL2Replies
