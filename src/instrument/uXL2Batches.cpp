/*
 * Builds the command batches the XL2 dialogue writes to the meter: each public function lists its
 * commands in run order and batch joins them into one byte array, with no state kept between
 * calls.
 */
#include "uXL2Batches.h"

#include <initializer_list>

namespace XL2Batches {
namespace {

// Each line, the last one included, gets CR LF, so the meter sees every command ended; an empty
// list gives an empty array.
QByteArray batch(std::initializer_list<const char*> lines) {
    QByteArray b;
    for (const char* line : lines) {
        b += line;
        b += "\r\n";
    }
    return b;
}

} // namespace

QByteArray Identifikation() {
    return batch({"*IDN?", "*RST", "MEAS:SLM:RTA:RESO OCT", "INPUT:RANGE HIGH",
                  "MEASURE:DECI EXTENDED", "INIT STOP"});
}

QByteArray Kalibrierung() {
    return batch({"CALIB:MIC:SENS:VALU?"});
}

QByteArray Korrektur() {
    // "Initate" and "Measur" are spelled as the meter has always been sent them.
    return batch({"Measure:Initate", "Input:Range?", "Measur:SLM:123?k1", "Measur:SLM:123?k2"});
}

QByteArray Start() {
    return batch({"INIT STOP", "INIT START"});
}

// ReadPollLine reads the reply lines by their position, so the order of these commands must match
// its line table.
QByteArray Abfrage() {
    return batch({"Measure:Initate", "Input:Range?", "Measur:SLM:123?k1", "Measur:SLM:123?LAF",
                  "Measur:SLM:123?LAS", "Measur:SLM:123?LAPK", "Measur:SLM:123?LAPKMAX",
                  "Measur:SLM:123?LAEQ", "Measur:SLM:123:DT?LAEQ", "Measur:SLM:123?k2",
                  "Measur:SLM:123?LCF", "Measur:SLM:123?LCS", "Measur:SLM:123?LCPK",
                  "Measur:SLM:123?LCPKMAX", "Measur:SLM:123?LCEQ", "Measur:SLM:123:DT?LCEQ",
                  "Measur:SLM:RTA?Live", "MEASure:TIMEr?"});
}

} // namespace XL2Batches
