#include "PdfFileWriter.h"

#include "Exception.h"

#include <QBuffer>
#include <QDir>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <cerrno>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const QString& verb, const QString& fileName, const QString& reason) {
    throw Exception(QStringLiteral("Die PDF-Datei \"%1\" kann nicht %2 werden: %3")
                        .arg(QDir::toNativeSeparators(fileName), verb, reason));
}

// Writes all of data; empty when it arrived, else the reason. A disk that fills up takes part
// of a write without complaint, so a short write is followed by one for the rest, which then
// fails with the system's reason.
QString AllesSchreiben(QIODevice& file, const QByteArray& data) {
    qint64 geschrieben = 0;
    while (geschrieben < data.size()) {
        const qint64 n = file.write(data.constData() + geschrieben, data.size() - geschrieben);
        if (n <= 0)
            return file.errorString();
        geschrieben += n;
    }
    return {};
}

// Waits until the file's content is on the disk; empty when it is, else the reason. Some file
// systems only say at this point that the space ran out; Qt's own sync ignores that.
QString AufDieDisk(QFileDevice& file) {
    if (!file.flush())
        return file.errorString();
    if (::fsync(file.handle()) == 0 || errno == EINVAL || errno == ENOTSUP)
        return {}; // a file that cannot be synced (a pipe, say) has nothing to wait for
    return qt_error_string(errno);
}

std::unique_ptr<QSaveFile> SaveFileOeffnen(const QString& FileName) {
    return std::make_unique<QSaveFile>(FileName);
}

} // namespace

TPDFFileWriter::TPDFFileWriter(const QString& FileName, TDateiOeffner Oeffner)
    : m_fileName(FileName), m_oeffner(Oeffner ? std::move(Oeffner) : SaveFileOeffnen) {}

TPDFFileWriter::~TPDFFileWriter() {
    Discard();
}

void TPDFFileWriter::Discard() {
    m_canvas.reset();
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
    m_writer.reset();
    m_puffer.reset();
    m_dokument.clear();
    // Without commit the temporary file goes and the target keeps what it had.
    if (m_file)
        m_file->cancelWriting();
    m_file.reset();
}

void TPDFFileWriter::BeginDoc() {
    Discard();
    m_file = m_oeffner(m_fileName);
    // Unbuffered: every write reaches the file at once and says how much of it arrived.
    if (m_fileName.isEmpty() || !m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const QString reason = m_fileName.isEmpty() ? QStringLiteral("Kein Dateiname angegeben.")
                                                    : m_file->errorString();
        m_file.reset();
        Fail(QStringLiteral("angelegt"), m_fileName, reason);
    }
    // The PDF engine does not look at what its writes return, so it never writes to a disk.
    m_puffer = std::make_unique<QBuffer>(&m_dokument);
    m_puffer->open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(m_puffer.get());
    // One device unit is one point, so canvas sizes are points as the report gives them.
    m_writer->setResolution(72);
    m_writer->setPageLayout(QPageLayout(QPageSize(QSizeF(Width, Height), QPageSize::Point),
                                        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                        QPageLayout::Point));
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_writer.get())) {
        Discard();
        Fail(QStringLiteral("angelegt"), m_fileName, QStringLiteral("PDF-Ausgabe nicht möglich."));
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
        Fail(QStringLiteral("geschrieben"), m_fileName,
             QStringLiteral("Neue Seite nicht möglich."));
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
    m_puffer.reset();
    QString reason = ended ? QString() : QStringLiteral("PDF-Dokument unvollständig.");
    if (reason.isEmpty())
        reason = AllesSchreiben(*m_file, m_dokument);
    if (reason.isEmpty())
        reason = AufDieDisk(*m_file);
    if (!reason.isEmpty()) {
        Discard();
        Fail(QStringLiteral("geschrieben"), m_fileName, reason);
    }
    m_dokument.clear();
    if (!m_file->commit()) {
        reason = m_file->errorString();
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
