#include "PdfFileWriter.h"

#include "Exception.h"

#include <QDir>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

[[noreturn]] void Fail(const QString& verb, const QString& fileName, const QString& reason) {
    throw Exception(QStringLiteral("Die PDF-Datei \"%1\" kann nicht %2 werden: %3")
                        .arg(QDir::toNativeSeparators(fileName), verb, reason));
}

} // namespace

TPDFFileWriter::TPDFFileWriter(const QString& FileName) : m_fileName(FileName) {}

TPDFFileWriter::~TPDFFileWriter() {
    Discard();
}

void TPDFFileWriter::Discard() {
    m_canvas.reset();
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
    m_writer.reset();
    // Without commit the temporary file goes and the target keeps what it had.
    if (m_file)
        m_file->cancelWriting();
    m_file.reset();
}

void TPDFFileWriter::BeginDoc() {
    Discard();
    m_file = std::make_unique<QSaveFile>(m_fileName);
    if (m_fileName.isEmpty() || !m_file->open(QIODevice::WriteOnly)) {
        const QString reason = m_fileName.isEmpty() ? QStringLiteral("Kein Dateiname angegeben.")
                                                    : m_file->errorString();
        m_file.reset();
        Fail(QStringLiteral("angelegt"), m_fileName, reason);
    }
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    // One device unit is one point, so canvas sizes are points as the report gives them.
    m_writer->setResolution(72);
    m_writer->setPageLayout(QPageLayout(QPageSize(QSizeF(Width, Height), QPageSize::Point),
                                        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                        QPageLayout::Point));
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_writer.get())) {
        const QString reason = m_file->errorString();
        Discard();
        Fail(QStringLiteral("angelegt"), m_fileName, reason);
    }
    // Pictures go in without JPEG's smears: graphs of thin lines and text stay crisp and,
    // being mostly one colour, compress smaller as well.
    m_painter->setRenderHint(QPainter::LosslessImageRendering, true);
    m_canvas = std::make_unique<TPainterCanvas>(*m_painter);
    m_pageNumber = 1;
}

void TPDFFileWriter::NewPage() {
    if (!Printing())
        throw Exception(QStringLiteral("Kein PDF-Dokument begonnen."));
    if (!m_writer->newPage())
        Fail(QStringLiteral("geschrieben"), m_fileName, m_file->errorString());
    // A fresh canvas for the page that keeps the state the last one ended with.
    auto next = std::make_unique<TPainterCanvas>(*m_painter);
    next->FillColor = m_canvas->FillColor;
    next->StrokeColor = m_canvas->StrokeColor;
    next->StrokeThickness = m_canvas->StrokeThickness;
    next->Font = m_canvas->Font;
    m_canvas = std::move(next);
    ++m_pageNumber;
}

void TPDFFileWriter::EndDoc() {
    if (!Printing())
        throw Exception(QStringLiteral("Kein PDF-Dokument begonnen."));
    m_canvas.reset();
    // end() writes the last page and the file's trailer.
    const bool ended = m_painter->end();
    m_painter.reset();
    m_writer.reset();
    // The writer does not look at what its writes return: the file's own error (a full disk,
    // say) tells whether all of it arrived.
    if (!ended || !m_file->flush() || m_file->error() != QFileDevice::NoError) {
        const QString reason = m_file->errorString();
        Discard();
        Fail(QStringLiteral("geschrieben"), m_fileName, reason);
    }
    if (!m_file->commit()) {
        const QString reason = m_file->errorString();
        m_file.reset();
        Fail(QStringLiteral("geschrieben"), m_fileName, reason);
    }
    m_file.reset();
}

TPainterCanvas& TPDFFileWriter::Canvas() {
    if (!m_canvas)
        throw Exception(QStringLiteral("Kein PDF-Dokument begonnen."));
    return *m_canvas;
}
