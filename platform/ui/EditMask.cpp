/*
 * Parses a mask once into a list of positions, each a literal or a slot with its letter case, and
 * everything else walks that list. The display text has one character per position, so both share
 * an index; the stored text may be shorter, since literals can be dropped and a date's year
 * varies. toStored and toDisplay convert between the two, while qtInputMask writes the same
 * positions in Qt's syntax. After construction the object is only read.
 */
#include "EditMask.h"

namespace ctb::ui {

namespace {
bool isSlotChar(QChar c)
{
    switch (c.unicode()) {
    case '0': case '9': case '#': case 'L': case 'l': case 'A': case 'a': case 'C': case 'c':
        return true;
    default:
        return false;
    }
}
}  // namespace

bool EditMask::Position::required() const
{
    // The literal test is needed because an escaped "\0" is kept as a literal whose character is
    // also '0'.
    return !literal && (ch == u'0' || ch == u'L' || ch == u'A' || ch == u'C');
}

EditMask::EditMask(const QString& mask)
{
    // Sections are split on unescaped ';' only.
    QStringList sections{QString()};
    // The backslash stays in its section, since the body loop below still needs it to make the
    // next character a literal. After two splits, further semicolons remain in the third section.
    for (qsizetype i = 0; i < mask.size(); ++i) {
        if (mask[i] == u'\\' && i + 1 < mask.size()) {
            sections.last() += mask.mid(i, 2);
            ++i;
        } else if (mask[i] == u';' && sections.size() < 3) {
            sections << QString();
        } else {
            sections.last() += mask[i];
        }
    }
    // Any text but "0" keeps the literals, an empty section included.
    if (sections.size() > 1)
        m_keepLiterals = sections[1].trimmed() != u"0";
    if (sections.size() > 2 && !sections[2].isEmpty())
        m_blank = sections[2][0];

    const QString& body = sections[0];
    // The case in force is copied into each slot as it is added, so the case marks take no
    // position themselves.
    Case current = Case::None;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c == u'!') {
            m_leadingBlanks = true;
        } else if (c == u'<' && i + 1 < body.size() && body[i + 1] == u'>') {
            current = Case::None;
            ++i;
        } else if (c == u'>') {
            current = Case::Upper;
        } else if (c == u'<') {
            current = Case::Lower;
        } else if (c == u'\\' && i + 1 < body.size()) {
            m_positions.append({true, body[++i], Case::None});
        } else if (isSlotChar(c)) {
            m_positions.append({false, c, current});
        } else {
            m_positions.append({true, c == u'_' ? QChar(u' ') : c, Case::None});
        }
    }
    // A date: two digits, '/', two digits, '/', a year of two or four digits.
    auto digit = [this](int i) { return !m_positions[i].literal && (m_positions[i].ch == u'0' || m_positions[i].ch == u'9'); };
    auto slash = [this](int i) { return m_positions[i].literal && m_positions[i].ch == u'/'; };
    const int n = length();
    // The length test comes first: it keeps the fixed indexes 0 to 5 within the list.
    if ((n == 8 || n == 10) && digit(0) && digit(1) && slash(2) && digit(3) && digit(4) && slash(5)) {
        bool year = true;
        for (int i = 6; i < n; ++i)
            year = year && digit(i);
        // Taken before the list grows: "99/99/99" gives 2 here, then gets two more slots and a
        // length of 10. Those are optional, so isComplete accepts a two-digit year.
        if (year) {
            m_yearDigits = n - 6;
            // Room for a four-digit year in a mask that writes two.
            while (length() < 10)
                m_positions.append({false, QChar(u'9'), Case::None});
        }
    }
}

QString EditMask::qtInputMask(bool asWritten) const
{
    if (isEmpty())
        return {};
    static const QString qtSpecial = QStringLiteral("AaNnXx90Dd#HhBb><!{}[]\\");
    QString out;
    Case current = Case::None;
    // Leaves out the slots the constructor added: "99/99/99" gives "00/00/00;_" as written, else
    // "00/00/0000;_".
    const int shown = asWritten && isDate() ? 6 + m_yearDigits : length();
    for (const Position& p : m_positions.first(shown)) {
        if (p.literal) {
            if (qtSpecial.contains(p.ch))
                out += u'\\';
            out += p.ch;
            continue;
        }
        if (p.letterCase != current) {
            out += p.letterCase == Case::Upper ? u'>' : p.letterCase == Case::Lower ? u'<' : u'!';
            current = p.letterCase;
        }
        switch (p.ch.unicode()) {
        case '0': out += u'9'; break;  // the two dialects swap required and optional digits
        case '9': out += u'0'; break;
        case '#': out += u'#'; break;
        case 'L': out += u'A'; break;
        case 'l': out += u'a'; break;
        case 'A': out += u'N'; break;
        case 'a': out += u'n'; break;
        case 'C': out += u'X'; break;
        case 'c': out += u'x'; break;
        }
    }
    return out + u';' + m_blank;
}

QChar EditMask::displayAt(const QString& display, int i) const
{
    // A display text shorter than the mask reads as blank from its end on, which is how
    // emptyStored can pass an empty string.
    const QChar c = i < display.size() ? display[i] : m_blank;
    return c == m_blank ? QChar(u' ') : c;
}

QString EditMask::toStored(const QString& display) const
{
    QString out;
    QString run;
    QList<Case> cases;  // of the run's positions
    // The case is the one of the position a character lands in once pushed, so
    // that the stored text shown again is stored the same.
    int runs = 0;
    // Ends a run at each literal and at the end of the mask; spaces inside a run are squeezed out
    // before padding. A date has two slashes, so its third run is the year, and "24__" is stored
    // as "24" without padding.
    auto flush = [&] {
        const QString typed = QString(run).remove(u' ');
        if (isDate() && ++runs == 3) {
            // The year: as typed, or the mask's blanks.
            out += typed.isEmpty() ? QString(m_yearDigits, u' ') : typed;
            run.clear();
            cases.clear();
            return;
        }
        const QString pad(run.size() - typed.size(), u' ');
        const QString placed = m_leadingBlanks ? pad + typed : typed + pad;
        // Under "!>L<l" the display "A_" becomes " a": the letter moves to the second slot and
        // takes its lower case.
        for (qsizetype j = 0; j < placed.size(); ++j)
            out += cases[j] == Case::Upper ? placed[j].toUpper() : cases[j] == Case::Lower ? placed[j].toLower() : placed[j];
        run.clear();
        cases.clear();
    };
    for (int i = 0; i < length(); ++i) {
        const Position& p = m_positions[i];
        if (p.literal) {
            flush();
            if (m_keepLiterals)
                out += p.ch;
        } else {
            run += displayAt(display, i);
            cases << p.letterCase;
        }
    }
    flush();
    return out;
}

QString EditMask::toDisplay(const QString& stored) const
{
    QString out;
    qsizetype next = 0;  // read position in the stored text
    for (const Position& p : m_positions) {
        if (p.literal) {
            out += p.ch;
            // Skips one stored character without comparing it to the literal, so the stored text
            // must have been written under the same literal setting.
            if (m_keepLiterals)
                ++next;
            continue;
        }
        // Stored text that ends early leaves the remaining slots blank: "25/03/24" shows as
        // "25/03/24__".
        QChar c = next < stored.size() ? stored[next] : QChar(u' ');
        ++next;
        if (p.letterCase == Case::Upper)
            c = c.toUpper();
        else if (p.letterCase == Case::Lower)
            c = c.toLower();
        out += c == u' ' ? m_blank : c;
    }
    return out;
}

bool EditMask::isComplete(const QString& display) const
{
    for (int i = 0; i < length(); ++i)
        if (m_positions[i].required() && displayAt(display, i) == u' ')
            return false;
    return true;
}

bool EditMask::isBlank(const QString& display) const
{
    for (int i = 0; i < length(); ++i)
        if (!m_positions[i].literal && displayAt(display, i) != u' ')
            return false;
    return true;
}

}  // namespace ctb::ui
