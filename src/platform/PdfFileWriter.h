#pragma once

// A PDF file of pages in points (72 per inch, origin at the top-left corner, y downwards),
// each page drawn through a TCanvas. Text is embedded as font subsets, so every viewer shows
// the same and the text can be searched and copied.
//
// The document goes to a temporary file beside the target and replaces the target only when
// EndDoc has completed it: a run that fails half-way never leaves a broken file in place of a
// good one.

#include "Canvas.h"

#include <QString>
#include <memory>

class QPainter;
class QPdfWriter;
class QSaveFile;

class TPDFFileWriter {
public:
    explicit TPDFFileWriter(const QString& FileName);
    // A document still open is discarded: the target stays as it was.
    ~TPDFFileWriter();
    TPDFFileWriter(const TPDFFileWriter&) = delete;
    TPDFFileWriter& operator=(const TPDFFileWriter&) = delete;

    // Page size in points, set before BeginDoc. PDF viewers and Qt know page boxes in whole
    // points, so the file's page is the nearest standard size (A4 for the defaults).
    double Width = 595.14;
    double Height = 841.698;

    // Opens the temporary file and begins the document and its first page; raises Exception
    // with the system's reason when the file cannot be created.
    void BeginDoc();
    // Ends the current page and begins the next one.
    void NewPage();
    // Ends the last page, completes the file and puts it in place of the target; raises
    // Exception with the reason when the file cannot be written.
    void EndDoc();

    // The current page's canvas (in points); valid between BeginDoc and EndDoc.
    TPainterCanvas& Canvas();
    bool Printing() const { return m_painter != nullptr; }
    int PageNumber() const { return m_pageNumber; }
    const QString& FileName() const { return m_fileName; }

private:
    void Discard();

    QString m_fileName;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<TPainterCanvas> m_canvas;
    int m_pageNumber = 0;
};
