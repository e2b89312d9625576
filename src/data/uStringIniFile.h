#pragma once

#include "IniFile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// In-memory ini document: ordered sections of name=value lines, filled from and rendered to
// one text. Lookups of sections and line names ignore letter case and go through hash
// indexes (256 buckets) that are rebuilt on the first lookup after a change.
class TStringIniFile : public TCustomIniFile {
public:
    TStringIniFile();
    ~TStringIniFile() override;
    TStringIniFile(const TStringIniFile&) = delete;
    TStringIniFile& operator=(const TStringIniFile&) = delete;

    QString AsString() const;
    void SetAsString(const QString& text);

    int SectionCount() const;
    QString Sections(int aIndex) const;
    bool CaseSensitive() const;
    void SetCaseSensitive(bool value);

    QString ReadString(const QString& Section, const QString& Ident,
                       const QString& Default) const override;
    void WriteString(const QString& Section, const QString& Ident, const QString& Value) override;
    void ReadSection(const QString& Section, QStringList& Strings) const override;
    void ReadSections(QStringList& Strings) const override;
    void ReadSectionValues(const QString& Section, QStringList& Strings) const override;
    void EraseSection(const QString& Section) override;
    void DeleteKey(const QString& Section, const QString& Ident) override;
    void UpdateFile() override; // a document is bound to no file: nothing to do

    bool ReadBoolJN(const QString& Section, const QString& Ident, bool Default) const;
    void WriteBoolJN(const QString& Section, const QString& Ident, bool Value);

    // Lines of the first section of that name (owned by the document), or nullptr.
    const QStringList* GetCompleteSection(const QString& aSection) const;
    void Clear();

protected:
    // Whether SetAsString keeps comment lines and lines before the first section (they are
    // written back by AsString where they stood) instead of skipping them.
    void SetKeepComments(bool value);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
