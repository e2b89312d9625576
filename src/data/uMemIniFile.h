#pragma once

#include "uStringIniFile.h"

// The settings file: an ini document bound to a path, read when created (a missing file gives
// an empty document) and written only by UpdateFile, atomically, so a crash or a full disk
// never leaves half a file. A failed write raises Exception with the reason.
class TMemIniFile : public TStringIniFile {
public:
    explicit TMemIniFile(const QString& FileName);
    const QString& FileName() const { return m_fileName; }
    void UpdateFile() override;

private:
    QString m_fileName;
};
