// The game program on the sample data, on the test run's display: from the main menu the multiplayer buttons
// lead through the player screen to the connection screen and, with the listening entry, to the session screen;
// the program's own screenshots show both.
#include "fixtures/sample_program_fixture.h"
#include "foundation/platform_services.h"
#include "platform/file.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace net_screens_program_test {


// The number of different colours in a 24-bit screenshot, 0 when it is not one.
size_t Colours(const std::vector<uint8_t>& bmp)
{
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M')
        return 0;
    std::set<uint32_t> seen;
    for (size_t i = 54; i + 3 <= bmp.size() && seen.size() < 64; i += 3)
        seen.insert(uint32_t(bmp[i]) | uint32_t(bmp[i + 1]) << 8 | uint32_t(bmp[i + 2]) << 16);
    return seen.size();
}

TEST(NetScreensProgram, TheMultiplayerButtonsLeadToTheConnectionAndSessionScreens)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    const std::filesystem::path& output = sample.output;
    // Multiplayer, a new player's name, Enter the game; a picture of the connection screen; Connect with the
    // listening entry; a picture of the session screen; the end.
    ChildProcess game;
    ASSERT_EQ(sample.Run("129,1241=Netter,132,!Graph.ScreenShot,5,!Graph.ScreenShot,!Quit", game), 0)
        << game.Output();

    std::vector<uint8_t> connections, sessions;
    ASSERT_TRUE(plat::ReadWholeFile((output / "SShot000.bmp").string(), connections)) << game.Output();
    ASSERT_TRUE(plat::ReadWholeFile((output / "SShot001.bmp").string(), sessions)) << game.Output();
    EXPECT_GT(Colours(connections), 4u) << "the connection screen is drawn";
    EXPECT_GT(Colours(sessions), 4u) << "the session screen is drawn";
    EXPECT_NE(connections, sessions) << "the second picture shows another screen";
    EXPECT_TRUE(std::filesystem::is_directory(output / "Players" / "Netter.Skirmish")) << "the new player";
    {
        plat::Registry registry(sample.home / "user.reg", sample.home / "machine.reg");
        plat::RegKey enumeration;
        uint32_t tcpip = 0;
        EXPECT_TRUE(enumeration.Open(plat::Hive::CurrentUser, EditionBaseKey() + "\\Network\\Enumeration",
                                     plat::RegAccess::Read, registry) &&
                    enumeration.QueryDword("TCP/IP", tcpip) && tcpip == 1)
            << "the connection screen wrote its defaults";
    }
}

} // namespace net_screens_program_test
