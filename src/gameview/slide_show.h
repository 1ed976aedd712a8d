// What the video screen needs of the front end's slide show before it is built: showing it again from a slide.
// Until it exists a hook may stand in (the tests record the calls); without one nothing happens.
#pragma once
#include <cstdint>

using SlideShowHook = void (*)(int32_t slide);

void RunSlideShow(int32_t slide);
void SetSlideShowHook(SlideShowHook hook);
