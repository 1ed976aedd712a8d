// The player's banner files and the GUID lists that announce them.
#include "dialogs/player_profile.h"
#include "fixtures/level_fixture.h"
#include "fixtures/mounted_file.h"
#include "foundation/data_file_header.h"
#include "foundation/file_system.h"
#include "gameview/banners.h"
#include "objects/unit_design.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace banners_test {

GuidBytes MountWithGuid(const std::string& name, uint8_t first)
{
    DataFileHeader header;
    header.flags = kFileGuid;
    const GuidBytes guid{first, 0xB4, 0x27};
    header.guid = plat::Guid::FromBytes(guid.data());
    std::vector<uint8_t> bytes = EncodeDataFileHeader(header);
    bytes.resize(bytes.size() + 4, 0);
    MountTestFile(name, bytes);
    return guid;
}

TEST(Banners, PathsGuidsAndTheCollectedList)
{
    // A profile of this process alone, in the test's own output folder: the suites of other processes use the same
    // file system names, and the working folder is the source tree.
    const std::string previousOutput = CFileSystem::Global().GetOutputFolder();
    UseTestOutputFolder();
    const std::string profile = "Banner" + std::to_string(::getpid());
    CreateProfile(profile.c_str(), -1);
    ASSERT_EQ(LoadProfile(profile.c_str(), -1), 1);
    const std::string folder = "Players\\" + profile + "\\";

    CString name = "stale";
    EXPECT_EQ(GetUserBannerPath(name), 0);
    EXPECT_EQ(name.GetLength(), 0) << "no file: the name is emptied";
    CGuidArray guids;
    CollectBannerGuids(guids);
    const size_t scripts = guids.size();
    EXPECT_EQ(FindGuid(guids, GuidBytes{0x61, 0xB4, 0x27}.data()), -1);

    const GuidBytes user = MountWithGuid(folder + "BannerUser.tex", 0x61);
    ASSERT_EQ(GetUserBannerPath(name), 1);
    EXPECT_EQ(std::string(name.c_str()), folder + "BannerUser.tex") << "one backslash between folder and name";
    EXPECT_EQ(GetUserStatBannerPath(name), 0);
    CollectBannerGuids(guids);
    ASSERT_EQ(guids.size(), scripts + 1);
    EXPECT_EQ(FindGuid(guids, user.data()), int32_t(scripts));

    const GuidBytes stat = MountWithGuid(folder + "BannerUserStat.tex", 0x62);
    CollectBannerGuids(guids);
    ASSERT_EQ(guids.size(), scripts + 2);
    EXPECT_EQ(FindGuid(guids, stat.data()), int32_t(scripts + 1));
    EXPECT_EQ(GetFileGuid("No\\Such.file"), GuidBytes{});

    CFileSystem::Global().RemoveEntry(folder + "BannerUser.tex");
    CFileSystem::Global().RemoveEntry(folder + "BannerUserStat.tex");
    CFileSystem::Global().SetOutputFolder(previousOutput);
    // A profile left loaded would send the next test's files into its folder below the working folder.
    PlayerProfile = PlayerProfileState{};
}

TEST(Banners, FindGuidTakesTheFirstEqualEntry)
{
    const GuidBytes a{1}, b{2};
    EXPECT_EQ(FindGuid({}, a.data()), -1);
    EXPECT_EQ(FindGuid({b, a, a}, a.data()), 1);
    EXPECT_EQ(FindGuid({b}, a.data()), -1);
}

TEST(Banners, ADefaultScriptStartsFromZero)
{
    CUnitDesign design;
    for (uint8_t& b : design.scriptIdentity)
        b = 0xEE;
    SetDefaultUnitScript(design);
    // A design without chassis has no class with a default script: nothing of the old identity stays.
    EXPECT_TRUE(IsNullGuid(design.scriptIdentity));
}

} // namespace
