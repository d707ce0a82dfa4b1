// The install's anonymous id: random version-4 UUIDs, made once per data folder and kept.
#include "engine/prefs/InstallId.h"
#include "tests/support/RunProgram.h"
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

using engine::InstallId;

// Covers the shape of an id and its randomness: fifty fresh ids must pass IsUuid, and six near
// misses must not.
TEST(InstallId, NewIdsAreVersionFourAndDiffer) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string id = InstallId::NewUuid();
        ASSERT_TRUE(InstallId::IsUuid(id)) << id;
        // Eight digits, a hyphen, four digits and another hyphen come first, so index 14 is the
        // version digit.
        EXPECT_EQ(id[14], '4');
        seen.insert(id);
    }
    // The set drops duplicates, so it reaches 50 only if no two ids were equal.
    EXPECT_EQ(seen.size(), 50u);
    for (const char* bad : {"", "not-a-uuid", "123e4567-e89b-12d3-a456-426614174000" /* version 1 */,
                            "123e4567-e89b-42d3-c456-426614174000" /* wrong variant */,
                            "123E4567-E89B-42D3-A456-426614174000" /* upper case */, "123e4567e89b42d3a456426614174000"})
        EXPECT_FALSE(InstallId::IsUuid(bad)) << bad;
}

TEST(InstallId, MadeOnceAndKeptInTheDataFolderAndADamagedFileIsReplaced) {
    const auto dir = testing_support::FreshFolder("install-id");
    const std::string first = InstallId::LoadOrCreate(dir);
    ASSERT_TRUE(InstallId::IsUuid(first));
    EXPECT_EQ(InstallId::LoadOrCreate(dir), first) << "a second start made a new id";
    std::ifstream in(dir / InstallId::kFileName);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), first + "\n");

    // The unnamed stream truncates the file and closes at the end of the statement, so the bad
    // text is on disk before the next LoadOrCreate reads it.
    std::ofstream(dir / InstallId::kFileName) << "device-serial-0042";
    const std::string replaced = InstallId::LoadOrCreate(dir);
    EXPECT_TRUE(InstallId::IsUuid(replaced));
    EXPECT_NE(replaced, first);
    // The replacement must have been written as well as returned.
    EXPECT_EQ(InstallId::LoadOrCreate(dir), replaced);

    const auto other = testing_support::FreshFolder("install-id-other");
    EXPECT_NE(InstallId::LoadOrCreate(other), replaced) << "two installs share an id";
}
