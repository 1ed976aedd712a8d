// CVideoControl: a picture whose texture is a 256 by 256 frame that a video plays into. Each time it is drawn
// it puts the picture due now into the texture; when the video has ended it restarts a looping one, or tells
// the outermost dialog (message 19) on every frame until the dialog reacts. The template class "Video".
#pragma once
#include "sound/media_stream.h"
#include "ui/picture_control.h"

constexpr uint32_t kMsgVideoEnded = 19;
constexpr uint32_t kVideoLoops = 0x20000;
constexpr uint32_t kVideoStyleLoop = 0x00010000;
constexpr uint32_t kVideoStylePaused = 0x08000000;
// The source a video shows without one of its own: the top three quarters of the frame texture.
constexpr uint32_t kVideoDefaultSource = 0xFFBF;
constexpr int32_t kVideoTextureSize = 256;

class CVideoControl : public CPicture
{
public:
    // A non-empty name plays "Video\<name>.wd1" of the data folders. 1 when the control was made and, with a
    // name, the video opened and started; the control stays in the dialog either way.
    int32_t Create(const char* name, uint32_t style, uint32_t extendedStyle, const UiRect& rect, CDialog* parent,
                   int32_t id);
    void Draw(uint32_t drawFlags) override;
    // The frame's pixels carry no alpha: the look draws them opaque.
    int32_t BuildLook() override;

    CMediaStream& Stream() { return stream; }
    // The disk path of a video's name; empty when it is no video of the data folders.
    static std::string VideoPath(const char* name);

private:
    CMediaStream stream;
    bool ended = false;
};
