/*
 * Runs poppler's command-line tools on a written PDF and turns their text output into page info,
 * page texts, positioned words, font rows and rendered images. Every helper goes through Run,
 * which fails the current test and returns an empty string when a tool does not start, does not
 * finish in time or exits abnormally. The parsers then return empty or zero results instead of
 * throwing. Words numbers pages by counting page elements, and WordsOfPage and FindWord filter the
 * list it returns.
 */
#include "PdfTools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pdftools {

// Waits 5 s for the start and 30 s for the finish. On timeout it kills the tool and waits for it
// before failing. An abnormal exit or a non-zero code reports the tool's standard error.
QString Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000)) {
        ADD_FAILURE() << program.toStdString() << " did not start";
        return {};
    }
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << QString::fromUtf8(p.readAllStandardError()).toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the lines after the 6-character "Pages:" and 10-character "Page size:" labels. Example:
// "Page size:   595 x 842 pts (A4)" gives PageSizeLine "595 x 842 pts (A4)", Width 595 and Height
// 842. Fields stay 0 when a line is missing.
TInfo Info(const QString& pdf) {
    TInfo info;
    const QString out = Run(QStringLiteral("pdfinfo"), {pdf});
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Pages:")))
            info.Pages = line.mid(6).trimmed().toInt();
        if (line.startsWith(QLatin1String("Page size:"))) {
            info.PageSizeLine = line.mid(10).trimmed();
            static const QRegularExpression re(QStringLiteral("([0-9.]+) x ([0-9.]+) pts"));
            const auto m = re.match(info.PageSizeLine);
            if (m.hasMatch()) {
                info.Width = m.captured(1).toDouble();
                info.Height = m.captured(2).toDouble();
            }
        }
    }
    return info;
}

QStringList PageTexts(const QString& pdf) {
    // -layout keeps words at their positions, -enc UTF-8 matches the UTF-8 decoding in Run, and
    // the form feed separates pages.
    QStringList pages =
        Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), pdf, QStringLiteral("-")})
            .split(QLatin1Char('\f'));
    // pdftotext ends every page with a form feed, so the last piece is empty.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

namespace {

// &amp; is replaced last, so "&amp;lt;" becomes "&lt;" rather than "<".
QString Unescape(QString s) {
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

} // namespace

QList<TWord> Words(const QString& pdf) {
    QList<TWord> words;
    const QString html =
        Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // Matches either the start of a page element or a word with four coordinates (negative ones
    // allowed) and text without '<'.
    static const QRegularExpression re(
        QStringLiteral("<page |<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" "
                       "xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    // The first page match raises page to 1, so words are numbered from 1.
    int page = 0;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        TWord w;
        w.Page = page;
        w.Text = Unescape(m.captured(5));
        w.Box = QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                       QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
        words << w;
    }
    return words;
}

QList<TWord> WordsOfPage(const QList<TWord>& words, int page) {
    QList<TWord> out;
    for (const TWord& w : words)
        if (w.Page == page)
            out << w;
    return out;
}

// Page 0 matches any page. A default TWord (Page 0, empty Text) is returned when nothing matches.
TWord FindWord(const QList<TWord>& words, const QString& text, int page) {
    for (const TWord& w : words)
        if (w.Text == text && (page == 0 || w.Page == page))
            return w;
    return {};
}

QList<TFontInfo> Fonts(const QString& pdf) {
    QList<TFontInfo> fonts;
    const QStringList lines = Run(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'));
    // The dashed line below the header gives the columns: name, type, encoding, emb, ...
    int dashes = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(QLatin1String("---"))) {
            dashes = i;
            break;
        }
    if (dashes < 0)
        return fonts;
    // Column starts are 0 plus every '-' that follows a space in the dashed line. Example: "-----
    // ---- ---" gives {0, 6, 11}.
    QList<int> starts{0};
    for (int i = 1; i < lines[dashes].size(); ++i)
        if (lines[dashes][i] == QLatin1Char('-') && lines[dashes][i - 1] == QLatin1Char(' '))
            starts << i;
    for (int i = dashes + 1; i < lines.size(); ++i) {
        const QString& l = lines[i];
        // Skips blank lines, and skips all rows when fewer than 4 columns were found, since col(3)
        // is needed.
        if (l.trimmed().isEmpty() || starts.size() < 4)
            continue;
        auto col = [&](int c) {
            // The last column runs to the end of the line.
            const int end = c + 1 < starts.size() ? starts[c + 1] : static_cast<int>(l.size());
            return l.mid(starts[c], end - starts[c]).trimmed();
        };
        // Embedded is true only when the fourth column reads exactly "yes".
        fonts << TFontInfo{col(0), col(1), col(3) == QLatin1String("yes")};
    }
    return fonts;
}

QImage Render(const QString& pdf, int page, int dpi) {
    QTemporaryDir dir;
    const QString prefix = dir.path() + QStringLiteral("/page");
    // -f and -l with the same page render that page only. -singlefile names the output prefix plus
    // ".png" with no page suffix.
    Run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
         QString::number(page), QStringLiteral("-l"), QString::number(page),
         QStringLiteral("-singlefile"), pdf, prefix});
    QImage img(prefix + QStringLiteral(".png"));
    if (img.isNull())
        ADD_FAILURE() << "page " << page << " was not rendered";
    // Converted to one pixel format for comparisons. A page that failed to render stays a null
    // image.
    return img.convertToFormat(QImage::Format_RGB32);
}

} // namespace pdftools
