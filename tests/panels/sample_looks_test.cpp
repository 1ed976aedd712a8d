// The game's sample look set carries the looks the icon lists use, and a page lays out on it.
#include "fixtures/interface_fixture.h"
#include "fixtures/panel_fixture.h"
#include "scene/texture/texture.h"
#include "scene/texture/texture_image.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/tab_control.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace sample_looks_test {

TEST(SampleLooks, TheGameSchemeHasThePanelLooksAndAPageFitsOnIt)
{
    const std::string folder = testing::TempDir() + "vantrel_panel_looks_" + std::to_string(::getpid());
    ASSERT_EQ(MakeSampleInterfaceData(VANTREL_BINARY_DIR, folder), "");
    InterfaceTables.screenWidth = 640;
    InterfaceTables.screenHeight = 480;
    ASSERT_EQ(LoadInterfaceData("Interface\\Game.dat"), 1);
    for (int32_t look : {0,  2,  3,  5,  6,  7,  8,  10, 17, 19, 20, 21, 24, 37, 38, 39, 40, 41, 42,
                         43, 44, 45, 46, 50, 52, 53, 55, 56, 57, 58, 60, 61, 66, 67, 68, 69, 70})
        EXPECT_NE(GetInterfaceScheme(look), nullptr) << look;
    EXPECT_EQ(GetInterfaceScheme(42)->width, 16);
    EXPECT_EQ(GetInterfaceScheme(69)->height, 6);
    // The scroll arrows show an arrow the way they scroll (41 right, 42 left, 43 down, 44 up), in another colour
    // when disabled, so that a list that cannot scroll that way shows it.
    for (int32_t look = 41; look <= 44; ++look) {
        uint32_t arrowColour[2] = {};
        for (int32_t key : {0, 1}) {
            const CScheme* scheme = GetInterfaceScheme(look);
            const UiRect face = scheme->GetPartRect(key, kPartCentre);
            const CTexture* texture = scheme->GetPartTexture(key, kPartCentre);
            ASSERT_TRUE(texture != nullptr && !texture->images.empty()) << look;
            const CTextureImage& image = *texture->images[0];
            const uint32_t ground = image.Texels()[size_t(face.top) * size_t(image.width) + size_t(face.left)];
            int32_t count = 0, sumX = 0, sumY = 0;
            for (int32_t y = face.top; y < face.bottom; ++y)
                for (int32_t x = face.left; x < face.right; ++x)
                    if (const uint32_t c = image.Texels()[size_t(y) * size_t(image.width) + size_t(x)]; c != ground) {
                        arrowColour[key] = c;
                        ++count;
                        sumX += 2 * (x - face.left) + 1 - face.Width();
                        sumY += 2 * (y - face.top) + 1 - face.Height();
                    }
            EXPECT_GT(count, 10) << "look " << look << " state " << key << " has no arrow";
            const int32_t towards[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            // A triangle's weight lies towards its base, behind the centre as seen from its tip.
            EXPECT_LT(sumX * towards[look - 41][0] + sumY * towards[look - 41][1], 0)
                << "look " << look << " state " << key << " points the wrong way";
        }
        EXPECT_NE(arrowColour[0], arrowColour[1]) << "look " << look << ": disabled as enabled";
    }
    CScheme* label = GetInterfaceScheme(52);
    EXPECT_NE(GetInterfaceFont(label->GetState(0)->FontNumber()), nullptr);

    CDialog* host = MakePanelHost();
    ASSERT_NE(host, nullptr);
    CTabCtrl* tabs = MakePanelTabs(host, 0, 400, 400, 60);
    ASSERT_NE(tabs, nullptr);
    auto* page = new FixtureIconPage;
    EXPECT_EQ(page->Create(tabs, 0, "Long", "Short"), 1);
    page->Release();
    // Arrows 16 wide: A is 400 - 16 - 4 - 2 = 378 wide, five items of 72 by 60.
    EXPECT_EQ(page->pageSize, 5);
    EXPECT_EQ(page->itemWidth, 72);
    page->AddItem(CString("Rover"), CString("1"), CString("2"), CString(), 50, 50);
    EXPECT_EQ(page->barAs.size(), 1u);
    RemoveAllTopLevelWindows();
    ReleaseInterfaceData();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::remove(folder + ".log", ignored);
}

} // namespace sample_looks_test
