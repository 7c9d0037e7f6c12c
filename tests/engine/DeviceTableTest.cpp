/*
 * Checks how the device table turns server source lists into stable device numbers. The first
 * listing is ordered by server index, and later newcomers are appended. A source that goes away
 * keeps its number, flagged unavailable, and gets that number back when a source of the same name
 * returns.
 */
#include "DeviceTable.h"

#include <gtest/gtest.h>

namespace selvane::engine {
namespace {

SourceSnapshot source(uint32_t index, const std::string &name, const std::string &description)
{
    SourceSnapshot s;
    s.index = index;
    s.name = name;
    s.description = description;
    return s;
}

TEST(DeviceTable, NumbersFollowTheServerIndexAndFlagTheDefault)
{
    // Index 2 sorts before 7, so "out.monitor" becomes device 0 even though it is listed second.
    DeviceTable table;
    table.update({source(7, "mic", "Microphone"), source(2, "out.monitor", "Monitor of Out")},
                 "mic");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_STREQ(table.device(0)->name, "out.monitor");
    EXPECT_STREQ(table.device(0)->description, "Monitor of Out");
    EXPECT_FALSE(table.device(0)->isDefault);
    EXPECT_STREQ(table.device(1)->name, "mic");
    EXPECT_TRUE(table.device(1)->isDefault);
    EXPECT_TRUE(table.device(1)->available);
    EXPECT_EQ(table.device(2), nullptr);
}

TEST(DeviceTable, SourcesKeepTheirNumbersWhenOthersComeAndGo)
{
    DeviceTable table;
    table.update({source(1, "a", "A"), source(2, "b", "B")}, "a");
    // A pointer into the table's own text, read again after the update that gives "b" a new
    // description.
    const char *nameOfB = table.device(1)->description;

    // "a" goes away, "c" appears with a lower index than "b" had.
    table.update({source(5, "c", "C"), source(2, "b", "B renamed")}, "b");
    // "a" stays number 0 but is unavailable, and "c" is appended as number 2 whatever its server
    // index.
    ASSERT_EQ(table.size(), 3u);
    EXPECT_STREQ(table.device(0)->name, "a");
    EXPECT_FALSE(table.device(0)->available);
    EXPECT_FALSE(table.device(0)->isDefault);
    EXPECT_STREQ(table.device(1)->description, "B renamed");
    EXPECT_TRUE(table.device(1)->isDefault);
    EXPECT_STREQ(table.device(2)->name, "c");
    EXPECT_STREQ(nameOfB, "B") << "texts handed out earlier stay valid";

    // A server that comes back with "a" (under a new index) gives it its number again.
    table.update({source(40, "a", "A")}, "");
    // "a" is matched by name, not by index 40, and "b", absent from this list, becomes
    // unavailable.
    EXPECT_TRUE(table.device(0)->available);
    EXPECT_FALSE(table.device(1)->available);
}

TEST(DeviceTable, AnUnreachableServerLeavesNoDeviceAvailable)
{
    DeviceTable table;
    table.update({source(1, "a", "A")}, "a");
    // Stands for a lost server: the entries remain, but each loses both its availability and the
    // default flag.
    table.markAllUnavailable();
    EXPECT_FALSE(table.device(0)->available);
    EXPECT_FALSE(table.device(0)->isDefault);
}

} // namespace
} // namespace selvane::engine
