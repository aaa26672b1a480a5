// The player selection screen: its row geometry and text conversions, and
// whole sessions through pallo-sim.
#include "records/player_select.h"

#include <gtest/gtest.h>

#include <string>

#include "records/text_convert.h"

namespace {

TEST(PlayerListGeometry, MatchesTheRowTable) {
    struct Row {
        int textY, top, bottom, promptY, inputRow;
    };
    // Row i: text line, name box top and bottom, prompt, input text row.
    const Row rows[9] = {{},
                         {24, 5, 34, 8, 4},
                         {36, 18, 47, 21, 5},
                         {49, 30, 59, 33, 7},
                         {61, 43, 72, 46, 8},
                         {74, 55, 85, 58, 10},
                         {87, 68, 97, 71, 12},
                         {99, 81, 110, 84, 13},
                         {112, 93, 122, 96, 15}};
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(rowY(i), rows[i].textY);
        EXPECT_EQ(nameBoxTop(i), rows[i].top);
        EXPECT_EQ(nameBoxBottom(i), rows[i].bottom);
        EXPECT_EQ(namePromptY(i), rows[i].promptY);
        EXPECT_EQ(nameInputRow(i), rows[i].inputRow);
    }
}

TEST(PlayerListGeometry, InputRowPixelIsOnTheBoxBand) {
    // The typed name (8 pixels high) lies inside the box of its row.
    for (int p = 1; p <= 8; ++p) {
        int pixelY = (nameInputRow(p) - 1) * 8;
        EXPECT_GT(pixelY, namePromptY(p)) << p;
        EXPECT_LT(pixelY + 7, nameBoxBottom(p)) << p;
    }
}

TEST(TextConvert, StrToChar) {
    struct Case {
        ShortString s;
        uint8_t expected;
    } cases[] = {
        {ShortString::ofChar(0), 0},
        {"a", 'a'},
        {"#", '#'},
        {ShortString::ofChar(255), 255},
        {"", 1},
        {"ab", 1},
        {"12", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(strToChar(c.s), c.expected) << '"' << c.s.str() << '"';
}

TEST(TextConvert, DigitCharIsTheFirstDecimalCharacter) {
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(digitChar(n), '0' + n);
    EXPECT_EQ(digitChar(0), '0');
    EXPECT_EQ(digitChar(12), '1');
    EXPECT_EQ(digitChar(987), '9');
    EXPECT_EQ(digitChar(-5), '-');
}

TEST(TextConvert, StrToInt) {
    struct Case {
        const char* s;
        int16_t expected;
    } cases[] = {
        {"0", 0},     {"7", 7},        {"07", 7},         {"51", 51},       {"00", 0},         {"   42", 42},
        {" 8", 8},    {"-12", -12},    {"+12", 12},       {"32767", 32767}, {"32768", -32768}, {"65535", -1},
        {"65536", 0}, {"70000", 4464}, {"4294967297", 1}, {"", 0},          {"   ", 0},        {"abc", 0},
        {"12abc", 0}, {"1 2", 0},      {"42 ", 0},        {"-", 0},         {"#", 0},          {"*", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(strToInt(c.s), c.expected) << '"' << c.s << '"';
}

}  // namespace
