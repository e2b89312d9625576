/*
 * Holds an ini document in memory. SetAsString splits a text into trimmed lines, sorting them into
 * a preamble and sections, and AsString renders them back. Each section's key lines are stored as
 * one "name=value" string. Lookups of section names, and of line names within a section, go
 * through NameIndex hash tables: one in Impl for the sections and one per Section for its lines.
 * An index is rebuilt lazily on the first lookup after Invalidate. Appending keeps a valid index
 * valid. Removing lines or sections, or changing case sensitivity, invalidates it, because
 * positions or keys no longer match.
 */
#include "uStringIniFile.h"

#include <QHash>
#include <QStringView>
#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Blanks of the ini syntax: space and every control character, nothing beyond code 32.
bool IsBlank(QChar c) {
    // Codes 0 to 32 count as blank, so tab, CR, LF and NUL are trimmed, but 0xA0 (no-break space)
    // is not.
    return c.unicode() <= 32;
}

// Example: "  a=b\t" gives "a=b"; an all-blank input gives an empty view.
QStringView Trim(QStringView s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

// The name of a held line: the text before its first "="; a line without "=" has none.
bool LineName(QStringView line, QStringView& name) {
    // The name is not trimmed here. "a=b=c" gives "a", and "=x" gives an empty name, which still
    // counts as a name.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    name = line.first(eq);
    return true;
}

// A hash index of names with 256 buckets, chained through the entry list. It is built from
// the list in reverse order so that the first of several equal names heads its chain.
class NameIndex {
public:
    bool Valid() const { return m_valid; }
    void Invalidate() {
        m_valid = false;
        m_entries.clear();
    }

    // Each push becomes the head of its bucket's chain. Pushing from the last position to the
    // first therefore leaves the lowest position in front. Example: equal names at 3 and 0 are
    // pushed as 3, then 0, so Find returns 0.
    template <class NameAt> void Rebuild(qsizetype count, NameAt nameAt, bool caseSensitive) {
        m_heads.fill(-1);
        m_entries.clear();
        m_entries.reserve(static_cast<std::size_t>(count));
        for (qsizetype i = count - 1; i >= 0; --i) {
            QStringView name;
            if (nameAt(i, name))
                Push(Key(name, caseSensitive), i);
        }
        m_valid = true;
    }

    // Position of the first entry with this key, or -1.
    qsizetype Find(const QString& key) const {
        // Buckets are shared by different keys, so every entry on the chain is compared by its
        // full key.
        for (int e = m_heads[Bucket(key)]; e >= 0; e = m_entries[static_cast<std::size_t>(e)].next)
            if (m_entries[static_cast<std::size_t>(e)].key == key)
                return m_entries[static_cast<std::size_t>(e)].pos;
        return -1;
    }

    // Keeps a valid index valid when a name is appended at the end of its list.
    void Appended(QStringView name, qsizetype pos, bool caseSensitive) {
        // An invalid index is left invalid for the next Rebuild. An already present key is not
        // pushed, so an earlier equal name stays the one found.
        if (!m_valid)
            return;
        QString key = Key(name, caseSensitive);
        if (Find(key) < 0)
            Push(std::move(key), pos);
    }

    static QString Key(QStringView name, bool caseSensitive) {
        // Full Unicode upper-case mapping, so umlauts and "ß"/"SS" meet.
        return caseSensitive ? name.toString() : name.toString().toUpper();
    }

private:
    struct Entry {
        QString key;
        qsizetype pos;
        int next;
    };

    // The low eight bits of the hash pick one of the 256 chain heads.
    static std::size_t Bucket(const QString& key) { return qHash(key) & 0xFF; }

    // The new entry links to the old head and becomes the new head. Positions in the chain are
    // ints.
    void Push(QString key, qsizetype pos) {
        const std::size_t b = Bucket(key);
        m_entries.push_back(Entry{std::move(key), pos, m_heads[b]});
        m_heads[b] = static_cast<int>(m_entries.size() - 1);
    }

    // -1 ends a chain. Rebuild fills every head with it before any entry is pushed.
    std::array<int, 256> m_heads{};
    std::vector<Entry> m_entries;
    bool m_valid = false;
};

struct Section {
    QString name;
    QStringList lines;
    // Mutable because const lookups rebuild the index.
    mutable NameIndex index; // of the line names
};

} // namespace

struct TStringIniFile::Impl {
    // Sections are held by pointer so that GetCompleteSection's result survives appends.
    std::vector<std::unique_ptr<Section>> sections;
    mutable NameIndex index; // of the section names
    bool caseSensitive = false;
    bool keepComments = false;
    QStringList preamble; // comments and other lines before the first section, when kept

    // Returns the first section of that name, or nullptr when there is none.
    Section* Find(const QString& name) const {
        if (!index.Valid())
            index.Rebuild(
                static_cast<qsizetype>(sections.size()),
                [this](qsizetype i, QStringView& n) {
                    n = sections[static_cast<std::size_t>(i)]->name;
                    return true;
                },
                caseSensitive);
        const qsizetype pos = index.Find(NameIndex::Key(name, caseSensitive));
        return pos < 0 ? nullptr : sections[static_cast<std::size_t>(pos)].get();
    }

    // Returns the position in s.lines of the first line whose name matches, or -1.
    qsizetype FindLine(const Section& s, const QString& ident) const {
        if (!s.index.Valid())
            s.index.Rebuild(
                s.lines.size(),
                [&s](qsizetype i, QStringView& n) { return LineName(s.lines.at(i), n); },
                caseSensitive);
        return s.index.Find(NameIndex::Key(ident, caseSensitive));
    }

    // Equal names are not checked. SetAsString can create duplicate sections, and lookups then
    // find only the first.
    Section& Append(const QString& name) {
        auto s = std::make_unique<Section>();
        s->name = name;
        sections.push_back(std::move(s));
        index.Appended(name, static_cast<qsizetype>(sections.size() - 1), caseSensitive);
        return *sections.back();
    }

    // Each section's line index goes away with its section.
    void RemoveAll() {
        sections.clear();
        preamble.clear();
        index.Invalidate();
    }
};

TStringIniFile::TStringIniFile() : d(std::make_unique<Impl>()) {}

TStringIniFile::~TStringIniFile() = default;

// The first pass computes the exact length so the string is allocated once. Example: section "A"
// with line "x=1" gives "[A]\nx=1\n\n", 1+3+1 plus 3+1 = 9 characters.
QString TStringIniFile::AsString() const {
    qsizetype total = 0;
    for (const QString& line : d->preamble)
        total += line.size() + 1;
    for (const auto& s : d->sections) {
        total += s->name.size() + 3 + 1; // "[name]" LF and the closing empty line
        for (const QString& line : s->lines)
            total += line.size() + 1;
    }
    QString out;
    out.reserve(total);
    for (const QString& line : d->preamble) {
        out += line;
        out += QLatin1Char('\n');
    }
    for (const auto& s : d->sections) {
        out += QLatin1Char('[');
        out += s->name;
        out += QLatin1String("]\n");
        for (const QString& line : s->lines) {
            out += line;
            out += QLatin1Char('\n');
        }
        out += QLatin1Char('\n');
    }
    return out;
}

void TStringIniFile::SetAsString(const QString& text) {
    d->RemoveAll();

    QStringView rest(text);
    // A NUL ends the text: whatever follows is not part of the document.
    const qsizetype nul = rest.indexOf(QChar(0));
    if (nul >= 0)
        rest = rest.first(nul);

    Section* current = nullptr;
    qsizetype pos = 0;
    const qsizetype size = rest.size();
    while (pos < size) {
        qsizetype end = pos;
        while (end < size && rest[end] != QLatin1Char('\r') && rest[end] != QLatin1Char('\n'))
            ++end;
        const QStringView line = Trim(rest.sliced(pos, end - pos));
        // CR LF counts as one line end; a lone CR or LF as one as well.
        pos = end;
        // "a\r\nb" gives the lines "a" and "b". "a\n\rb" gives "a", an empty line (skipped) and
        // "b".
        if (pos < size && rest[pos] == QLatin1Char('\r'))
            ++pos;
        if (pos < size && rest[pos] == QLatin1Char('\n'))
            ++pos;

        if (line.isEmpty())
            continue;
        // Only ";" starts a comment; "#" lines are treated like any other line.
        const bool comment = line.front() == QLatin1Char(';');
        // "[ Name ]" opens a section named "Name", and "[]" opens one with an empty name. A lone
        // "[" is not a header.
        if (!comment && line.size() >= 2 && line.front() == QLatin1Char('[') &&
            line.back() == QLatin1Char(']')) {
            current = &d->Append(Trim(line.sliced(1, line.size() - 2)).toString());
            continue;
        }
        if (comment || !current) {
            // Kept verbatim where they stood, as lines that name no key.
            if (d->keepComments)
                (current ? current->lines : d->preamble).append(line.toString());
            continue;
        }
        // A line without "=" inside a section is kept even when comments are not.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            current->lines.append(line.toString());
            continue;
        }
        // Only the first "=" splits: "  a = b=c " is held as "a=b=c".
        const QStringView name = Trim(line.first(eq));
        const QStringView value = Trim(line.sliced(eq + 1));
        QString held;
        held.reserve(name.size() + 1 + value.size());
        held += name;
        held += QLatin1Char('=');
        held += value;
        current->lines.append(std::move(held));
    }
}

int TStringIniFile::SectionCount() const {
    return static_cast<int>(d->sections.size());
}

QString TStringIniFile::Sections(int aIndex) const {
    if (aIndex < 0 || aIndex >= SectionCount())
        return {};
    return d->sections[static_cast<std::size_t>(aIndex)]->name;
}

bool TStringIniFile::CaseSensitive() const {
    return d->caseSensitive;
}

void TStringIniFile::SetCaseSensitive(bool value) {
    // Keys are stored upper-cased when case is ignored, so every index built under the old setting
    // would give wrong matches.
    if (d->caseSensitive == value)
        return;
    d->caseSensitive = value;
    d->index.Invalidate();
    for (const auto& s : d->sections)
        s->index.Invalidate();
}

// The value is the text after the first "=". An empty value is returned as empty, not as Default.
QString TStringIniFile::ReadString(const QString& Section, const QString& Ident,
                                   const QString& Default) const {
    const ::Section* s = d->Find(Section);
    if (!s)
        return Default;
    const qsizetype pos = d->FindLine(*s, Ident);
    if (pos < 0)
        return Default;
    const QString& line = s->lines.at(pos);
    return line.sliced(line.indexOf(QLatin1Char('=')) + 1);
}

// Ident and Value are stored untrimmed. A missing section is appended at the end, and an existing
// line is replaced where it stands.
void TStringIniFile::WriteString(const QString& Section, const QString& Ident,
                                 const QString& Value) {
    ::Section* s = d->Find(Section);
    if (!s)
        s = &d->Append(Section);
    QString line;
    line.reserve(Ident.size() + 1 + Value.size());
    line += Ident;
    line += QLatin1Char('=');
    line += Value;
    const qsizetype pos = d->FindLine(*s, Ident);
    if (pos >= 0) {
        // The replaced line keeps its name, so the line index stays valid.
        s->lines[pos] = std::move(line);
        return;
    }
    s->lines.append(std::move(line));
    QStringView name;
    if (LineName(s->lines.constLast(), name))
        s->index.Appended(name, s->lines.size() - 1, d->caseSensitive);
}

// Gives one entry per line, in order: the name, or an empty string for a line without "=".
// Duplicate names appear each time.
void TStringIniFile::ReadSection(const QString& Section, QStringList& Strings) const {
    Strings.clear();
    const ::Section* s = d->Find(Section);
    if (!s)
        return;
    Strings.reserve(s->lines.size());
    for (const QString& line : s->lines) {
        QStringView name;
        Strings.append(LineName(line, name) ? name.toString() : QString());
    }
}

void TStringIniFile::ReadSections(QStringList& Strings) const {
    Strings.clear();
    Strings.reserve(static_cast<qsizetype>(d->sections.size()));
    for (const auto& s : d->sections)
        Strings.append(s->name);
}

// The lines are copied as held, including kept comment lines.
void TStringIniFile::ReadSectionValues(const QString& Section, QStringList& Strings) const {
    Strings.clear();
    if (const ::Section* s = d->Find(Section))
        Strings = s->lines;
}

// Only the first section of that name is removed. Later sections move up one position, so the
// section index is invalidated.
void TStringIniFile::EraseSection(const QString& Section) {
    const ::Section* s = d->Find(Section);
    if (!s)
        return;
    for (auto it = d->sections.begin(); it != d->sections.end(); ++it) {
        if (it->get() == s) {
            d->sections.erase(it);
            break;
        }
    }
    d->index.Invalidate();
}

void TStringIniFile::DeleteKey(const QString& Section, const QString& Ident) {
    ::Section* s = d->Find(Section);
    if (!s)
        return;
    const qsizetype pos = d->FindLine(*s, Ident);
    if (pos < 0)
        return;
    // The lines after the removed one shift down by one, so the stored positions no longer hold.
    s->lines.removeAt(pos);
    s->index.Invalidate();
}

void TStringIniFile::UpdateFile() {}

void TStringIniFile::SetKeepComments(bool value) {
    d->keepComments = value;
}

// A missing key reads as Default through "J" or "N". Any other stored text, such as "Ja" or an
// empty value, gives false.
bool TStringIniFile::ReadBoolJN(const QString& Section, const QString& Ident, bool Default) const {
    const QString v =
        ReadString(Section, Ident, Default ? QStringLiteral("J") : QStringLiteral("N"));
    // Only the letters a to z are upper-cased, so "j" is true as well.
    return v.size() == 1 && (v.at(0) == QLatin1Char('J') || v.at(0) == QLatin1Char('j'));
}

void TStringIniFile::WriteBoolJN(const QString& Section, const QString& Ident, bool Value) {
    WriteString(Section, Ident, Value ? QStringLiteral("J") : QStringLiteral("N"));
}

// The pointer survives appends because sections are held by pointer. It does not survive the
// removal of its section by Clear, SetAsString or EraseSection.
const QStringList* TStringIniFile::GetCompleteSection(const QString& aSection) const {
    const ::Section* s = d->Find(aSection);
    return s ? &s->lines : nullptr;
}

// Case sensitivity and the comment setting are kept.
void TStringIniFile::Clear() {
    d->RemoveAll();
}
