#include "uMemIniFile.h"

#include "Exception.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <array>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; the five codes it leaves free keep
// their value, as Windows itself decodes them.
constexpr std::array<char16_t, 32> Cp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString DecodeCp1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char b : bytes) {
        const auto c = static_cast<unsigned char>(b);
        *out++ = QChar(c >= 0x80 && c < 0xA0 ? Cp1252High[c - 0x80] : char16_t{c});
    }
    return text;
}

// verb: "gelesen" or "geschrieben".
[[noreturn]] void Fail(const QString& verb, const QString& fileName, const QString& reason) {
    throw Exception(QStringLiteral("Die Einstellungsdatei \"%1\" kann nicht %2 werden: %3")
                        .arg(QDir::toNativeSeparators(fileName), verb, reason));
}

} // namespace

TMemIniFile::TMemIniFile(const QString& FileName) : m_fileName(FileName) {
    // The user's notes in the file are written back with it.
    SetKeepComments(true);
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
    // The document itself stops at a NUL, as the station's texts do; in the user's file it
    // must not cost the rest of the file, which the next UpdateFile would drop.
    QString text = DecodeSettingsText(bytes);
    text.replace(QChar(0), QLatin1Char('\n'));
    SetAsString(text);
}

QString DecodeSettingsText(const QByteArray& bytes) {
    // A file saved as "Unicode" says so in its byte-order mark; read as bytes it would lose
    // every line.
    if (const auto bom = QStringConverter::encodingForData(bytes);
        bom && *bom != QStringConverter::Utf8)
        return QStringDecoder(*bom)(bytes);
    // The decoder drops a leading byte-order mark, which would otherwise hide the first header.
    // Stateless: a sequence cut off at the end is an error, not a wait for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // Replacement characters would be written back in place of the user's letters.
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    return DecodeCp1252(rest);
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
