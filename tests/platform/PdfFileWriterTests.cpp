// The PDF writer: A4 pages in points, embedded fonts, and a target replaced only when complete.
#include "Exception.h"
#include "PdfFileWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Returns the tool's standard output. A run that does not finish within 30 seconds, or that exits
// with a non-zero code, records a non-fatal failure and returns an empty string. The regex checks
// that follow then fail instead of crashing.
QString Tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed";
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Returns the whole file, or an empty array when it cannot be opened. A target that does not exist
// therefore compares equal to an empty QByteArray.
QByteArray Inhalt(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Draws one line of text with its top-left corner at (x, y), in a 300 by 30 box, at size 20 with a
// fixed style and fill. The box-height check in the first test relies on that size of 20.
void Text(TCanvas& c, const QString& family, double x, double y, const QString& text) {
    c.Font.Family = family;
    c.Font.Size = 20;
    c.Font.Style = 0;
    c.FillColor = 0xFF000000;
    c.FillText(RectF(x, y, x + 300, y + 30), text, false, 1, TTextAlign::Leading,
               TTextAlign::Leading);
}

TEST(PdfFileWriter, PagesAreA4InPointsWithHelveticaEmbeddedAsLiberationSans) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("a.pdf"));
    {
        // The writer lives in its own block, so it is destroyed before the tools read the file.
        TPDFFileWriter w(pdf);
        w.BeginDoc();
        // PageNumber counts from 1 right after BeginDoc, and each NewPage adds one, so two calls
        // give 3.
        EXPECT_EQ(w.PageNumber(), 1);
        // The umlauts show that non-ASCII text reaches the extracted text (checked at the end of
        // this test).
        Text(w.Canvas(), QStringLiteral("Helvetica"), 100, 200, QStringLiteral("Erste Seite äöü"));
        w.NewPage();
        w.NewPage();
        EXPECT_EQ(w.PageNumber(), 3);
        Text(w.Canvas(), QStringLiteral("Helvetica"), 300, 700, QStringLiteral("Dritte"));
        w.EndDoc();
        EXPECT_FALSE(w.Printing());
    }
    const QString info = Tool(QStringLiteral("pdfinfo"), {pdf});
    // The trailing newline keeps a page count such as 30 from passing as 3.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
    EXPECT_TRUE(
        info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595 x 842 pts \\(A4\\)"))))
        << info.toStdString();

    const QString fonts = Tool(QStringLiteral("pdffonts"), {pdf});
    // Helvetica was asked for, but the font found must be LiberationSans: CID TrueType, Identity-H
    // encoding, and "yes" in the embedded column.
    EXPECT_TRUE(fonts.contains(
        QRegularExpression(QStringLiteral("LiberationSans\\s+CID TrueType\\s+Identity-H\\s+yes"))))
        << fonts.toStdString();
    EXPECT_FALSE(fonts.contains(QLatin1String("Nimbus"))) << fonts.toStdString();

    // One canvas unit is one point from the top-left corner: the word's box starts there.
    const QString bbox =
        Tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Captures xMin, yMin and yMax of the word "Dritte" from the -bbox output.
    const QRegularExpression wort(
        QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" "
                       "yMax=\"([0-9.]+)\">Dritte<"));
    const auto m = wort.match(bbox);
    ASSERT_TRUE(m.hasMatch()) << bbox.toStdString();
    EXPECT_NEAR(m.captured(1).toDouble(), 300, 2);
    EXPECT_NEAR(m.captured(2).toDouble(), 700, 1);
    // The word's box height must be 20 * 1.15 = 23 points, within 1.5.
    EXPECT_NEAR(m.captured(3).toDouble() - m.captured(2).toDouble(), 20 * 1.15, 1.5);
    // The angle brackets make the umlauts match as a word of their own.
    EXPECT_TRUE(bbox.contains(QStringLiteral(">äöü<")));
}

TEST(PdfFileWriter, TheTargetChangesOnlyWhenTheDocumentIsComplete) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bericht.pdf"));
    const QByteArray alt = "old report";
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(alt);
    }
    {
        TPDFFileWriter w(pdf);
        w.BeginDoc();
        Text(w.Canvas(), QStringLiteral("Helvetica"), 10, 10, QStringLiteral("halb"));
        w.NewPage();
        // Halfway through the document the old content is still in place.
        EXPECT_EQ(Inhalt(pdf), alt);
        // Given up without EndDoc (an error on the way): nothing of it remains.
    }
    // The writer was destroyed without EndDoc, and the target keeps its old bytes.
    EXPECT_EQ(Inhalt(pdf), alt);
    // Hidden files are listed too, so a leftover temporary dot-file would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"bericht.pdf"});

    TPDFFileWriter w(pdf);
    w.BeginDoc();
    Text(w.Canvas(), QStringLiteral("Helvetica"), 10, 10, QStringLiteral("ganz"));
    // Even a document that will be completed leaves the target untouched until EndDoc.
    EXPECT_EQ(Inhalt(pdf), alt);
    w.EndDoc();
    EXPECT_TRUE(Inhalt(pdf).startsWith("%PDF-"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"bericht.pdf"});
}

TEST(PdfFileWriter, BeginDocRaisesTheReasonWhenTheFileCannotBeCreated) {
    QTemporaryDir dir;
    // Two names: one inside a directory that does not exist, and an empty one.
    for (const QString& name : {dir.filePath(QStringLiteral("fehlt/a.pdf")), QString()}) {
        SCOPED_TRACE(name.toStdString());
        TPDFFileWriter w(name);
        try {
            w.BeginDoc();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Die PDF-Datei \"%1\" kann nicht "
                                                              "angelegt werden: ")
                                                   .arg(QDir::toNativeSeparators(name))))
                << e.Message().toStdString();
            // For the empty name the prefix alone is 45 characters, so more than 50 means a reason
            // follows it.
            EXPECT_GT(e.Message().size(), 50);
        }
        // After a failed BeginDoc the writer is not printing, and NewPage and EndDoc both throw.
        EXPECT_FALSE(w.Printing());
        EXPECT_THROW(w.NewPage(), Exception);
        EXPECT_THROW(w.EndDoc(), Exception);
    }
    // Nothing is created in the directory, not even the missing subdirectory.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// A file on a disk that is full after `platz` bytes: it takes what fits without complaint, as
// a real disk does, and fails the write after that.
class TVolleDatei : public QSaveFile {
public:
    TVolleDatei(const QString& name, qint64 platz) : QSaveFile(name), m_platz(platz) {}

protected:
    // Passes at most the remaining room to QSaveFile and subtracts what was written. Once no room
    // is left, it sets the error text and returns -1. Example: room 1 and len 100 write 1 byte and
    // return 1; the next call returns -1.
    qint64 writeData(const char* data, qint64 len) override {
        if (m_platz == 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 n = QSaveFile::writeData(data, std::min(len, m_platz));
        if (n > 0)
            m_platz -= n;
        return n;
    }

private:
    qint64 m_platz;
};

// Three pages of text, written through the given opener.
void Dokument(TPDFFileWriter& w) {
    // Writes three pages of 30 lines each, at y from 50 to 50 + 25 * 29 = 775. NewPage is called
    // only between pages.
    w.BeginDoc();
    for (int seite = 0; seite < 3; ++seite) {
        if (seite > 0)
            w.NewPage();
        for (int zeile = 0; zeile < 30; ++zeile)
            Text(w.Canvas(), QStringLiteral("Helvetica"), 50, 50 + 25 * zeile,
                 QStringLiteral("Seite %1 Zeile %2 äöüß").arg(seite + 1).arg(zeile));
    }
    w.EndDoc();
}

TEST(PdfFileWriter, ADiskThatFillsUpLeavesTheTargetAsItWasAndSaysWhy) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bericht.pdf"));
    qint64 groesse = 0;
    {
        TPDFFileWriter w(pdf);
        Dokument(w);
        // The size of a complete file written without any limit; it sets the amounts of room tried
        // below.
        groesse = Inhalt(pdf).size();
        ASSERT_GT(groesse, 1000);
    }
    const QByteArray alt = "%PDF-1.4 the report of yesterday";
    // Full at the very start, after the first byte, in the middle, a byte before the end.
    for (const qint64 platz : {qint64(0), qint64(1), groesse / 2, groesse - 1}) {
        SCOPED_TRACE(platz);
        for (const bool ersetzen : {true, false}) {
            // Each pass starts with the target present: the unlimited run, the earlier pass or the
            // exact-fit run leaves one behind, so the remove succeeds.
            ASSERT_TRUE(QFile::remove(pdf));
            if (ersetzen) {
                QFile f(pdf);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(alt);
            }
            // The second argument is the opener the writer gets its file object from; here it is a
            // file limited to platz bytes.
            TPDFFileWriter w(pdf, [platz](const QString& name) {
                return std::make_unique<TVolleDatei>(name, platz);
            });
            try {
                Dokument(w);
                ADD_FAILURE() << "no exception";
            } catch (const Exception& e) {
                // The message is the fixed prefix followed by the error text that TVolleDatei set.
                EXPECT_EQ(e.Message(), QStringLiteral("Die PDF-Datei \"%1\" kann nicht geschrieben "
                                                      "werden: No space left on device")
                                           .arg(QDir::toNativeSeparators(pdf)));
            }
            EXPECT_FALSE(w.Printing());
            // Without an earlier file, a failed write leaves no target at all.
            EXPECT_EQ(QFile::exists(pdf), ersetzen);
            EXPECT_EQ(Inhalt(pdf), ersetzen ? alt : QByteArray());
            // Nothing of the new file is left beside it.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                      ersetzen ? QStringList{"bericht.pdf"} : QStringList{});
        }
        // Room for exactly the whole file is enough.
        TPDFFileWriter w(pdf, [groesse](const QString& name) {
            return std::make_unique<TVolleDatei>(name, groesse);
        });
        ASSERT_NO_THROW(Dokument(w));
        EXPECT_EQ(Inhalt(pdf).size(), groesse);
    }
}

} // namespace
