#pragma once

#include <QString>
#include <QStringList>

// The abstract ini document: the typed reads and writes sit on top of ReadString/WriteString.
class TCustomIniFile {
public:
    virtual ~TCustomIniFile() = default;

    virtual QString ReadString(const QString& Section, const QString& Ident,
                               const QString& Default) const = 0;
    virtual void WriteString(const QString& Section, const QString& Ident,
                             const QString& Value) = 0;
    virtual void ReadSection(const QString& Section, QStringList& Strings) const = 0;
    virtual void ReadSections(QStringList& Strings) const = 0;
    virtual void ReadSectionValues(const QString& Section, QStringList& Strings) const = 0;
    virtual void EraseSection(const QString& Section) = 0;
    virtual void DeleteKey(const QString& Section, const QString& Ident) = 0;
    virtual void UpdateFile() = 0;

    // "0x" prefix taken as "$"; decimal or "$" hex, 32-bit; anything else gives Default.
    int ReadInteger(const QString& Section, const QString& Ident, int Default) const;
    void WriteInteger(const QString& Section, const QString& Ident, int Value);
    // Decimal number in the user's format; anything else gives Default.
    double ReadFloat(const QString& Section, const QString& Ident, double Default) const;
    void WriteFloat(const QString& Section, const QString& Ident, double Value);
    // ReadInteger with 1/0 as default; non-zero is true.
    bool ReadBool(const QString& Section, const QString& Ident, bool Default) const;
    void WriteBool(const QString& Section, const QString& Ident, bool Value);
    bool ValueExists(const QString& Section, const QString& Ident) const;
    bool SectionExists(const QString& Section) const;
};
