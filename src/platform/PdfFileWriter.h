#pragma once

// A PDF file of pages in points (72 per inch, origin at the top-left corner, y downwards),
// each page drawn through a TCanvas. Text is embedded as font subsets, so every viewer shows
// the same and the text can be searched and copied.
//
// The document is drawn into memory; EndDoc writes it to a temporary file beside the target,
// checking every write, and replaces the target only when all of it is on the disk: a run that
// fails half-way, or a disk that fills up, never leaves a broken file in place of a good one.

#include "Canvas.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QBuffer;
class QPainter;
class QPdfWriter;
class QSaveFile;

class TPDFFileWriter {
public:
    // Opens the file that receives the finished document: a QSaveFile for FileName unless a
    // test hands in a device of its own (one whose disk fills up, say).
    using TDateiOeffner = std::function<std::unique_ptr<QSaveFile>(const QString& FileName)>;

    explicit TPDFFileWriter(const QString& FileName, TDateiOeffner Oeffner = {});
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
    // Ends the last page, writes the file and puts it in place of the target; raises Exception
    // with the system's reason when the file cannot be written completely.
    void EndDoc();

    // The current page's canvas (in points); valid between BeginDoc and EndDoc.
    TPainterCanvas& Canvas();
    bool Printing() const { return m_painter != nullptr; }
    int PageNumber() const { return m_pageNumber; }
    const QString& FileName() const { return m_fileName; }

private:
    void Discard();

    QString m_fileName;
    TDateiOeffner m_oeffner;
    std::unique_ptr<QSaveFile> m_file;
    QByteArray m_dokument;
    std::unique_ptr<QBuffer> m_puffer;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<TPainterCanvas> m_canvas;
    int m_pageNumber = 0;
};
