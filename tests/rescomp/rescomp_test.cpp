// The resource compiler: DIALOGEX and named dialogs in the extended and classic layouts the interface reads,
// and MENU resources in the template the menu layer reads.
#include "platform/menu.h"
#include "rc_parser.h"
#include "rc_writer.h"
#include "ui/dialog_template.h"

#include <gtest/gtest.h>

namespace rescomp_test {

// Runs both compiler stages, parsing and then building, under the fixed name test.rc. The checks
// here do not stop the test, so after a failed stage the caller still gets whatever was built.
// Callers therefore assert the size of the result before they index it.
std::vector<rescomp::BinaryResource> Compile(const std::string& text)
{
    rescomp::ResourceScript script;
    std::string error;
    EXPECT_TRUE(rescomp::ParseScript("test.rc", text, script, error)) << error;
    std::vector<rescomp::BinaryResource> out;
    EXPECT_TRUE(rescomp::BuildResources(script, out, error)) << error;
    return out;
}

TEST(Rescomp, ExtendedAndNamedDialogsReadBack)
{
    const auto resources = Compile(R"(
Dialog2a DIALOGEX 4, 6, 120, 80
STYLE WS_VISIBLE | DS_SLIDE | DS_SETFONT
EXSTYLE WS_EX_SLIDEEDGE | WS_EX_SLIDEBOTTOM
CAPTION "translateTitle"
FONT 8, "Sans"
BEGIN
    PUSHBUTTON "&OK", 1, 10, 60, 40, 12
    CONTROL "Logo", 7, "Tex", WS_VISIBLE, 0, 0, 64, 32, 0x1234
END

300 DIALOG 0, 0, 50, 20
BEGIN
    LTEXT "Hi", 5, 1, 2, 30, 8
    PUSHBUTTON "Delete", 40341, 1, 10, 30, 8
END
)");
    ASSERT_EQ(resources.size(), 2u);
    const rescomp::BinaryResource* named = nullptr;
    const rescomp::BinaryResource* numbered = nullptr;
    // Sorts the two resources by whether they have a name, so the test does not depend on the
    // order in which they are built. If both were of one kind, the other pointer would stay null
    // and the assertion below would end the test.
    for (const auto& r : resources)
        (r.name.empty() ? numbered : named) = &r;
    ASSERT_TRUE(named && numbered);
    EXPECT_EQ(named->name, "DIALOG2A"); // names are kept upper-case
    EXPECT_EQ(named->type, 5u);
    DialogResource t;
    ASSERT_TRUE(ReadDialogResource(named->bytes.data(), named->bytes.size(), t));
    EXPECT_TRUE(t.extended);
    // Exactly the three styles of the script: WS_VISIBLE is 0x10000000, DS_SETFONT 0x40 and
    // DS_SLIDE the remaining 0x100. A default style added by the compiler would show up here.
    EXPECT_EQ(t.style, 0x10000140u);
    EXPECT_EQ(t.exStyle, 0x2010u);
    EXPECT_EQ(t.title, "translateTitle");
    EXPECT_EQ((std::vector<int16_t>{t.x, t.y, t.cx, t.cy}), (std::vector<int16_t>{4, 6, 120, 80}));
    ASSERT_EQ(t.items.size(), 2u);
    EXPECT_EQ(t.items[0].classCode, kItemButton);
    EXPECT_EQ(t.items[0].text, "&OK");
    EXPECT_EQ(t.items[0].id, 1);
    EXPECT_EQ(t.items[1].classCode, kItemPicture);
    // The number after the size in a CONTROL line is the item's extended style.
    EXPECT_EQ(t.items[1].exStyle, 0x1234u);
    EXPECT_EQ(numbered->id, 300u);
    // Reads into the same t as before, so the reader must replace the old contents: leftover items
    // would make the count 4, and a leftover flag would fail the next check.
    ASSERT_TRUE(ReadDialogResource(numbered->bytes.data(), numbered->bytes.size(), t));
    EXPECT_FALSE(t.extended);
    ASSERT_EQ(t.items.size(), 2u);
    EXPECT_EQ(t.items[0].classCode, kItemStatic);
    // 40341 is above 32767, so an id read as a signed word would come back as -25195.
    EXPECT_EQ(t.items[1].id, 40341) << "a control id is a whole 16-bit word";
}

TEST(Rescomp, MenusReadBackThroughTheMenuLayer)
{
    const auto resources = Compile(R"(
126 MENU
BEGIN
    POPUP "File"
    BEGIN
        MENUITEM "Open", 40001
        MENUITEM SEPARATOR
        MENUITEM "Grid", 40002, CHECKED, GRAYED
        POPUP "More"
        BEGIN
            MENUITEM "Deep", 40003, MENUBARBREAK
        END
    END
    MENUITEM "Help", 40004
END
)");
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_EQ(resources[0].type, 4u);
    plat::MenuHandle menu = plat::ParseMenuTemplate(resources[0].bytes.data(), resources[0].bytes.size());
    ASSERT_NE(menu, nullptr);
    // Items inside a popup belong to its submenu: "File" and "Help" are counted here, and the four
    // entries of "File", separator included, are counted below.
    ASSERT_EQ(plat::GetMenuItemCount(menu), 2);
    plat::MenuItemInfo file, help, item;
    ASSERT_TRUE(plat::GetMenuItemInfo(menu, 0, file));
    ASSERT_TRUE(plat::GetMenuItemInfo(menu, 1, help));
    EXPECT_EQ(file.text, "File");
    ASSERT_NE(file.submenu, nullptr);
    EXPECT_EQ(help.id, 40004u);
    ASSERT_EQ(plat::GetMenuItemCount(file.submenu), 4);
    ASSERT_TRUE(plat::GetMenuItemInfo(file.submenu, 1, item));
    EXPECT_EQ(item.type, plat::kMenuTypeSeparator);
    ASSERT_TRUE(plat::GetMenuItemInfo(file.submenu, 2, item));
    EXPECT_EQ(item.id, 40002u);
    EXPECT_EQ(item.state, plat::kMenuStateChecked | plat::kMenuStateGrey);
    ASSERT_TRUE(plat::GetMenuItemInfo(file.submenu, 3, item));
    ASSERT_NE(item.submenu, nullptr);
    ASSERT_TRUE(plat::GetMenuItemInfo(item.submenu, 0, item));
    EXPECT_EQ(item.type, plat::kMenuTypeBarBreak);
    EXPECT_EQ(item.id, 40003u);
    plat::DestroyMenu(menu);
}

TEST(Rescomp, MistakesAreReportedWithTheirLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1 MENU\nBEGIN\n MENUITEM \"x\"\nEND\n", "test.rc:4: expected a comma"},
        {"1 MENU\nBEGIN\n MENUITEM \"x\", 2, BOLD\nEND\n", "test.rc:3: unknown menu item option"},
        {"Name MENU\nBEGIN\nEND\n", "test.rc:1: expected DIALOG or DIALOGEX after the resource name NAME"},
        {"1 MENU\nBEGIN\nEND\n1 MENU\nBEGIN\nEND\n", "test.rc:7: menu 1 is defined twice"},
        {"2 DIALOG 0, 0, 9, 9\nBEGIN\n LTEXT \"x\", 65536, 0, 0, 1, 1\nEND\n",
         "test.rc:3: expected a control id from 0 to 65535"},
    };
    for (const auto& [text, message] : cases) {
        // A fresh script for each case, since several of them use menu 1 and leftovers could count
        // as duplicates.
        rescomp::ResourceScript script;
        std::string error;
        EXPECT_FALSE(rescomp::ParseScript("test.rc", text, script, error)) << text;
        EXPECT_EQ(error, message) << text;
    }
}

} // namespace
