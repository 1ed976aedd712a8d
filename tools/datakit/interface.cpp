// The interface look set: frame textures drawn here, the fonts (DejaVu faces), the schemes of the window frame,
// menu items, plain text, push buttons, the dialog unit look (also the check box), radio buttons, group boxes
// and text selection, the interface data file that carries them and
// the selection file "Interface\Standard.int" that names it with the cursor and compass textures; the game
// screen's look set "Interface\Game.dat" with its selection file "Interface\Game.int", whose compass keeps its
// ring upright and turns its card.
#include "datakit.h"
#include "scene/texture/texture_file_writer.h"
#include "ui/interface_data.h"

#include <cstdint>

void DrawControlBlocks(std::vector<uint32_t>& pixels, int side);
void AddControlLooks(std::vector<InterfaceSchemeSpec>& schemes);
void AddPanelLooks(InterfaceDataSpec& spec);
void AddResultsLooks(InterfaceDataSpec& spec);                    // results_screen.cpp
void DrawResultsBarFill(std::vector<uint32_t>& pixels, int side); // results_screen.cpp
void AddCreditsLooks(InterfaceDataSpec& spec);                    // interface_credits.cpp
void DrawCheckBoxBlocks(std::vector<uint32_t>& pixels, int side); // interface_check_box.cpp
InterfaceSchemeSpec CheckBoxLook(uint32_t selectionScheme);
void AddControlLabelLook(InterfaceDataSpec& spec);                  // interface_control_labels.cpp
void DrawBriefingMarks(std::vector<uint32_t>& pixels, int side);    // interface_briefing.cpp
void DrawScrollArrowFaces(std::vector<uint32_t>& pixels, int side); // interface_scroll_arrows.cpp
void DrawCloseMark(std::vector<uint32_t>& pixels, int side);        // interface_close_mark.cpp
void AddBriefingLooks(InterfaceDataSpec& spec);
InterfaceSchemeSpec PopupPageLook(std::vector<uint32_t> properties);

namespace {

constexpr int kSide = 128;

uint32_t InterfaceArgb(uint32_t r, uint32_t g, uint32_t b)
{
    return 0xFF000000u | r << 16 | g << 8 | b;
}

// A bevelled nine-slice block: a light outer edge, a dark inner edge, a border band and a patterned centre.
void DrawBlock(std::vector<uint32_t>& pixels, int x0, int y0, int w, int h, int border, uint32_t band, uint32_t centreA,
               uint32_t centreB)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int edge = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
            uint32_t c;
            if (edge == 0)
                c = (x == 0 || y == 0) ? InterfaceArgb(230, 230, 240) : InterfaceArgb(20, 20, 30);
            else if (edge == border - 1)
                c = (x == w - border || y == h - border) ? InterfaceArgb(220, 220, 235) : InterfaceArgb(30, 30, 45);
            else if (edge < border)
                c = band;
            else
                c = ((x / 4 + y / 4) & 1) ? centreA : centreB;
            pixels[size_t(y0 + y) * kSide + size_t(x0 + x)] = c;
        }
}

std::vector<uint8_t> FramesTexture()
{
    TextureFileImage image;
    image.width = image.height = kSide;
    image.texels.assign(size_t(kSide) * kSide, InterfaceArgb(0, 0, 0));
    image.flags |= 0x10; // blended: the check box look is mostly clear texels
    DrawBlock(image.texels, 0, 0, 48, 48, 8, InterfaceArgb(90, 100, 140), InterfaceArgb(28, 36, 70),
              InterfaceArgb(32, 40, 76));
    DrawBlock(image.texels, 48, 0, 32, 24, 4, InterfaceArgb(70, 80, 110), InterfaceArgb(50, 60, 100),
              InterfaceArgb(50, 60, 100));
    DrawBlock(image.texels, 48, 24, 32, 24, 4, InterfaceArgb(120, 130, 170), InterfaceArgb(80, 95, 150),
              InterfaceArgb(80, 95, 150));
    for (int y = 0; y < 16; ++y)
        for (int x = 80; x < 96; ++x)
            image.texels[size_t(y) * kSide + size_t(x)] = InterfaceArgb(60, 110, 200);
    DrawBlock(image.texels, 0, 64, 32, 64, 2, InterfaceArgb(100, 100, 100), InterfaceArgb(40, 40, 40),
              InterfaceArgb(40, 40, 40));
    // Radio buttons: an empty box and a marked one.
    DrawBlock(image.texels, 96, 0, 16, 16, 2, InterfaceArgb(90, 100, 140), InterfaceArgb(20, 24, 40),
              InterfaceArgb(20, 24, 40));
    DrawBlock(image.texels, 112, 0, 16, 16, 2, InterfaceArgb(90, 100, 140), InterfaceArgb(230, 200, 60),
              InterfaceArgb(230, 200, 60));
    DrawControlBlocks(image.texels, kSide);
    DrawCheckBoxBlocks(image.texels, kSide);
    DrawBriefingMarks(image.texels, kSide);
    DrawScrollArrowFaces(image.texels, kSide);
    DrawCloseMark(image.texels, kSide);
    DrawResultsBarFill(image.texels, kSide);
    return WriteTextureFileBytes(image);
}

// A state with no frame at all: only a font and a text colour.
InterfaceStateSpec TextState(int16_t key, uint32_t font, uint32_t colour)
{
    InterfaceStateSpec s;
    s.key = key;
    s.properties = {font, 0, 0 << 16 | 1, colour};
    return s;
}

// Property words: font, word 1 (the sound, 0 "Click"), record 0 (text colour), record 1 (selection scheme).
std::vector<uint32_t> InterfaceProperties(uint32_t font, uint32_t colour, uint32_t selectionScheme)
{
    return {font, 0, 0u << 16 | 1, colour, 1u << 16 | 1, selectionScheme};
}

constexpr uint32_t kSelectionScheme = 16;

// One state per visual state 0 to count - 1 of a control: disabled (bit 0) grey text, highlighted (bit 1) or
// pressed (bit 2) the lighter block and yellow text, checked (bit 3) the marked block when there is one.
std::vector<InterfaceStateSpec> ControlStates(int16_t count, int16_t x, int16_t y, int16_t w, int16_t h, int16_t b,
                                              int16_t lightX, int16_t lightY, uint32_t font,
                                              std::vector<uint32_t> records)
{
    std::vector<InterfaceStateSpec> states;
    for (int16_t key = 0; key < count; ++key) {
        const bool light = (key & 0x6) != 0 || (key & 0x8) != 0;
        const uint32_t colour = (key & 1) ? 0xFF909090 : (key & 0x6) ? 0xFF40E0FF : 0xFFFFFFFF;
        std::vector<uint32_t> props = InterfaceProperties(font, colour, kSelectionScheme);
        props.insert(props.end(), records.begin(), records.end());
        states.push_back(BlockState(key, light ? lightX : x, light ? lightY : y, w, h, b, props));
    }
    return states;
}

InterfaceDataSpec StandardLookSet()
{
    InterfaceDataSpec spec;
    spec.textures = {"Frames"};
    spec.sounds = {"Click", "ButtonSEL"};
    FontRecord text;
    text.face = "DejaVu Sans";
    text.height = 15;
    text.shadowX = 1;
    text.shadowY = 1;
    FontRecord bold = text;
    bold.weight = 700;
    bold.height = 17;
    FontRecord mono;
    mono.face = "DejaVu Sans Mono";
    mono.height = 13;
    spec.fonts = {text, bold, mono};

    constexpr uint32_t kWhite = 0xFFFFFFFF, kYellow = 0xFF40E0FF;
    InterfaceSchemeSpec window{
        0, 0, {BlockState(0, 0, 0, 48, 48, 8, InterfaceProperties(0, kWhite, kSelectionScheme))}};
    // Menu items: every state of the item bits (disabled, highlighted, toggle, checked, first, last of a group).
    InterfaceSchemeSpec menu{1, 0x10 | 0x40, ControlStates(64, 48, 0, 32, 24, 4, 48, 24, 0, {})};
    InterfaceSchemeSpec plain{2, 0, {TextState(0, 0, kWhite), TextState(1, 2, kYellow)}};
    // Push buttons and message-box buttons: 24 pixels high, the centre pattern placed in the middle.
    InterfaceSchemeSpec push{3, 0x2 | 0x10 | 0x40, ControlStates(16, 48, 0, 32, 24, 4, 48, 24, 1, {})};
    // Radio buttons: a 16-pixel box; their separate label has look 2.
    InterfaceSchemeSpec radio{5, 0x3, ControlStates(16, 96, 0, 16, 16, 2, 112, 0, 0, {2u << 16 | 1, 2})};
    // Group boxes: a thin frame whose label has look 2. The frame has no top border: its top edge is the line of
    // look 9 at the label's middle, broken for the label, with the corner looks 14 and 36 over the side borders;
    // a top border of its own ran through the label's lower half. The line is one pixel, so the side borders
    // start right under it.
    const std::vector<uint32_t> lineProps = InterfaceProperties(0, kWhite, kSelectionScheme);
    InterfaceSchemeSpec edge{9, 0x2, {BlockState(0, 2, 64, 28, 1, 0, lineProps)}};
    InterfaceSchemeSpec leftCorner{14, 0x3, {BlockState(0, 0, 64, 2, 1, 0, lineProps)}};
    InterfaceSchemeSpec rightCorner{36, 0x3, {BlockState(0, 30, 64, 2, 1, 0, lineProps)}};
    InterfaceSchemeSpec group{7, 0, ControlStates(16, 0, 64, 32, 64, 2, 0, 64, 0, {2u << 16 | 4, 2, 9, 14, 36})};
    for (InterfaceStateSpec& state : group.states)
        for (int part : {1, 5, 6}) // top, top left, top right
            state.rects[part][3] = state.rects[part][1];
    InterfaceStateSpec selection;
    selection.codes[0] = 0;
    selection.rects[0][0] = 80;
    selection.rects[0][2] = 96;
    selection.rects[0][3] = 16;
    InterfaceSchemeSpec selectionScheme{uint8_t(kSelectionScheme), 0, {selection}};
    // The check box, also the dialog unit look: fixed 20 by 20, so a dialog unit is 2.5 by 2.5 pixels.
    InterfaceSchemeSpec units = CheckBoxLook(kSelectionScheme);
    // Tool-tips: a small frame with plain text.
    InterfaceSchemeSpec tip{19, 0, {BlockState(0, 0, 0, 48, 48, 4, InterfaceProperties(0, kWhite, kSelectionScheme))}};
    // Animated model buttons: a frame around a black background (record 0) and the model light (record 4): a dim
    // base colour, the part that follows the light's direction, and the direction, from the upper left front.
    InterfaceSchemeSpec anim{20, 0, {}};
    for (int16_t key = 0; key < 16; ++key) {
        std::vector<uint32_t> props = InterfaceProperties(0, 0xFF000000, kSelectionScheme);
        props.insert(props.end(), {4u << 16 | 5, 0x505050, 0x606060, 1, uint32_t(-1), 2});
        anim.states.push_back(BlockState(key, (key & 0x6) ? 48 : 0, 0, 48, 48, 4, props));
    }
    // Pop-up pages inside other windows: the window frame with a thinner border.
    InterfaceSchemeSpec popup = PopupPageLook(InterfaceProperties(0, kWhite, kSelectionScheme));
    spec.schemes = {window,      menu,  plain,           push, units, radio, edge, leftCorner,
                    rightCorner, group, selectionScheme, tip,  anim,  popup};
    AddControlLooks(spec.schemes);
    AddControlLabelLook(spec);
    return spec;
}

// The look set of a game screen: the standard looks and those of the interface bar (23) with its texts (24) and
// buttons (25-29, 57, 58), the view frames (32, 33) with their swap buttons (30, 31) and caption (34), the map
// and panel frame (35), the message texts (50), the end-of-mission box (61), the minimap control (63) and the
// page arrows and goal boxes (53, 55, 60). The
// tab buttons move from 23 to 40.
InterfaceDataSpec GameLookSet()
{
    InterfaceDataSpec spec = StandardLookSet();
    constexpr uint32_t kWhite = 0xFFFFFFFF, kTabButtons = 40;
    for (InterfaceSchemeSpec& scheme : spec.schemes) {
        if (scheme.id == 23)
            scheme.id = kTabButtons;
        if (scheme.id != 8)
            continue;
        for (InterfaceStateSpec& state : scheme.states)
            for (size_t i = 1; i < state.properties.size(); ++i)
                if (state.properties[i - 1] == (2u << 16 | 1) && state.properties[i] == 23)
                    state.properties[i] = kTabButtons;
    }
    const std::vector<uint32_t> props = InterfaceProperties(0, kWhite, kSelectionScheme);
    auto push = [](uint8_t id) {
        return InterfaceSchemeSpec{id, 0x2 | 0x10 | 0x40, ControlStates(16, 48, 0, 32, 24, 4, 48, 24, 0, {})};
    };
    // The bar's frame is the block's whole bevel (8 pixels): with 4 its centre took in the inner bevel line, and
    // the tiled centre drew a false cell frame every 40 pixels across the bar, through its texts.
    spec.schemes.push_back({23, 0, {BlockState(0, 0, 0, 48, 48, 8, props)}});
    spec.schemes.push_back({24, 0, {TextState(0, 0, kWhite)}});
    for (uint8_t id : {25, 26, 27, 28, 29, 57, 58})
        spec.schemes.push_back(push(id));
    // The view frames' swap buttons sit inside frames of 6 pixels: their own frame is thinner.
    for (uint8_t id : {30, 31})
        spec.schemes.push_back({id, 0x2 | 0x10 | 0x40, ControlStates(16, 48, 0, 32, 24, 2, 48, 24, 0, {})});
    spec.schemes.push_back({32, 0, {BlockState(0, 48, 24, 32, 24, 2, props)}});
    spec.schemes.push_back({33, 0, {BlockState(0, 48, 24, 32, 24, 2, props)}});
    spec.schemes.push_back({34, 0, {TextState(0, 1, kWhite)}});
    spec.schemes.push_back({35, 0, {BlockState(0, 0, 0, 48, 48, 4, props)}});
    spec.schemes.push_back({50, 0, {TextState(0, 0, kWhite)}});
    spec.schemes.push_back({61, 0, {BlockState(0, 0, 0, 48, 48, 8, props)}});
    spec.schemes.push_back({63, 0, {BlockState(0, 0, 64, 32, 64, 2, props)}});
    AddBriefingLooks(spec);
    AddPanelLooks(spec);
    return spec;
}

bool WriteInterface(const datakit::Context& ctx, std::string& error)
{
    InterfaceDataSpec standard = StandardLookSet();
    AddResultsLooks(standard);
    AddCreditsLooks(standard);
    if (!datakit::WriteDataFile(ctx, "Interface\\Frames.tex", FramesTexture(), error) ||
        !datakit::WriteDataFile(ctx, "Interface\\Cursor.tex", datakit::CursorSheetBytes(), error) ||
        !datakit::WriteDataFile(ctx, "Interface\\Compass.tex", datakit::CompassPicture(), error) ||
        !datakit::WriteDataFile(ctx, "Interface\\CompassDial.tex", datakit::CompassDialPicture(), error) ||
        !datakit::WriteDataFile(ctx, "Interface\\Standard.dat", EncodeInterfaceDataFile(standard), error) ||
        !datakit::WriteDataFile(ctx, "Interface\\Game.dat", EncodeInterfaceDataFile(GameLookSet()), error))
        return false;
    const std::string selection = "Standard\r\nCursor\r\nCompass\r\n";
    const std::string game = "Game\r\nCursor\r\nCompassDial\r\n";
    // The front-end's scheme, also the one the game falls back to.
    return datakit::WriteDataFile(ctx, "Interface\\Standard.int", selection.data(), selection.size(), error) &&
           datakit::WriteDataFile(ctx, "Interface\\Interface.int", selection.data(), selection.size(), error) &&
           datakit::WriteDataFile(ctx, "Interface\\Game.int", game.data(), game.size(), error);
}

} // namespace

DATAKIT_STEP("interface", 25, WriteInterface);
