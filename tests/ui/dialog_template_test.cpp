// DIALOG templates: the classic and extended readers, and dialogs made from them.
#include "fixtures/dialog_fixture.h"
#include "fixtures/interface_fixture.h"
#include "platform/resource.h"
#include "ui/button.h"
#include "ui/dialog_template.h"
#include "ui/picture_control.h"
#include "ui/text_control.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

namespace dialog_template_test {

TemplateSpec ClassicSpec()
{
    TemplateSpec spec;
    spec.style = 0x10400060; // visible, frameless, font block, the run bit (which reading clears)
    spec.x = 10;
    spec.y = 20;
    spec.cx = 100;
    spec.cy = 60;
    spec.title = "Options";
    spec.font = true;
    TemplateItemSpec ok;
    ok.style = 0x50010001;
    ok.x = 5;
    ok.y = 40;
    ok.cx = 40;
    ok.cy = 10;
    ok.id = 1;
    ok.text = "translateOk";
    TemplateItemSpec label;
    label.atom = 0x82;
    label.style = 0x50000002;
    label.x = 5;
    label.y = 5;
    label.cx = 90;
    label.cy = 10;
    label.id = 0xFFFF;
    label.text = "Hello";
    TemplateItemSpec picture;
    // With atom 0 the class comes from className. The other items are classed by number instead.
    picture.atom = 0;
    picture.className = "tex";
    picture.id = 7;
    picture.text = "Logo";
    // Three bytes is an odd length, so the reader has to step over them correctly to find the
    // ordinal button that follows.
    picture.creationData = {1, 2, 3};
    TemplateItemSpec ordinal;
    ordinal.atom = 0x80;
    ordinal.ordinalTitle = 12;
    ordinal.id = 8;
    ordinal.x = 50;
    ordinal.y = 40;
    ordinal.cx = 40;
    ordinal.cy = 10;
    spec.items = {ok, label, picture, ordinal};
    return spec;
}

TEST(DialogTemplate, ClassicTemplateReadsToItsFields)
{
    const std::vector<uint8_t> bytes = BuildDialogTemplate(ClassicSpec());
    DialogResource t;
    ASSERT_TRUE(ReadDialogResource(bytes.data(), bytes.size(), t));
    EXPECT_FALSE(t.extended);
    // The reader hands over the style word as stored, bit 0x20 included. The bit goes later, when
    // CreateFromTemplateBytes turns 0x10400060 into 0x10400040.
    EXPECT_EQ(t.style, 0x10400060u);
    EXPECT_EQ(t.exStyle, 0u);
    // These are still template units. Scaling to pixels happens when a dialog is made from the
    // template.
    EXPECT_EQ((std::vector<int16_t>{t.x, t.y, t.cx, t.cy}), (std::vector<int16_t>{10, 20, 100, 60}));
    EXPECT_EQ(t.title, "Options");
    // Asserted rather than expected, because the checks below index up to items[3].
    ASSERT_EQ(t.items.size(), 4u);
    EXPECT_EQ(t.items[0].classCode, kItemButton);
    EXPECT_EQ(t.items[0].style, 0x50010001u);
    EXPECT_EQ(t.items[0].id, 1);
    EXPECT_EQ(t.items[0].text, "translateOk");
    EXPECT_EQ((std::vector<int16_t>{t.items[0].x, t.items[0].y, t.items[0].cx, t.items[0].cy}),
              (std::vector<int16_t>{5, 40, 40, 10}));
    EXPECT_EQ(t.items[1].classCode, kItemStatic);
    // The id must read back as 65535, not as -1 from a signed 16-bit field.
    EXPECT_EQ(t.items[1].id, 0xFFFF);
    EXPECT_EQ(t.items[2].classCode, kItemPicture); // the name compared without regard to case
    EXPECT_EQ(t.items[2].text, "Logo");
    EXPECT_EQ(t.items[3].classCode, kItemButton);
    EXPECT_EQ(t.items[3].text, ""); // an ordinal title has no text
}

TEST(DialogTemplate, ExtendedTemplateKeepsSixteenBitIdsAndAlignsCreationData)
{
    TemplateSpec spec = ClassicSpec();
    spec.extended = true;
    spec.exStyle = 0x2010;
    // Extended items store 32-bit ids. This one does not fit in 16 bits, so reading keeps the low
    // word: 0x12345 becomes 0x2345.
    spec.items[0].id = 0x12345;
    spec.items[0].exStyle = 0x44;
    // Five bytes end off a four-byte boundary, so the next item starts after padding. The checks
    // on items[3] fail if the reader does not skip it.
    spec.items[2].creationData = {9, 9, 9, 9, 9};
    const std::vector<uint8_t> bytes = BuildDialogTemplate(spec);
    DialogResource t;
    ASSERT_TRUE(ReadDialogResource(bytes.data(), bytes.size(), t));
    EXPECT_TRUE(t.extended);
    EXPECT_EQ(t.style, 0x10400060u);
    EXPECT_EQ(t.exStyle, 0x2010u);
    EXPECT_EQ(t.title, "Options");
    ASSERT_EQ(t.items.size(), 4u);
    EXPECT_EQ(t.items[0].id, 0x2345);
    EXPECT_EQ(t.items[0].exStyle, 0x44u);
    EXPECT_EQ(t.items[3].id, 8);
    EXPECT_EQ(t.items[3].classCode, kItemButton);
}

TEST(DialogTemplate, ClassNamesMapToTheirCodes)
{
    // Code 0 is a real class here, so zero cannot serve as "not found". "Button" is unknown as a
    // name although the number 0x80 gives a button.
    const std::pair<const char*, int32_t> cases[] = {{"AnimButton", 5},
                                                     {"video", 4},
                                                     {"TEX", 3},
                                                     {"SysTabControl32", 2},
                                                     {"msctls_progress32", 1},
                                                     {"MSCTLS_TRACKBAR32", 0},
                                                     {"Button", kItemUnknownName},
                                                     {"", kItemUnknownName}};
    for (const auto& [name, code] : cases)
        EXPECT_EQ(DialogClassCode(name), code) << name;
}

TEST(DialogTemplate, EveryCutIsRefused)
{
    for (bool extended : {false, true}) {
        TemplateSpec spec = ClassicSpec();
        spec.extended = extended;
        const std::vector<uint8_t> bytes = BuildDialogTemplate(spec);
        DialogResource t;
        // Tries each length from 0 to one byte short. The buffer behind the pointer stays whole,
        // so a reader that looked past size would find good data, return true and fail here.
        for (size_t size = 0; size < bytes.size(); ++size)
            EXPECT_FALSE(ReadDialogResource(bytes.data(), size, t)) << size << (extended ? " extended" : "");
        // The full length must pass, which shows that the refusals came from the cut and not from
        // a bad template. It reuses t after the failed reads.
        EXPECT_TRUE(ReadDialogResource(bytes.data(), bytes.size(), t));
    }
    DialogResource t;
    EXPECT_FALSE(ReadDialogResource(nullptr, 0, t));
}

TEST(DialogTemplate, ACountThatLiesIsRefused)
{
    TemplateSpec spec = ClassicSpec();
    std::vector<uint8_t> bytes = BuildDialogTemplate(spec);
    // The style and extended style fill the first eight bytes of a classic template, so offset 8
    // is the low byte of the item count.
    bytes[8] = 0xFF; // item count 255 with four items present
    DialogResource t;
    EXPECT_FALSE(ReadDialogResource(bytes.data(), bytes.size(), t));
    // Creation data that claims more bytes than the template has.
    spec.items.back().creationData.clear();
    bytes = BuildDialogTemplate(spec);
    // Without creation data the last item ends in its length word, the final two bytes. Setting
    // the low byte to 0x40 claims 64 bytes where none follow.
    bytes[bytes.size() - 2] = 0x40;
    EXPECT_FALSE(ReadDialogResource(bytes.data(), bytes.size(), t));
}

// Loads the looks before each test and removes leftover windows after it. TearDown runs before the
// fixture member is destroyed, so the windows go while the interface is still set up.
class TemplateDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(LoadDialogLookSet()); }
    void TearDown() override { RemoveAllTopLevelWindows(); }
    InterfaceFixture fixture;
};

TEST_F(TemplateDialogTest, ItemsAreMadeByTheFactoryInOrder)
{
    const std::vector<uint8_t> bytes = BuildDialogTemplate(ClassicSpec());
    auto* d = new CDialog;
    ASSERT_EQ(d->CreateFromTemplateBytes(bytes.data(), bytes.size(), nullptr), 1);
    EXPECT_EQ(d->GetStyle(), 0x10400040u); // the run bit cleared
    EXPECT_STREQ(d->GetTitle().c_str(), "Options");
    EXPECT_EQ(d->GetVisualState(), 0); // shown
    // The button, the static (alignment 2), the picture (without its texture file), the ordinal button.
    ASSERT_EQ(d->Items().size(), 4u);
    EXPECT_NE(dynamic_cast<CButton*>(d->Items()[0]), nullptr);
    EXPECT_NE(dynamic_cast<CStatic*>(d->Items()[1]), nullptr);
    EXPECT_EQ(d->Items()[1]->GetId(), 0xFFFF);
    EXPECT_NE(dynamic_cast<CPicture*>(d->Items()[2]), nullptr);
    EXPECT_EQ(d->Items()[2]->GetId(), 7);
    EXPECT_EQ(d->Items()[3]->GetId(), 8);
    // Template rectangles are dialog units (2 by 2 pixels); frameless: the window is not grown by the look's
    // borders, and items sit from the client origin inside them.
    EXPECT_EQ(d->GetRect(), (UiRect{20, 40, 220, 160}));
    // The window corner (20, 40) plus a 4 pixel border gives 24 and 44. The button's 5, 40, 40 by
    // 10 units double to 10, 80, 80 by 20 pixels, hence the ends at 90 and 100.
    EXPECT_EQ(d->Items()[0]->GetRect(), (UiRect{24 + 10, 44 + 80, 24 + 90, 44 + 100}));
    EXPECT_EQ(d->CreateFromTemplateBytes(bytes.data(), bytes.size(), nullptr), 0); // only once
    d->Release();
}

TEST_F(TemplateDialogTest, AnUnknownClassNameStopsTheTemplateKeepingEarlierItems)
{
    TemplateSpec spec = ClassicSpec();
    // The third item is the one classed by name, so changing className takes effect there. The
    // button and label before it are already made when creation stops, and the fourth is not
    // reached.
    spec.items[2].className = "Button";
    const std::vector<uint8_t> bytes = BuildDialogTemplate(spec);
    auto* d = new CDialog;
    EXPECT_EQ(d->CreateFromTemplateBytes(bytes.data(), bytes.size(), nullptr), 0);
    EXPECT_EQ(d->GetStyle(), 0u);
    EXPECT_EQ(d->Items().size(), 2u);
    d->Release();
}

TEST_F(TemplateDialogTest, MenuOrClassWordsRefuseTheTemplate)
{
    TemplateSpec spec = ClassicSpec();
    // A nonzero menu word is refused before any item is made, so the list stays empty, unlike the
    // unknown class above, which leaves two.
    spec.menu = 3;
    std::vector<uint8_t> bytes = BuildDialogTemplate(spec);
    auto* d = new CDialog;
    EXPECT_EQ(d->CreateFromTemplateBytes(bytes.data(), bytes.size(), nullptr), 0);
    EXPECT_EQ(d->GetStyle(), 0u);
    EXPECT_TRUE(d->Items().empty());
    d->Release();
}

TEST_F(TemplateDialogTest, EmptyVisibleTemplateMakesAnEmptyShownDialog)
{
    TemplateSpec spec;
    // With bit 0x1 set the rectangle is in pixels: 50 by 40 stays as it is, where ClassicSpec's
    // 100 by 60 doubles.
    spec.style = 0x10400001;
    spec.cx = 50;
    spec.cy = 40;
    const std::vector<uint8_t> bytes = BuildDialogTemplate(spec);
    auto* d = new CDialog;
    ASSERT_EQ(d->CreateFromTemplateBytes(bytes.data(), bytes.size(), nullptr), 1);
    EXPECT_TRUE(d->Items().empty());
    EXPECT_EQ(d->GetVisualState(), 0);
    EXPECT_EQ(d->GetRect(), (UiRect{0, 0, 50, 40}));
    d->Release();
    CDialog missing;
    EXPECT_EQ(missing.CreateFromTemplate("NoSuchDialog", nullptr), 0);
    EXPECT_EQ(missing.CreateFromTemplate(54321u, nullptr), 0);
}

TEST(ResourceNames, NumbersAfterAHashNameIds)
{
    plat::ResourceBytes a, b;
    ASSERT_TRUE(plat::FindResource(plat::kResourceMenu, 8193, a));
    ASSERT_TRUE(plat::FindResourceByName(plat::kResourceMenu, "#8193", b));
    EXPECT_EQ(a.data, b.data);
    // One bad character refuses the whole name; it is not read as 81.
    EXPECT_FALSE(plat::FindResourceByName(plat::kResourceMenu, "#81x3", b));
    EXPECT_FALSE(plat::FindResourceByName(plat::kResourceMenu, "menu8193", b));
}

} // namespace
