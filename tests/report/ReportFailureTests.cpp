// A report that cannot be written says why and leaves the target file as it was.
#include "ErrorReporting.h"
#include "Exception.h"
#include "PdfTools.h"
#include "ReportFixture.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using namespace reportfixture;

// A settings file that fails on every read, as a damaged or vanished one would.
class TDefekteIni : public TStringIniFile {
public:
    QString ReadString(const QString&, const QString&, const QString&) const override {
        throw Exception(QStringLiteral("Lesefehler in der Einstellungsdatei"));
    }
};

void Schreiben(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList Dateien(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

TEST(ReportFailure, AFolderThatDoesNotExistIsReportedAndNothingIsWritten) {
    Bericht b;
    EXPECT_FALSE(b.Drucken(QStringLiteral("fehlt/bericht.pdf")));
    const QStringList r = ErrorReporting::Recorded();
    ASSERT_EQ(r.size(), 1);
    EXPECT_TRUE(r[0].contains(QLatin1String("nicht geschrieben"))) << r[0].toStdString();
    EXPECT_TRUE(r[0].contains(b.Pdf)) << r[0].toStdString();
    EXPECT_FALSE(QFile::exists(b.Pdf));
    EXPECT_TRUE(Dateien(b.Ordner.path()).isEmpty());
}

TEST(ReportFailure, ATargetThatIsAFolderIsReportedAndKept) {
    Bericht b;
    ASSERT_TRUE(QDir(b.Ordner.path()).mkdir(QStringLiteral("bericht.pdf")));
    EXPECT_FALSE(b.Drucken(QStringLiteral("bericht.pdf")));
    ASSERT_EQ(ErrorReporting::Recorded().size(), 1);
    EXPECT_TRUE(QFileInfo(b.Pdf).isDir());
    EXPECT_EQ(Dateien(b.Ordner.path()), QStringList{"bericht.pdf"});
}

TEST(ReportFailure, AnErrorWhileDrawingLeavesTheEarlierReportInPlace) {
    Bericht b;
    const QByteArray alt = "%PDF-1.4 the report of yesterday";
    Schreiben(b.Pfad(QStringLiteral("bericht.pdf")), alt);
    for (int i = 0; i < 48; ++i)
        HalbeStundeSetzen(*b.Tag, i, 1800, 9000);
    // Fails when the graph reads its preset, after several pages are drawn.
    TDefekteIni defekt;
    b.Daten.MyIni = &defekt;

    EXPECT_FALSE(b.Drucken(QStringLiteral("bericht.pdf")));
    const QStringList r = ErrorReporting::Recorded();
    ASSERT_EQ(r.size(), 1);
    EXPECT_TRUE(r[0].contains(QLatin1String("Lesefehler in der Einstellungsdatei")))
        << r[0].toStdString();
    EXPECT_EQ(testsupport::readFile(b.Pdf), alt);
    // No half-written file is left beside it.
    EXPECT_EQ(Dateien(b.Ordner.path()), QStringList{"bericht.pdf"});
    // The inputs are untouched: the same data prints once the settings are readable again.
    b.Daten.MyIni = &b.Einstellungen;
    ErrorReporting::ClearRecorded();
    EXPECT_TRUE(b.Drucken(QStringLiteral("bericht.pdf")));
    EXPECT_TRUE(ErrorReporting::Recorded().isEmpty());
}

TEST(ReportFailure, ASuccessfulRunReplacesTheFileUnderTheChosenName) {
    Bericht b;
    // A name without ".pdf" is used as it is; an existing file of that name is replaced.
    Schreiben(b.Pfad(QStringLiteral("Bericht Stadtfest")), QByteArray(100000, 'x'));
    ASSERT_TRUE(b.Drucken(QStringLiteral("Bericht Stadtfest")));
    EXPECT_TRUE(testsupport::readFile(b.Pdf).startsWith("%PDF-"));
    EXPECT_EQ(Dateien(b.Ordner.path()), QStringList{"Bericht Stadtfest"});
    EXPECT_EQ(pdftools::Info(b.Pdf).Pages, pdftools::PageTexts(b.Pdf).size());
}

} // namespace
