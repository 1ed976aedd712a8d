/*
 * Plays a named video into the texture of a picture control, fetching the frame that is due each
 * time the control is drawn. Create prepares the blank texture before it opens the stream, so a
 * video that fails to open still leaves a usable picture. Draw then tracks the end of the stream,
 * which either rewinds a looping video or is reported to the top-level window.
 */
#include "ui/video_control.h"

#include "platform/resource.h"
#include "scene/texture/texture.h"
#include "sound/media_path.h"
#include "ui/dialog.h"

namespace {

constexpr uint32_t kVideoFolderString = 5888;
constexpr uint32_t kVideoFileString = 5889;

} // namespace

std::string CVideoControl::VideoPath(const char* name)
{
    if (name == nullptr || *name == '\0')
        return {};
    std::string pattern = plat::LoadString(kVideoFileString);
    const size_t at = pattern.find("%s");
    if (at == std::string::npos)
        return {};
    // Plain replacement of the first "%s", so percent signs within the name have no formatting
    // effect.
    pattern.replace(at, 2, name);
    return MediaRealPath(plat::LoadString(kVideoFolderString) + "\\" + pattern);
}

int32_t CVideoControl::Create(const char* name, uint32_t style, uint32_t extendedStyle, const UiRect& r, CDialog* owner,
                              int32_t newId)
{
    stream.Clear();
    // These two bits steer playback only; Init must not see them as picture styles.
    const uint32_t pictureStyle = style & ~(kVideoStylePaused | kVideoStyleLoop);
    if (!Init(nullptr, pictureStyle, extendedStyle != 0 ? extendedStyle : kVideoDefaultSource, r, owner, newId))
        return 0;
    CTexture* frame = CTexture::Create(kVideoTextureSize, kVideoTextureSize, 1, 0, nullptr);
    SetTexture(frame, nullptr, nullptr);
    // Gives up the reference from creation, leaving the texture to the picture.
    CTexture::ReleaseRef(frame);
    if (texture != nullptr && !texture->images.empty())
        texture->images.front()->Fill(0);
    if (style & kVideoStyleLoop)
        state |= kVideoLoops;
    if (name == nullptr || *name == '\0')
        return 1;
    const std::string path = VideoPath(name);
    if (path.empty() || !stream.Open(path.c_str()))
        return 0;
    return (style & kVideoStylePaused) ? stream.SetRunning(0) : 1;
}

int32_t CVideoControl::BuildLook()
{
    BuildTextureLook(texture, source.left, source.right, source.top, source.bottom, tiles.across, tiles.down,
                     tiles.layers, (state & kPictureNoTileBorder) ? 0 : 1, 0);
    return 1;
}

void CVideoControl::Draw(uint32_t drawFlags)
{
    // The dialog may close and drop this control while it hears of the end.
    AddRef();
    if (stream.IsOpen()) {
        // Read before the update, which may itself change it. A stopped stream that still delivers
        // a frame leaves the ended mark as it was.
        const bool running = stream.Running() != 0;
        if (stream.UpdateTexture(texture) == 0)
            ended = true;
        else if (running)
            ended = false;
        if (ended && (state & kVideoLoops)) {
            // All three steps must succeed for the loop to go on unreported; if one fails, ended
            // stays true and the notification below is sent.
            if (stream.SetRunning(1) && stream.SeekFraction(0.0f) && stream.UpdateTexture(texture)) {
                ended = false;
                CWindow::Draw(drawFlags);
                Release();
                return;
            }
        }
        if (ended)
            NotifyTopLevel(kMsgVideoEnded, 0);
    } else {
        ended = false;
    }
    CWindow::Draw(drawFlags);
    Release();
}
