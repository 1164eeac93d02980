/*
 * Checks the text conversions behind masked edits, file filters and message texts, with no window
 * or database. Edit masks are followed along their whole path: translated to a Qt input mask,
 * turned from displayed into stored text, and back again. A mask has up to three parts split by
 * semicolons: the places, whether literals are stored (0 drops them), and the blank character.
 */
#include "EditMask.h"
#include "Messages.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using ctb::ui::EditMask;

TEST(EditMask, TranslatesToQtInputMasks)
{
    // The digit codes swap meaning: the mask's optional 9 is Qt's 0, and its required 0 is Qt's 9.
    // A leading '!' has no Qt counterpart here and is dropped, while "<>", which ends case
    // conversion, becomes Qt's '!'. Without a third part the blank is '_'.
    struct Case {
        const char* mask;
        const char* qt;
    } cases[] = {
        {"!99/99/9999;1;_", "00/00/0000;_"},
        {"!99/99/00;1;_", "00/00/9900;_"},  // a date: room for a four-digit year
        {"99/9999;0;_", "00/0000;_"},
        {"!99:99;1;_", "00:00;_"},
        {"l-l-l;1;_", "a-a-a;_"},
        {"9.99.99;0;_", "0.00.00;_"},
        {">LL<ll<>A;1;*", ">AA<aa!N;*"},
        {"\\AC0;1; ", "\\AX9; "},   // an escaped 'A' stays a literal for Qt too
        {"(00) 0000-0000", "(99) 9999-9999;_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditMask(QString::fromUtf8(c.mask)).qtInputMask(), QString::fromUtf8(c.qt)) << c.mask;
    // A date's year as its mask writes it, for showing a year of two digits.
    EXPECT_EQ(EditMask(QStringLiteral("!99/99/00;1;_")).qtInputMask(true), QStringLiteral("00/00/99;_"));
    // The argument affects just a date's two-digit year; a four-digit year and a mask that is no
    // date come out as they do without it.
    EXPECT_EQ(EditMask(QStringLiteral("!99/99/9999;1;_")).qtInputMask(true), QStringLiteral("00/00/0000;_"));
    EXPECT_EQ(EditMask(QStringLiteral("99/9999;0;_")).qtInputMask(true), QStringLiteral("00/0000;_"));
}

TEST(EditMask, StoresWithOrWithoutLiteralsAndBlanks)
{
    // Untyped places are stored as spaces, so the text keeps its width. Shifting works within each
    // group between literals. In ">AAA<aa!N;*" the typed "Abd1" moves one place right: b lands in
    // the third, upper-case place, d in the fourth, lower-case one, and the literal N follows,
    // giving " ABd1N".
    struct Case {
        const char* mask;
        const char* display;  // what the edit shows
        const char* stored;
        bool complete;
        bool blank;
    } cases[] = {
        {"!99/99/9999;1;_", "05/03/2024", "05/03/2024", true, false},
        {"!99/99/9999;1;_", "__/__/____", "  /  /    ", true, true},
        {"!99/99/99;1;_", "__/__/__", "  /  /  ", true, true},
        // '!': what was typed goes right, the blanks lead.
        {"!99/99/9999;1;_", "5_/03/2024", " 5/03/2024", true, false},
        {"99/99/9999;1;_", "_5/03/2024", "5 /03/2024", true, false},
        {"99/9999;0;_", "03/2024", "032024", true, false},
        {"99/9999;1;_", "03/2024", "03/2024", true, false},
        {"9.99.99.99.99;0;_", "1.01.02.__.__", "10102    ", true, false},
        {"l-l-l;1;_", "a-_-c", "a- -c", true, false},
        {"00/00;1;_", "1_/__", "1 /  ", false, false},
        {"00/00;1;_", "12/34", "12/34", true, false},
        {">LL;0;_", "ab", "AB", true, false},
        {"!99:99;1;#", "##:##", "  :  ", true, true},
        // A character pushed into another position takes that position's case.
        {">AAA<aa!N;*", "Abd1", " ABd1N", true, false},
        {">L<l", "_a", "A ", false, false},
    };
    for (const auto& c : cases) {
        const EditMask mask(QString::fromUtf8(c.mask));
        const QString display = QString::fromUtf8(c.display);
        EXPECT_EQ(mask.toStored(display), QString::fromUtf8(c.stored)) << c.mask << " " << c.display;
        // Completeness looks at the required places of the display, not at the stored text: "_a"
        // under ">L<l" is stored as "A " yet incomplete. An all-blank "99/99/9999" is complete
        // because its digits are optional.
        EXPECT_EQ(mask.isComplete(display), c.complete) << c.mask << " " << c.display;
        EXPECT_EQ(mask.isBlank(display), c.blank) << c.mask << " " << c.display;
    }
}

// A date takes a year of two or four digits whatever its mask writes, and keeps
// the year as typed; a day or month keeps the mask's blanks.
TEST(EditMask, ADateKeepsItsYearAsTypedWhateverItsMaskWrites)
{
    // Blanks after a typed year are cut, so "25/03/24__" is stored as "25/03/24" and never shifted
    // right, even under '!'. With nothing typed, the year is as wide as the mask writes it: two
    // spaces for 99, four for 9999.
    struct Case {
        const char* mask;
        const char* display;  // what the edit shows once typed
        const char* stored;
    } cases[] = {
        {"!99/99/00;1;_", "25/03/2024", "25/03/2024"},
        {"!99/99/00;1;_", "25/03/24__", "25/03/24"},
        {"!99/99/99;1;_", "25/03/2024", "25/03/2024"},
        {"99/99/99;1;_", "25/03/24__", "25/03/24"},
        {"!99/99/9999;1;_", "25/03/24__", "25/03/24"},
        {"!99/99/0000;1;_", "25/03/2024", "25/03/2024"},
        {"!99/99/99;0;_", "25/03/2024", "25032024"},
        {"!99/99/99;1;_", "5_/03/24__", " 5/03/24"},
        {"!99/99/99;1;_", "__/__/____", "  /  /  "},
        {"!99/99/9999;1;_", "__/__/____", "  /  /    "},
    };
    for (const auto& c : cases) {
        const EditMask mask(QString::fromUtf8(c.mask));
        EXPECT_TRUE(mask.isDate()) << c.mask;
        EXPECT_EQ(mask.length(), 10) << c.mask;
        EXPECT_EQ(mask.toStored(QString::fromUtf8(c.display)), QString::fromUtf8(c.stored)) << c.mask << " " << c.display;
        EXPECT_EQ(mask.toStored(mask.toDisplay(QString::fromUtf8(c.stored))), QString::fromUtf8(c.stored)) << c.mask;
    }
    // Being a date takes three groups of digits split by slashes: month and year, times, dotted
    // groups and letters do not count.
    for (const char* other : {"99/9999;0;_", "!99:99;1;_", "99/99;1;_", "99.99.99;1;_", "LL/LL/LL;1;_"})
        EXPECT_FALSE(EditMask(QString::fromLatin1(other)).isDate()) << other;
}

TEST(EditMask, StoredTextComesBackToTheSameDisplay)
{
    struct Case {
        const char* mask;
        const char* stored;
        const char* display;
    } cases[] = {
        {"!99/99/9999;1;_", "05/03/2024", "05/03/2024"},
        {"!99/99/9999;1;_", "  /  /    ", "__/__/____"},
        {"!99/99/9999;1;_", "", "__/__/____"},
        {"99/9999;0;_", "032024", "03/2024"},
        {"9.99.99.99.99;0;_", "10102", "1.01.02.__.__"},
        {">LL;1;_", "ab", "AB"},
        {">AAA<aa!N;*", " ABd1N", "_ABd1N"},
    };
    // The second check stores both sides because the table's stored text may be shorter or cased
    // differently: "10102" comes back with four trailing spaces, and "ab" as "AB".
    for (const auto& c : cases) {
        const EditMask mask(QString::fromUtf8(c.mask));
        EXPECT_EQ(mask.toDisplay(QString::fromUtf8(c.stored)), QString::fromUtf8(c.display)) << c.mask;
        // and stored again, the same text
        EXPECT_EQ(mask.toStored(QString::fromUtf8(c.display)), mask.toStored(mask.toDisplay(QString::fromUtf8(c.stored))))
            << c.mask;
    }
    EXPECT_EQ(EditMask(QStringLiteral("!99/99/9999;1;_")).emptyStored(), QStringLiteral("  /  /    "));
    EXPECT_TRUE(EditMask().isEmpty());
    EXPECT_EQ(EditMask().qtInputMask(), QString());
}

TEST(FileFilters, WindowsFiltersBecomeQtFilters)
{
    // A filter alternates descriptions and patterns, split by '|'. The pattern is added in
    // parentheses unless the description already shows it, and ';' between patterns becomes a
    // space.
    struct Case {
        const char* filter;
        QStringList qt;
    } cases[] = {
        {"Excel (*.xls)|*.xls", {"Excel (*.xls)"}},
        {"CSV|*.csv", {"CSV (*.csv)"}},
        {"Arquivo Texto(*.txt) | *.txt", {"Arquivo Texto(*.txt)"}},
        {"Arquivos de texto|*.txt|Todos Arquivos|*.*", {"Arquivos de texto (*.txt)", "Todos Arquivos (*.*)"}},
        {"Planilhas|*.xls;*.xlsx", {"Planilhas (*.xls *.xlsx)"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ctb::ui::msg::qtFileFilters(QString::fromUtf8(c.filter)), c.qt) << c.filter;
}

TEST(MessageText, CarriageReturnsBreakLines)
{
    // A "\r\n" pair must give one break; replacing each '\r' by itself first would leave two
    // between b and c.
    EXPECT_EQ(ctb::ui::msg::lineBreaks(QStringLiteral("a\rb\r\nc\nd")), QStringLiteral("a\nb\nc\nd"));
}
