/*
 * Checks the settings document TMemIniFile and the text decoder DecodeSettingsText against real
 * files in a temporary folder. Each fixture test gets a fresh folder and one fixed file name. A
 * test writes raw bytes, builds a document from the path, reads or changes values, and calls
 * UpdateFile to write back. It then compares the exact bytes on disk. Reading accepts UTF-8 with
 * or without a byte order mark, else Windows-1252, or UTF-16 after an FF FE mark; in these tests
 * the file is written back as UTF-8 with LF line ends and an empty line after each section. The
 * failure cases check that errors name the path and that a failed write leaves the earlier file,
 * and no other file, behind.
 */
#include "Exception.h"
#include "uMemIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// Gives an empty array when the file cannot be opened, so the byte comparison fails instead of the
// test stopping.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An ASSERT in a void helper only returns from the helper, so the calling test goes on after a
// failed write.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class SettingsFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The name holds a space, so messages and writes are checked with such a path.
    QString path() const { return dir.filePath(QStringLiteral("Sonvik 2016.ini")); }
    // Lists files only, so a leftover temporary file from a failed write would show up here, while
    // the folder of the unreadable-file test would not.
    QStringList filesInDir() const { return QDir(dir.path()).entryList(QDir::Files); }
    // The bytes a file holds before a write that must fail; afterwards the file is compared
    // against them.
    const QByteArray oldText = QByteArray("[Form]\nWidth=800\n\n");
};

TEST_F(SettingsFile, MissingFileGivesAnEmptyDocumentAndCreatesNothing) {
    ASSERT_TRUE(dir.isValid());
    TMemIniFile ini(path());
    EXPECT_EQ(ini.FileName(), path());
    EXPECT_EQ(ini.SectionCount(), 0);
    EXPECT_EQ(ini.ReadInteger("Form", "Width", 1024), 1024);
    // Building and reading a document must not create the file.
    EXPECT_TRUE(filesInDir().isEmpty());
}

TEST_F(SettingsFile, RoundTripInUtf8) {
    {
        TMemIniFile ini(path());
        ini.WriteString("Form", "Name", QString::fromUtf8("Bühne Süd"));
        ini.WriteInteger("Form", "Width", 1280);
        ini.WriteFloat("Form", "VuHeight", 169.5);
        ini.WriteBoolJN("Einstellung_1", "LogoInvers", true);
        ini.UpdateFile();
    }
    // The float is written with a comma (169,5) and the boolean as J. The literal is split after
    // \xbc because a following "d" would otherwise continue the hex escape.
    EXPECT_EQ(ReadBytes(path()), QByteArray("[Form]\nName=B\xc3\xbchne S\xc3\xbc"
                                            "d\nWidth=1280\nVuHeight=169,5\n\n"
                                            "[Einstellung_1]\nLogoInvers=J\n\n"));
    TMemIniFile again(path());
    // Lower-case section and key still find the values, so lookups ignore case.
    EXPECT_EQ(again.ReadString("form", "name", "-"), QString::fromUtf8("Bühne Süd"));
    EXPECT_EQ(again.ReadInteger("Form", "Width", 0), 1280);
    EXPECT_DOUBLE_EQ(again.ReadFloat("Form", "VuHeight", 0), 169.5);
    EXPECT_TRUE(again.ReadBoolJN("Einstellung_1", "LogoInvers", false));
    EXPECT_EQ(filesInDir(), QStringList{QStringLiteral("Sonvik 2016.ini")});
}

TEST_F(SettingsFile, ByteOrderMarkAndWindowsLineEnds) {
    // BOM, CR LF line ends and a trailing space after the value; the space is not part of the
    // value read back.
    WriteBytes(path(), QByteArray("\xef\xbb\xbf[Form]\r\nLeft=12\r\nName=\xc3\x84 \r\n"));
    TMemIniFile ini(path());
    EXPECT_EQ(ini.ReadInteger("Form", "Left", 0), 12);
    EXPECT_EQ(ini.ReadString("Form", "Name", "-"), QString::fromUtf8("Ä"));
}

TEST(SettingsFileText, Utf8OrElseWindows1252) {
    // The UTF-16 case passes its length, 12, because its literal holds NUL bytes.
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"Name=B\xc3\xbchne S\xc3\xbc"
         "d \xe2\x82\xac",
         QString::fromUtf8("Name=Bühne Süd €")},
        {"\xef\xbb\xbfName=\xc3\x84", QString::fromUtf8("Name=Ä")},
        // One byte that is no UTF-8 makes the whole file Windows-1252.
        {"Name=B\xfchne S\xfc"
         "d \xc3\xa4",
         QString::fromUtf8("Name=Bühne Süd Ã¤")},
        {"\x80 \x84Gr\xfc\xdf\x93 \x8a\x9f \x96 \x99 \xa0\xff",
         QString::fromUtf16(u"€ „Grüß“ ŠŸ – ™ \u00a0ÿ")},
        // The five codes Windows-1252 leaves free keep their value.
        {"\x81\x8d\x8f\x90\x9d\xe9", QString::fromUtf16(u"\u0081\u008d\u008f\u0090\u009dé")},
        // A UTF-8 sequence cut off at the end is no UTF-8 either.
        {"Name=Gr\xc3", QString::fromUtf8("Name=GrÃ")},
        {"\xef\xbb\xbfName=\xe4", QString::fromUtf8("Name=ä")},
        // Saved as "Unicode".
        {QByteArray("\xff\xfe[\0\xe4\0]\0\r\0\n\0", 12), QString::fromUtf8("[ä]\r\n")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeSettingsText(c.bytes), c.text) << c.bytes.toHex(' ').toStdString();
}

TEST_F(SettingsFile, OlderFileAndANulKeepEveryLetterAndLine) {
    // QByteArrayLiteral keeps the literal's full size, so the NUL bytes reach the file.
    WriteBytes(path(), QByteArrayLiteral("[Form]\r\nName=B\xfchne S\xfc"
                                         "d\r\n"
                                         "[Einstellung_1]\r\nName=Eins\0[Einstellung_2]\r\n"
                                         "Name=Zw\0ei \x80\r\n"));
    TMemIniFile ini(path());
    EXPECT_EQ(ini.ReadString("Form", "Name", "-"), QString::fromUtf8("Bühne Süd"));
    EXPECT_EQ(ini.ReadString("Einstellung_1", "Name", "-"), QStringLiteral("Eins"));
    // The NUL split "Zw\0ei" into the key line and a line "ei €", and it started the section that
    // followed it; \x80 comes back as the UTF-8 euro sign.
    ini.UpdateFile();
    // Written back as UTF-8, a NUL having ended its line.
    EXPECT_EQ(ReadBytes(path()), QByteArray("[Form]\nName=B\xc3\xbchne S\xc3\xbc"
                                            "d\n\n"
                                            "[Einstellung_1]\nName=Eins\n\n"
                                            "[Einstellung_2]\nName=Zw\nei \xe2\x82\xac\n\n"));
}

TEST_F(SettingsFile, CommentsStayWhereTheyStood) {
    // A line before any section and a line without "=" are kept in place. The indented comment is
    // written without its spaces, and the new key follows the last line of its section.
    WriteBytes(path(), QByteArray("; von Hand\r\nohne Abschnitt\r\n[Form]\r\n;Width=640\r\n"
                                  "Width=800\r\n  ; [Alt]  \r\n"));
    TMemIniFile ini(path());
    EXPECT_EQ(ini.ReadInteger("Form", "Width", 0), 800);
    ini.WriteInteger("Form", "Height", 600);
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(path()), QByteArray("; von Hand\nohne Abschnitt\n[Form]\n;Width=640\n"
                                            "Width=800\n; [Alt]\nHeight=600\n\n"));
}

TEST_F(SettingsFile, FileThatCannotBeReadIsNotTakenForAnEmptyOne) {
    // A folder in place of the file cannot be read, not even by root.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Sonvik 2016.ini")));
    try {
        TMemIniFile ini(path());
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(path())) << e.Message().toStdString();
    }
}

TEST_F(SettingsFile, MissingFolderFailsWithTheFileNameAndCreatesNothing) {
    const QString inMissing = dir.filePath(QStringLiteral("fehlt/Sonvik 2016.ini"));
    TMemIniFile ini(inMissing);
    ini.WriteString("Form", "Width", "800");
    try {
        ini.UpdateFile();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(inMissing)) << e.Message().toStdString();
    }
    // UpdateFile must not create the missing folder.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("fehlt"))));
}

TEST_F(SettingsFile, FailedWriteLeavesTheOldFileIntact) {
    // Root ignores folder permissions, so the failure here is a full disk: the process may
    // not write files larger than 1 KB while the new text is 20 KB.
    WriteBytes(path(), oldText);
    TMemIniFile ini(path());
    // Each entry is about 19 bytes, so the text comes to roughly 19 KB, far over the 1024-byte
    // limit set below.
    for (int i = 0; i < 1000; ++i)
        ini.WriteString("Einstellung_1", QStringLiteral("Schluessel%1").arg(i), "Wert");

    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 1024;
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with an error instead. The handler is therefore changed before the
    // limit is lowered.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString message;
    try {
        ini.UpdateFile();
    } catch (const Exception& e) {
        message = e.Message();
    }
    // Limit and handler are restored right after the call, so the second UpdateFile below writes
    // without the limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(message.contains(path())) << message.toStdString();
    // The system's reason, not Qt's "Unknown error" of a short write (in any language).
    EXPECT_FALSE(message.contains(QStringLiteral("Unknown error"))) << message.toStdString();
    // The same phrase as translated in the current language.
    EXPECT_FALSE(message.contains(QCoreApplication::translate("QIODevice", "Unknown error")))
        << message.toStdString();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Die Einstellungsdatei \"") + path() +
                                   QStringLiteral("\" kann nicht geschrieben werden: ")))
        << message.toStdString();
    EXPECT_FALSE(message.endsWith(QStringLiteral(": "))) << "the reason is missing";
    EXPECT_EQ(ReadBytes(path()), oldText);
    // The old file is unchanged and no partial or temporary file is left.
    EXPECT_EQ(filesInDir(), QStringList{QStringLiteral("Sonvik 2016.ini")}) << "no partial file";

    // Once the disk has room again the same document is written whole.
    ini.UpdateFile();
    TMemIniFile again(path());
    EXPECT_EQ(again.ReadString("Einstellung_1", "Schluessel999", "-"), QStringLiteral("Wert"));
}

TEST_F(SettingsFile, UnwritableFolderLeavesTheOldFileIntact) {
    WriteBytes(path(), oldText);
    // Owner read and execute only: no file can be created in the folder.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    {
        // If a file can still be created, this user bypasses folder permissions. Write access is
        // restored first so the folder can be removed, then the test is skipped.
        QFile probe(dir.filePath(QStringLiteral("probe")));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QFile::setPermissions(dir.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            GTEST_SKIP() << "folder permissions do not apply to this user (root)";
        }
    }
    TMemIniFile ini(path());
    ini.WriteString("Form", "Width", "1024");
    QString message;
    try {
        ini.UpdateFile();
    } catch (const Exception& e) {
        message = e.Message();
    }
    // Write access is given back so the temporary folder and its file can be removed at the end.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(message.contains(path())) << message.toStdString();
    EXPECT_EQ(ReadBytes(path()), oldText);
    EXPECT_EQ(filesInDir(), QStringList{QStringLiteral("Sonvik 2016.ini")});
}

} // namespace
