#include "gameview/slide_show.h"

namespace {

SlideShowHook slideShowHook = nullptr;

} // namespace

void RunSlideShow(int32_t slide)
{
    if (slideShowHook != nullptr)
        slideShowHook(slide);
}

void SetSlideShowHook(SlideShowHook hook)
{
    slideShowHook = hook;
}
