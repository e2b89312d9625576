#pragma once

#include <QChar>
#include <QDateTime>
#include <QLocale>
#include <QString>

// The user's number and date formats, captured once at start from the system locale.
// Machine formats never go through here (use QLocale::c() or std::from_chars for those).
struct TFormatSettings {
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QLatin1Char('.');
    QChar TimeSeparator = QLatin1Char(':');
    QChar DateSeparator = QLatin1Char('.');

    static TFormatSettings FromLocale(const QLocale& locale);
};

// The process-wide settings (German defaults until SetFormatSettings is called).
const TFormatSettings& FormatSettings();
void SetFormatSettings(const TFormatSettings& settings);

// Picture formats of the old run-time library: "0.0", "0.00", "0", "#,##0.0" ("." is the decimal
// point and "," the thousands separator of the picture; the output uses the settings' characters).
QString FormatFloat(const QString& format, double value,
                    const TFormatSettings& fs = FormatSettings());

// Date-time pictures with the old letters: d dd m mm yy yyyy h hh n nn s ss z zzz,
// "mm" directly after "h"/"hh" means minutes; ":" and "/" become the time and date separator;
// text in '...' or "..." stands as written. Value is a date-time (days since 30.12.1899).
QString FormatDateTime(const QString& format, double dateTime,
                       const TFormatSettings& fs = FormatSettings());

// Decimal number in the user's format (no thousands separators); false when it does not convert.
bool TryStrToFloat(const QString& text, double& value,
                   const TFormatSettings& fs = FormatSettings());
double StrToFloatDef(const QString& text, double def, const TFormatSettings& fs = FormatSettings());
// Shortest round-trip text of a number in the user's format (what WriteFloat stores).
QString FloatToStr(double value, const TFormatSettings& fs = FormatSettings());

// 32-bit signed integer: optional sign and decimal digits, or hexadecimal after "$"
// (also "-$1F"). Leading blanks are accepted as the run-time library did; trailing ones not.
bool TryStrToInt(const QString& text, int& value);
int StrToIntDef(const QString& text, int def);

// Date-time <-> QDateTime (local time, millisecond resolution).
double DateTimeFromQDateTime(const QDateTime& dt);
QDateTime QDateTimeFromDateTime(double dateTime);
