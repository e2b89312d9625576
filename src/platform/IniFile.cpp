/*
 * Builds the typed ini reads and writes on the two string primitives, converting with the
 * process-wide format settings, and answers existence queries through ReadSection.
 */
#include "IniFile.h"

#include "FormatSettings.h"

int TCustomIniFile::ReadInteger(const QString& Section, const QString& Ident, int Default) const {
    QString s = ReadString(Section, Ident, QString());
    // "0x1F" becomes "$1F" and reads as 31. A bare "0x" is left as it is and gives Default, as
    // does a missing or empty value.
    if (s.size() > 2 && s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        s = QLatin1Char('$') + s.mid(2);
    return StrToIntDef(s, Default);
}

void TCustomIniFile::WriteInteger(const QString& Section, const QString& Ident, int Value) {
    WriteString(Section, Ident, QString::number(Value));
}

double TCustomIniFile::ReadFloat(const QString& Section, const QString& Ident,
                                 double Default) const {
    const QString s = ReadString(Section, Ident, QString());
    if (s.isEmpty())
        return Default;
    return StrToFloatDef(s, Default);
}

void TCustomIniFile::WriteFloat(const QString& Section, const QString& Ident, double Value) {
    // Written with the user's decimal separator, so ReadFloat reads it back only under the same
    // settings.
    WriteString(Section, Ident, FloatToStr(Value));
}

bool TCustomIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default) const {
    // Any non-zero integer such as 2 or -1 is true; text that is no integer gives Default.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value) {
    WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TCustomIniFile::ValueExists(const QString& Section, const QString& Ident) const {
    QStringList names;
    ReadSection(Section, names);
    return names.contains(Ident, Qt::CaseInsensitive);
}

bool TCustomIniFile::SectionExists(const QString& Section) const {
    QStringList names;
    ReadSection(Section, names);
    return !names.isEmpty();
}
