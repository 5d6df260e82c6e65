/*
 * Checks the runtime's number, text, value and date helpers against fixed results, with no
 * database or window involved.
 */
#include <gtest/gtest.h>

#include "runtime/core/builtins.h"
#include "runtime/core/value.h"

// In a picture, # leaves out a digit that is not there and 0 keeps its place: 0 under "#,###" is
// empty, while 7 under "0000" is "0007".
TEST(Builtins, NumbersFormatAsTheirPictures) {
    struct Case {
        double v;
        const char* picture;
        const char* out;
    } cases[] = {
        {12.345, "##0.0", "12.3"}, {0.04, "##0.0", "0.0"},  {1234.5, "##0.0", "1234.5"},
        {0, "#,###", ""},          {999, "#,###", "999"},   {1234567, "#,###", "1,234,567"},
        {6442450944.0, "#,###", "6,442,450,944"},           {7, "0000", "0007"},
        {1234567, "", "1234567"},  {-3, "", "-3"},          {2.5, "", "2.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::formatNumber(c.v, c.picture), c.out) << c.v << " " << c.picture;
}

TEST(Builtins, TextFunctions) {
    EXPECT_EQ(rt::trim("  Andhra Pradesh "), "Andhra Pradesh");
    EXPECT_EQ(rt::trim(""), "");
    EXPECT_EQ(rt::upper("korel_keyvar"), "KOREL_KEYVAR");
    EXPECT_EQ(rt::toLong(" 42 "), 42);
    // Text that is not wholly a number gives 0, not its leading digits.
    EXPECT_EQ(rt::toLong("4x"), 0);
    // Positions count from 1: the eighth character is the E.
    EXPECT_EQ(rt::mid("2801 - East", 8), "East");
    EXPECT_EQ(rt::mid("28", 8), "");
    EXPECT_EQ(rt::left("2801 - East", 4), "2801");
}

TEST(Builtins, ValuesShowAsText) {
    EXPECT_EQ(rt::Value(1234567).text(), "1234567");
    EXPECT_EQ(rt::Value().text(), "");
    EXPECT_TRUE(rt::Value().isNull());
    EXPECT_EQ(rt::Value("12").number(), 12);
}

TEST(Builtins, DatesFollowTheirFormat) {
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 11;
    tm.tm_mday = 7;
    tm.tm_hour = 9;
    tm.tm_min = 5;
    tm.tm_sec = 3;
    // Lets mktime decide on daylight saving.
    tm.tm_isdst = -1;
    auto tp = std::chrono::system_clock::from_time_t(std::mktime(&tm));
    EXPECT_EQ(rt::dateText(tp, "dd-mm-yyyy"), "07-12-2026");
    EXPECT_EQ(rt::dateText(tp, "hh:mm:ss"), "09:05:03");
    // "mm" is the month beside days and the minutes after hours: 12, then 05.
    EXPECT_EQ(rt::dateText(tp, "dd/mm/yyyy hh:mm:ss"), "07/12/2026 09:05:03");
}
