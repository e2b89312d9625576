#include "uMemIniFile.h"

#include "Exception.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// verb: "gelesen" or "geschrieben".
[[noreturn]] void Fail(const QString& verb, const QString& fileName, const QString& reason) {
    throw Exception(QStringLiteral("Die Einstellungsdatei \"%1\" kann nicht %2 werden: %3")
                        .arg(QDir::toNativeSeparators(fileName), verb, reason));
}

} // namespace

TMemIniFile::TMemIniFile(const QString& FileName) : m_fileName(FileName) {
    QFile f(m_fileName);
    if (!f.exists())
        return; // first start: every key takes its default
    // A file that is there but cannot be read must not be taken for an empty one: the next
    // UpdateFile would replace the user's presets with nothing.
    if (!f.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("gelesen"), m_fileName, f.errorString());
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        Fail(QStringLiteral("gelesen"), m_fileName, f.errorString());
    // The decoder drops a leading byte-order mark, which would otherwise hide the first header.
    QStringDecoder decode(QStringDecoder::Utf8);
    SetAsString(decode(bytes));
}

void TMemIniFile::UpdateFile() {
    const QString verb = QStringLiteral("geschrieben");
    QSaveFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly))
        Fail(verb, m_fileName, f.errorString());
    const QByteArray bytes = AsString().toUtf8();
    // A short write is no error to QSaveFile (it would even commit the cut text): keep writing
    // the rest until the system refuses and names its reason (a full disk, say). Flushing
    // before commit keeps that reason as well.
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = f.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += n;
    }
    if (done < bytes.size() || !f.flush()) {
        const QString reason = f.errorString();
        f.cancelWriting();
        Fail(verb, m_fileName, reason);
    }
    // Only commit replaces the old file, and only with the complete new text.
    if (!f.commit())
        Fail(verb, m_fileName, f.errorString());
}
