/*
 * Turns the slot list of the header into the program's one table, the checks of its layout and the
 * lookups by slot number. Each lookup expands the same list into a switch, so a new row reaches
 * all of them without further edits, and a number outside the list falls to the default.
 * IsGlideOnlySlot is the exception: its cases are written by hand and must be kept up with the
 * list.
 */
#include "render/renderer_interface.h"

// All slots start null before code in other files runs its own start-up initialisers, so an early
// look at the table finds empty slots, not garbage.
RendererInterface Renderer;

// The slots sit in table order, one pointer each, as the callers of the table expect.
#define VANTREL_SLOT_OFFSET(number, slot, result, arguments)                                                           \
    static_assert(offsetof(RendererInterface, slot) == (number - 1) * sizeof(void (*)()), #slot);
// Stops the build when a row's number and its place disagree: DrawQuad2D, number 7, must lie 6
// pointers from the start.
VANTREL_RENDERER_SLOTS(VANTREL_SLOT_OFFSET)
#undef VANTREL_SLOT_OFFSET
static_assert(sizeof(RendererInterface) == kRendererSlotCount * sizeof(void (*)()));

const char* RendererSlotName(int number)
{
    switch (number) {
#define VANTREL_SLOT_NAME(number, slot, result, arguments)                                                             \
    case number:                                                                                                       \
        return #slot;
        VANTREL_RENDERER_SLOTS(VANTREL_SLOT_NAME)
#undef VANTREL_SLOT_NAME
    default:
        // An empty string instead of null, so the result can be printed unchecked.
        return "";
    }
}

bool RendererSlotFilled(const RendererInterface& table, int number)
{
    switch (number) {
#define VANTREL_SLOT_FILLED(number, slot, result, arguments)                                                           \
    case number:                                                                                                       \
        return table.slot != nullptr;
        VANTREL_RENDERER_SLOTS(VANTREL_SLOT_FILLED)
#undef VANTREL_SLOT_FILLED
    default:
        return false;
    }
}

void ClearRendererSlot(RendererInterface& table, int number)
{
    switch (number) {
#define VANTREL_SLOT_CLEAR(number, slot, result, arguments)                                                            \
    case number:                                                                                                       \
        table.slot = nullptr;                                                                                          \
        break;
        VANTREL_RENDERER_SLOTS(VANTREL_SLOT_CLEAR)
#undef VANTREL_SLOT_CLEAR
    default:
        break;
    }
}

void ClearRendererSlots(RendererInterface& table)
{
    table = RendererInterface{};
}

bool IsGlideOnlySlot(int number)
{
    switch (number) {
    case RendererSlot::ReservedHook:
    case RendererSlot::SetBlendGlideExtra:
    case RendererSlot::BindTextureUnit2:
    case RendererSlot::UploadTextureUnit2:
    case RendererSlot::FreeTextureUnit2:
    case RendererSlot::SetPassThrough:
    case RendererSlot::PassThroughOn:
    case RendererSlot::PassThroughOff:
        return true;
    default:
        return false;
    }
}
