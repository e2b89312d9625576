#pragma once

#include "uStringIniFile.h"

// The settings file: an ini document bound to a path, read when created (a missing file gives
// an empty document) and written only by UpdateFile, atomically, so a crash or a full disk
// never leaves half a file. A failed write raises Exception with the reason. It is written
// back whole, so it keeps what a hand-edited or older file holds: comments, a NUL byte ends a
// line, not the file, and a file that is not UTF-8 is read as Windows-1252 and written back as
// UTF-8.
class TMemIniFile : public TStringIniFile {
public:
    explicit TMemIniFile(const QString& FileName);
    const QString& FileName() const { return m_fileName; }
    void UpdateFile() override;

private:
    QString m_fileName;
};

// The text of a settings file's bytes: UTF-8 when they are valid UTF-8 (a leading byte-order
// mark dropped), otherwise Windows-1252, as older files were written; UTF-16 or UTF-32 when a
// byte-order mark says so.
QString DecodeSettingsText(const QByteArray& bytes);
