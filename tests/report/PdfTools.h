#pragma once

// Reading a written PDF back with poppler's command-line tools, as any other viewer would.

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace pdftools {

// Output of a tool run (stdout); fails the current test when the tool does not finish
// cleanly.
QString Run(const QString& program, const QStringList& args);

struct TInfo {
    int Pages = 0;
    double Width = 0; // points
    double Height = 0;
    QString PageSizeLine; // pdfinfo's "Page size:" value, e.g. "595 x 842 pts (A4)"
};
TInfo Info(const QString& pdf);

// Text of every page line by line as it stands on the page (pdftotext -layout).
QStringList PageTexts(const QString& pdf);

// One word with its box in points from the page's top-left corner.
struct TWord {
    int Page = 0; // from 1
    QString Text;
    QRectF Box;
    double LeftMm() const { return Box.left() / 2.834; }
    double RightMm() const { return Box.right() / 2.834; }
    double TopMm() const { return Box.top() / 2.834; }
    double BottomMm() const { return Box.bottom() / 2.834; }
};
QList<TWord> Words(const QString& pdf);
// The words of one page.
QList<TWord> WordsOfPage(const QList<TWord>& words, int page);
// The first word with this text (on any page when page is 0); an empty word when none.
TWord FindWord(const QList<TWord>& words, const QString& text, int page = 0);

// Font lines of pdffonts: name, type, embedded.
struct TFontInfo {
    QString Name;
    QString Type;
    bool Embedded = false;
};
QList<TFontInfo> Fonts(const QString& pdf);

// Page rendered at dpi (pdftoppm).
QImage Render(const QString& pdf, int page, int dpi);

} // namespace pdftools
