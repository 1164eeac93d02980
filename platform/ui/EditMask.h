#pragma once
// Edit masks as the windows write them: "!99/99/9999;1;_".
//   mask characters: '0' required digit, '9' optional digit, '#' optional digit or
//   sign, 'L'/'l' letter (required/optional), 'A'/'a' letter or digit, 'C'/'c' any
//   character, '>' upper-case what follows, '<' lower-case, '<>' no case, '\' takes
//   the next character literally, '!' leading blanks (see toStored); anything else
//   is a literal.
//   second section: "1" keeps the literals in the stored text, "0" stores the typed
//   characters only; third section: the blank shown in empty positions.
// A date ("99/99/99", "!99/99/00", "!99/99/9999"...) takes a year of two or of four
// digits whatever its mask writes, and keeps the year as typed: "25/03/2024" is never
// cut to "25/03/20", nor "25/03/24" padded to "25/03/  24". Two-digit years are read
// by ptbr::expandYear wherever the text becomes a date.
// Pure text work: the masked edit shows the display text and stores toStored().

#include <QList>
#include <QString>

namespace ctb::ui {

class EditMask {
public:
    EditMask() = default;
    explicit EditMask(const QString& mask);

    bool isEmpty() const { return m_positions.isEmpty(); }
    // Day, month and year.
    bool isDate() const { return m_yearDigits > 0; }
    int length() const { return int(m_positions.size()); }
    QChar blank() const { return m_blank; }
    bool keepsLiterals() const { return m_keepLiterals; }

    // The same mask in QLineEdit::setInputMask syntax; `asWritten`: a date's year
    // with the digits its mask writes, for showing it when nothing is typed in it.
    QString qtInputMask(bool asWritten = false) const;
    // The year digits a date's mask writes (2 or 4); 0 for any other mask.
    int yearDigits() const { return m_yearDigits; }

    // Display text (one character per position, blank() where nothing was typed)
    // to the stored text: unfilled positions become spaces; literals are kept or
    // dropped by the second section. Within each run of typed positions the
    // characters are pushed right, leaving the blanks leading, when the mask has
    // '!', and pushed left otherwise ("5_/03/2024" -> " 5/03/2024" under '!').
    QString toStored(const QString& display) const;
    // Stored text back to the display text.
    QString toDisplay(const QString& stored) const;
    // The stored text of an untouched edit ("  /  /    ").
    QString emptyStored() const { return toStored(QString()); }

    // Every required position is filled.
    bool isComplete(const QString& display) const;
    // Nothing typed at all.
    bool isBlank(const QString& display) const;

private:
    enum class Case { None, Upper, Lower };
    struct Position {
        bool literal = false;
        QChar ch;  // the literal, or the mask character of a slot
        Case letterCase = Case::None;
        bool required() const;
    };
    QChar displayAt(const QString& display, int i) const;

    QList<Position> m_positions;
    bool m_keepLiterals = true;
    bool m_leadingBlanks = false;
    int m_yearDigits = 0;  // of a date, as its mask writes the year
    QChar m_blank = u'_';
};

}  // namespace ctb::ui
