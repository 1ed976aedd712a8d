// Pictures and video controls: the texture by name, the source window and the tiles from the styles, the look
// they build, and a video played against a fake second output that is its clock: pictures go into the frame
// texture, the end is told to the dialog on every frame, a looping video starts again.
#include "fixtures/dialog_fixture.h"
#include "fixtures/fake_audio_stream.h"
#include "fixtures/interface_fixture.h"
#include "fixtures/mounted_file.h"
#include "fixtures/video_clip.h"
#include "render/recording_back_end.h"
#include "render/renderer_interface.h"
#include "scene/texture/texture.h"
#include "scene/texture/texture_file_writer.h"
#include "sound/video_playback.h"
#include "ui/animated_button.h"
#include "ui/picture_control.h"
#include "ui/video_control.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace picture_video_test {

// Builds small texture files in memory, mounts them with a test clip, and creates picture and
// video controls in a dialog whose procedure records its messages. Drawing a video sends its
// pictures to CaptureUpload instead of a real renderer, and the fake audio stream stands in for
// the sound output whose progress is the video's clock. Tests therefore move time by advancing
// that stream, draw, and then read the captured upload and the recorded messages. The upload count
// and the message list are shared, so SetUp resets them before each test.
std::vector<uint8_t> TextureBytes(int images)
{
    std::vector<TextureFileImage> list;
    for (int i = 0; i < images; ++i) {
        TextureFileImage image;
        image.width = image.height = 32;
        // Each image is opaque with its own red. From image 7 on the product passes 255: 7 * 40 =
        // 280 is 0x118, whose top bit falls on an alpha bit already set, leaving red 0x18.
        image.texels.assign(32 * 32, 0xFF000000u | uint32_t(i * 40) << 16);
        list.push_back(image);
    }
    // The images all lie along the first dimension, so twelve of them give counts of 12, 1 and 1.
    const uint32_t counts[3] = {uint32_t(images), 1, 1};
    return WriteTextureFileBytes(list, counts);
}

int UploadCount = 0;
// Not emptied between tests; UploadCount tells whether the running test has made an upload.
std::vector<uint32_t> LastUpload;
// Takes the place of the renderer's texture update. It copies kVideoFramePixels pixels whatever
// the image, so it suits only uploads of a full video frame.
int32_t CaptureUpload(CTextureImage*, const uint32_t* pixels)
{
    ++UploadCount;
    LastUpload.assign(pixels, pixels + kVideoFramePixels);
    return 1;
}

class PictureTest : public ::testing::Test
{
protected:
    // Runs once for the suite, so the tests share these mounted files and must not depend on
    // changing them.
    static void SetUpTestSuite()
    {
        MountTestFile("Interface\\PicPlain.tex", TextureBytes(1));
        MountTestFile("Pictures\\PicOther.tex", TextureBytes(1));
        MountTestFile("Interface\\PicTiles.tex", TextureBytes(12));
        // The colour comes back in the clock test, which looks for red near 0x40 and green near
        // 0xC0 in an uploaded picture.
        ASSERT_TRUE(MountTestClip("ctrlclip", 10, 0x40C080));
    }
    void SetUp() override
    {
        ASSERT_TRUE(LoadDialogLookSet());
        InstallFakeAudioStream();
        RecordingBackEnd::Open({});
        // From here on a video's Draw ends in CaptureUpload.
        Renderer.UpdateTextureImage = &CaptureUpload;
        UploadCount = 0;
        dialog = new CDialog;
        ASSERT_EQ(dialog->Create(0x10000001, UiRect{0, 0, 400, 300}, nullptr), 1);
        ASSERT_EQ(dialog->Run(RecordingProc, 0, 0, 0), 1);
        // Drops whatever creating and running the dialog reported, so that counts start with the
        // test's own messages.
        RecordedMessages.clear();
    }
    void TearDown() override
    {
        // Gives up the fixture's reference first; the window list is emptied next, while the back
        // end and the fake stream are still installed.
        dialog->Release();
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        RecordingBackEnd::Close();
        RemoveFakeAudioStream();
    }
    // Counts from the last clear of the list, so the number adds up over a test and does not
    // restart between draws.
    int VideoEndsHeard() const
    {
        return int(std::count_if(RecordedMessages.begin(), RecordedMessages.end(),
                                 [](const RecordedMessage& m) { return m.message == kMsgVideoEnded; }));
    }

    InterfaceFixture fixture;
    CDialog* dialog = nullptr;
};

TEST_F(PictureTest, NamesBecomeInterfaceTexturesUnlessTheyAreFileNames)
{
    struct Case
    {
        const char* name;
        const char* file; // empty: no texture
    };
    const Case cases[] = {
        {"PicPlain", "Interface\\PicPlain.tex"},
        {"Pictures\\PicOther.tex", "Pictures\\PicOther.tex"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* picture = new CPicture;
        ASSERT_EQ(picture->Create(c.name, kStylePopup | kStyleVisible, 0x00000000, UiRect{10, 10, 74, 74}, dialog, 5),
                  1);
        // The second and third fields differ on purpose: a bare name gains the Interface directory
        // and the .tex ending, while a name that is already a file path is used unchanged.
        if (c.file[0] == 0) {
            EXPECT_EQ(picture->GetTexture(), nullptr);
        } else {
            ASSERT_NE(picture->GetTexture(), nullptr);
            EXPECT_EQ(picture->GetTexture()->name, c.file);
            const auto& kept = KeptTextures();
            // A named texture must also be in the kept list, not just attached to the picture.
            EXPECT_NE(std::find(kept.begin(), kept.end(), picture->GetTexture()), kept.end());
        }
        // The cases share id 5 in one dialog, so each picture is closed before the next is made.
        picture->OnClose();
        picture->Release();
    }
}

TEST_F(PictureTest, TheSourceWindowComesFromTheExtendedStyle)
{
    struct Case
    {
        uint32_t style, exStyle;
        PictureSource source;
    };
    // The extended style holds left, top, right and bottom from the high byte down. 0x0000FFBF
    // gives 0, 0, 255/255 and 191/255. With kPictureStyleBy16 the bytes are sixteenths instead, so
    // 0x00041008 gives 0, 4/16, 16/16 and 8/16.
    const Case cases[] = {
        {0, 0x00000000, {0, 0, 0, 0}},
        {0, 0x0000FFBF, {0, 0, 1, 191.0f / 255}},
        {0, 0x3F7FBFFF, {63.0f / 255, 127.0f / 255, 191.0f / 255, 1}},
        {kPictureStyleBy16, 0x00041008, {0, 4.0f / 16, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        const PictureSource s = CPicture::SourceFromStyle(c.style, c.exStyle);
        EXPECT_FLOAT_EQ(s.left, c.source.left) << std::hex << c.exStyle;
        EXPECT_FLOAT_EQ(s.top, c.source.top) << std::hex << c.exStyle;
        EXPECT_FLOAT_EQ(s.right, c.source.right) << std::hex << c.exStyle;
        EXPECT_FLOAT_EQ(s.bottom, c.source.bottom) << std::hex << c.exStyle;
    }

    // Extended style 0 shows nothing; a whole window shows the texture over the control.
    auto* empty = new CPicture;
    ASSERT_EQ(empty->Create("PicPlain", kStylePopup | kStyleVisible, 0, UiRect{10, 10, 74, 74}, dialog, 6), 1);
    // The look is still built; an empty source window only leaves it without pieces.
    ASSERT_EQ(empty->Looks().size(), 1u);
    EXPECT_TRUE(empty->Looks()[0]->framePieces.empty());
    empty->Release();
    auto* whole = new CPicture;
    ASSERT_EQ(whole->Create("PicPlain", kStylePopup | kStyleVisible, 0x0000FFFF, UiRect{10, 10, 74, 74}, dialog, 7), 1);
    ASSERT_EQ(whole->Looks()[0]->framePieces.size(), 1u);
    EXPECT_EQ(whole->Looks()[0]->framePieces[0]->rect, (UiRect{10, 10, 74, 74}));
    whole->Release();
}

TEST_F(PictureTest, PagedTexturesSpreadAsTilesFromTheStyle)
{
    auto* picture = new CPicture;
    // 3 across, 2 down, 2 layers; no tile border.
    const uint32_t style = kStylePopup | kStyleVisible | kPictureStyleNoBorder | 0x200 | 0x32;
    ASSERT_EQ(picture->Create("PicTiles", style, 0x0000FFFF, UiRect{0, 0, 96, 64}, dialog, 8), 1);
    EXPECT_EQ(picture->Tiles().across, 3);
    EXPECT_EQ(picture->Tiles().down, 2);
    EXPECT_EQ(picture->Tiles().layers, 2);
    EXPECT_TRUE(picture->GetState() & kPictureNoTileBorder);
    // One piece per tile: 3 * 2 * 2 = 12, which is also the number of images in PicTiles.
    EXPECT_EQ(picture->Looks()[0]->framePieces.size(), 12u);

    // A plain texture always has one tile.
    CTexture* plain = CPicture::TextureByName("PicPlain");
    // Asks for 64 tiles, which a texture with a single image must cut down to one.
    const PictureTiles many{4, 4, 4};
    picture->SetTexture(plain, nullptr, &many);
    EXPECT_EQ(picture->Tiles().across, 1);
    EXPECT_EQ(picture->Tiles().layers, 1);
    EXPECT_EQ(picture->Looks()[0]->framePieces.size(), 1u);
    // TextureByName hands out a reference that the caller releases, separately from the picture.
    plain->Release();
    picture->Release();
}

TEST_F(PictureTest, TheVideoShowsTheTopThreeQuartersOfItsFrameByDefault)
{
    auto* video = new CVideoControl;
    // With an empty name no stream is opened, yet Create succeeds and makes the 256 wide frame
    // texture.
    ASSERT_EQ(video->Create("", kStylePopup | kStyleVisible, 0, UiRect{0, 0, 256, 191}, dialog, 1160), 1);
    ASSERT_NE(video->GetTexture(), nullptr);
    EXPECT_EQ(video->GetTexture()->images[0]->width, 256);
    // An extended style of 0 means this default for a video, whereas a plain picture shows nothing
    // with it.
    EXPECT_FLOAT_EQ(video->Source().bottom, 191.0f / 255);
    ASSERT_EQ(video->Looks()[0]->framePieces.size(), 1u);
    const auto& piece = *video->Looks()[0]->framePieces[0];
    EXPECT_NEAR(piece.tv1 * 256, 191.75, 0.5); // 191/255 of the frame's 256 rows
    EXPECT_NEAR(piece.tu1 * 256, 256, 0.5);
    EXPECT_EQ(video->Stream().IsOpen(), 0);
    video->Release();

    // A video that cannot be opened answers 0 but stays in the dialog with its blank frame.
    auto* missing = new CVideoControl;
    EXPECT_EQ(missing->Create("nothing", kStylePopup | kStyleVisible, 0, UiRect{0, 0, 256, 191}, dialog, 1161), 0);
    EXPECT_EQ(dialog->GetItem(1161), missing);
    missing->Release();
}

TEST_F(PictureTest, TheVideoRunsOnItsClockAndTellsItsEndOnEveryFrame)
{
    auto* video = new CVideoControl;
    ASSERT_EQ(video->Create("ctrlclip", kStylePopup | kStyleVisible, 0, UiRect{0, 0, 256, 191}, dialog, 1160), 1);
    // The output that Create has just opened for this clip; advancing it is the only thing that
    // moves the video on.
    FakeAudioStream* out = LastFakeStream();
    ASSERT_NE(out, nullptr);
    video->Draw(0);
    EXPECT_EQ(UploadCount, 1);
    ASSERT_FALSE(LastUpload.empty());
    // Row 96, column 128 is near the middle of the 191 rows shown, well away from the picture's
    // edges.
    const uint32_t pixel = LastUpload[96 * 256 + 128];
    // The margin allows 0x30 to 0x50, since the decoded colour need not match exactly.
    EXPECT_NEAR(int(pixel >> 16 & 0xFF), 0x40, 16);
    EXPECT_NEAR(int(pixel >> 8 & 0xFF), 0xC0, 16);
    EXPECT_EQ(VideoEndsHeard(), 0);

    // As many samples as the sound rate make one second, well beyond the end of the clip.
    out->Advance(kVideoSoundRate); // past the clip's 0.4 s
    video->Draw(0);
    video->Draw(0);
    video->Draw(0);
    EXPECT_EQ(VideoEndsHeard(), 3) << "once a frame while the video stays ended";
    for (const RecordedMessage& m : RecordedMessages) {
        if (m.message == kMsgVideoEnded) {
            // The message carries the control's id, which lets a dialog tell its videos apart.
            EXPECT_EQ(m.wparam, 1160);
        }
    }
    video->Stream().Close();
    video->Draw(0);
    EXPECT_EQ(VideoEndsHeard(), 3) << "the dialog reacted: nothing more";
    video->Release();
}

TEST_F(PictureTest, ALoopingVideoStartsAgainAndAPausedOneWaits)
{
    auto* video = new CVideoControl;
    ASSERT_EQ(video->Create("ctrlclip", kStylePopup | kStyleVisible | kVideoStyleLoop, 0, UiRect{0, 0, 256, 191},
                            dialog, 1160),
              1);
    EXPECT_TRUE(video->GetState() & kVideoLoops);
    FakeAudioStream* out = LastFakeStream();
    video->Draw(0);
    out->Advance(kVideoSoundRate);
    // This draw meets the end of the clip; a looping video must restart here instead of sending
    // the end message.
    video->Draw(0);
    EXPECT_EQ(VideoEndsHeard(), 0);
    EXPECT_EQ(video->Stream().Running(), 1);
    // After a full second on the clock, a position below 0.5 shows that the video went back to its
    // start.
    EXPECT_LT(video->Stream().GetPosition(), 0.5f);
    video->Release();

    auto* paused = new CVideoControl;
    ASSERT_EQ(paused->Create("ctrlclip", kStylePopup | kStyleVisible | kVideoStylePaused, 0, UiRect{0, 0, 256, 191},
                             dialog, 1162),
              1);
    // The clip is opened by Create but not started.
    EXPECT_EQ(paused->Stream().Running(), 0);
    EXPECT_FALSE(paused->GetState() & kControlDisabled) << "the paused style bit does not disable the control";
    paused->Release();
}

TEST_F(PictureTest, TemplatesMakePicturesVideosAndAnimatedButtons)
{
    TemplateSpec spec;
    spec.style = 0x10000000;
    spec.cx = 200;
    spec.cy = 150;
    TemplateItemSpec picture;
    // Atom 0 makes the item's class come from className.
    picture.atom = 0;
    picture.className = "Tex";
    picture.text = "PicPlain";
    picture.id = 11;
    picture.cx = picture.cy = 20;
    // The video and the animated button start as copies, so they keep the atom, style and size and
    // change only class, text and id.
    TemplateItemSpec video = picture;
    video.className = "Video";
    video.text = "";
    video.id = 12;
    TemplateItemSpec anim = picture;
    anim.className = "AnimButton";
    anim.text = "";
    anim.id = 13;
    spec.items = {picture, video, anim};
    const std::vector<uint8_t> bytes = BuildDialogTemplate(spec);
    auto* made = new CDialog;
    ASSERT_EQ(made->CreateFromTemplateBytes(bytes.data(), bytes.size(), nullptr), 1);
    ASSERT_EQ(made->Items().size(), 3u);
    EXPECT_NE(dynamic_cast<CPicture*>(made->GetItem(11)), nullptr);
    EXPECT_NE(dynamic_cast<CVideoControl*>(made->GetItem(12)), nullptr);
    EXPECT_NE(dynamic_cast<CAnimButton*>(made->GetItem(13)), nullptr);
    made->Release();
}

} // namespace
