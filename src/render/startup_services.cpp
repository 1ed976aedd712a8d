#include "render/startup_services.h"

#include "render/renderer_interface.h"
#include "render/renderer_state.h"

void RendererPassThrough(int on)
{
    // Only the Glide board hands the screen over; an emptied slot means it must not switch.
    if (RenderState.RendererKind != kRendererGlide && GlideState.context == 0)
        return;
    if (on && Renderer.PassThroughOn != nullptr)
        Renderer.PassThroughOn();
    else if (!on && Renderer.PassThroughOff != nullptr)
        Renderer.PassThroughOff();
}
