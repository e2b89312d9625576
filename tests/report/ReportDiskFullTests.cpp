// A report on a nearly full disk: a small file system of its own (tmpfs, needs root), filled to
// a given amount of free space, next to an earlier report that has to survive byte for byte.
#include "ErrorReporting.h"
#include "ReportFixture.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef __linux__
#include <cerrno>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace {

using namespace reportfixture;

constexpr qint64 kKiB = 1024;

#ifdef __linux__

class ReportDiskFull : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "mounting a small file system needs root";
        ASSERT_TRUE(m_mountPunkt.isValid());
        if (::mount("tmpfs", QFile::encodeName(m_mountPunkt.path()).constData(), "tmpfs", 0,
                    "size=2m,mode=0755") != 0)
            GTEST_SKIP() << "tmpfs cannot be mounted here: "
                         << qt_error_string(errno).toStdString();
        m_gemountet = true;
    }

    void TearDown() override {
        if (m_gemountet)
            ::umount2(QFile::encodeName(m_mountPunkt.path()).constData(), MNT_DETACH);
    }

    QString Pfad(const QString& name) const { return m_mountPunkt.filePath(name); }

    static void Schreiben(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
        ASSERT_TRUE(f.flush());
    }

    qint64 Frei() const {
        struct statvfs s {};
        if (::statvfs(QFile::encodeName(m_mountPunkt.path()).constData(), &s) != 0)
            return -1;
        return static_cast<qint64>(s.f_bavail) * static_cast<qint64>(s.f_bsize);
    }

    // Leaves exactly `frei` bytes (whole blocks) free with a file of padding.
    void Fuellen(qint64 frei) {
        Schreiben(Pfad(QStringLiteral("fuellung")), QByteArray(Frei() - frei, 'f'));
        ASSERT_EQ(Frei(), frei);
    }

    QStringList Dateien() const {
        return QDir(m_mountPunkt.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir m_mountPunkt;
    bool m_gemountet = false;
};

// The size of the fixture's report as a file.
qint64 Berichtsgroesse() {
    Bericht b;
    for (int i = 10; i < 30; ++i)
        HalbeStundeSetzen(*b.Tag, i, 1800, 9000);
    EXPECT_TRUE(b.Drucken());
    return testsupport::readFile(b.Pdf).size();
}

TEST_F(ReportDiskFull, AFailedWriteSaysWhyAndLeavesTheEarlierReportAndNothingElse) {
    const qint64 groesse = Berichtsgroesse();
    ASSERT_GT(groesse, 60 * kKiB);
    // Free space at the start of the file, around the file system's and the writer's buffer
    // sizes, and a block short of the whole report.
    const qint64 stufen[] = {0, 8 * kKiB, 28 * kKiB, 40 * kKiB, (groesse / 4096) * 4096};
    const QByteArray alt = "%PDF-1.4 the report of yesterday " + QByteArray(10000, 'a');
    for (const qint64 frei : stufen) {
        for (const bool ersetzen : {true, false}) {
            SCOPED_TRACE(testing::Message() << frei << " bytes free, replacing " << ersetzen);
            for (const QString& name : Dateien())
                ASSERT_TRUE(QFile::remove(Pfad(name)));
            Schreiben(Pfad(QStringLiteral("alt.pdf")), alt);
            Fuellen(frei);
            const QStringList vorher = Dateien();

            Bericht b;
            for (int i = 10; i < 30; ++i)
                HalbeStundeSetzen(*b.Tag, i, 1800, 9000);
            const QString ziel = ersetzen ? QStringLiteral("alt.pdf") : QStringLiteral("neu.pdf");
            EXPECT_FALSE(TPrintHelper::ProtokollDrucken(Pfad(ziel), b.Daten));

            const QStringList r = ErrorReporting::Recorded();
            ASSERT_EQ(r.size(), 1);
            EXPECT_TRUE(r[0].contains(QLatin1String("nicht geschrieben"))) << r[0].toStdString();
            // The system's reason, in the user's language as the program shows it.
            EXPECT_TRUE(r[0].contains(qt_error_string(ENOSPC))) << r[0].toStdString();
            EXPECT_EQ(testsupport::readFile(Pfad(QStringLiteral("alt.pdf"))), alt);
            EXPECT_EQ(Dateien(), vorher);
            // All the space is free again.
            EXPECT_EQ(Frei(), frei);
        }
    }
}

TEST_F(ReportDiskFull, AReportThatJustFitsReplacesTheEarlierOne) {
    const qint64 groesse = Berichtsgroesse();
    Schreiben(Pfad(QStringLiteral("alt.pdf")), QByteArray(10000, 'a'));
    // The earlier report's blocks are free once the new one is in its place, but both are on
    // the disk for a moment.
    Fuellen((groesse + 4095) / 4096 * 4096);
    Bericht b;
    for (int i = 10; i < 30; ++i)
        HalbeStundeSetzen(*b.Tag, i, 1800, 9000);
    EXPECT_TRUE(TPrintHelper::ProtokollDrucken(Pfad(QStringLiteral("alt.pdf")), b.Daten));
    EXPECT_TRUE(ErrorReporting::Recorded().isEmpty());
    EXPECT_EQ(testsupport::readFile(Pfad(QStringLiteral("alt.pdf"))).size(), groesse);
    EXPECT_EQ(Dateien(), (QStringList{"alt.pdf", "fuellung"}));
}

#endif

} // namespace
