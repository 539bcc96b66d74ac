// Time and date labels: the civil date of a counter, 12-hour clock texts with their rounding,
// and the hour of the next minute.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "ui/uitimelabel.h"

namespace {

// Counts from the start of 2000, with day 0 being 1 January: day 59 is 29 February, since 31 + 28
// = 59 days come before it.
constexpr uint32_t at(int day, int hour, int minute, int second) {
    return uint32_t(day) * 86400u + uint32_t(hour) * 3600u + uint32_t(minute) * 60u + uint32_t(second);
}

std::string hour(int h, int minutes = 0, bool withMinutes = false) {
    char buf[32];
    return formatHourAmPm(h, buf, sizeof buf, minutes, withMinutes);
}

TEST(TimeLabels, CivilDateFromTheYear2000) {
    struct Case {
        uint32_t seconds;
        int year, month, day, weekday;
    };
    // Weekdays count from 0 for Sunday. UINT32_MAX is 49710 days plus 6:28:15, the last moment the
    // counter can hold.
    const Case cases[] = {
        {0, 2000, 1, 1, 6},                  // a Saturday
        {at(59, 0, 0, 0), 2000, 2, 29, 2},   // the leap day, a Tuesday
        {at(366, 0, 0, 0), 2001, 1, 1, 1},
        {UINT32_MAX, 2136, 2, 7, 2},
    };
    for (const Case& c : cases) {
        const CivilTime t = civilTimeFromSeconds(c.seconds);
        EXPECT_EQ(t.year, c.year) << c.seconds;
        EXPECT_EQ(t.month, c.month) << c.seconds;
        EXPECT_EQ(t.day, c.day) << c.seconds;
        EXPECT_EQ(t.weekday, c.weekday) << c.seconds;
    }
    char buf[kDayDateBufferSize];
    EXPECT_STREQ(formatDayDate(buf, at(59, 13, 0, 0)), "TuesdayAbbrev 2/29");
}

TEST(TimeLabels, TwelveHourClock) {
    // The sign is dropped and the rest taken modulo 24, so -13 reads as 13, or 1 PM. The magnitude
    // of INT_MIN, 2147483648, does not fit an int and leaves 8.
    const std::pair<int, const char*> cases[] = {
        {0, "12AMTime"}, {1, "1AMTime"}, {11, "11AMTime"}, {12, "12PMTime"}, {13, "1PMTime"},
        {23, "11PMTime"}, {24, "12AMTime"}, {-13, "1PMTime"}, {INT_MIN, "8AMTime"},
    };
    for (const auto& [h, text] : cases) EXPECT_EQ(hour(h), text) << h;
    EXPECT_EQ(hour(9, 5, true), "9:05AMTime");
    EXPECT_EQ(hour(21, 45, true), "9:45PMTime");
    // Three characters and the terminator fit, so the text is cut short instead of overrunning the
    // buffer.
    char tiny[4];
    EXPECT_STREQ(formatHourAmPm(13, tiny, sizeof tiny, 0, false), "1PM");
}

TEST(TimeLabels, RoundingToTheMinute) {
    char buf[32];
    formatTimeLabel(at(3, 23, 59, 45), buf, sizeof buf);
    EXPECT_STREQ(buf, "12:00AMTime") << "24:00 shows as 12 AM";
    formatTimeLabel(at(3, 10, 4, 29), buf, sizeof buf);
    EXPECT_STREQ(buf, "10:04AMTime");
    formatTimeLabel(at(3, 10, 4, 30), buf, sizeof buf);
    EXPECT_STREQ(buf, "10:05AMTime");
    EXPECT_EQ(timeLabelHour(at(3, 10, 0, 1)), 10);
    EXPECT_EQ(timeLabelHour(at(3, 10, 59, 31)), 11);
    // Unlike the half-minute rounding of formatTimeLabel, five seconds past the minute already
    // count as the next one, and the resulting 24 is not wrapped to 0.
    EXPECT_EQ(timeLabelHour(at(3, 23, 59, 5)), 24) << "rounded up past the day's last minute";
}

}  // namespace
