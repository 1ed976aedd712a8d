/*
 * Lists, opens and closes OpenGL renderers on the main window. Enumeration sorts the usable pixel
 * formats into hardware and software sets by colour depth and stores their numbers in the listed
 * devices. OpenGLOpenDevice picks the number matching the selected mode and passes it to
 * OpenGLOpen, which loads the library, sets up display and window, makes a context current, sets
 * the fixed state and finally fills the drawing table. g_backEnd remembers what was opened, and
 * UndoOpen takes it apart for both a failed open and a normal close.
 */
#include "render/opengl/opengl_device.h"

#include "foundation/console_entry.h"
#include "platform/gl.h"
#include "platform/window.h"
#include "render/device_list.h"
#include "render/direct_draw.h"
#include "render/library_binding.h"
#include "render/opengl/gl_functions.h"
#include "render/opengl/opengl_slots.h"
#include "render/render_settings.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/text_console.h"

#include <cstdio>

uint32_t OpenGLNextTextureName = 1;

// clang-format off
const char* const OpenGLUsedEntryPoints[] = {
    "glGetString", "glEnable",   "glDisable",       "glDepthFunc",  "glShadeModel", "glMatrixMode",  "glLoadIdentity",
    "glOrtho",     "glViewport", "glClearColor",    "glClearDepth", "glClear",      "glFinish",      "glDepthMask",
    "glBlendFunc", "glTexEnvi",  "glTexParameteri", "glFogfv",      "glReadPixels", "glPixelStorei",
    "glGenTextures", "glDeleteTextures", "glBindTexture", "glTexImage2D", "glBegin", "glEnd", "glColor4f",
    "glTexCoord2f", "glVertex3f", "glEnableClientState", "glDisableClientState", "glVertexPointer", "glColorPointer",
    "glTexCoordPointer", "glDrawArrays",
};
// clang-format on
const int OpenGLUsedEntryPointCount = static_cast<int>(std::size(OpenGLUsedEntryPoints));

namespace {

struct OpenGLBackEnd
{
    plat::Window* window = nullptr;
    plat::gl::Context context = nullptr;
    int32_t version = 0;
    // Set by OpenGLOpen once its load succeeds, so undoing an open whose load failed does not
    // unload anything.
    bool libraryLoaded = false;
};

OpenGLBackEnd g_backEnd;

constexpr int kModeSizes[4][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};

void MoveMainWindow(plat::Window* window, int x, int y)
{
    if (window == nullptr)
        return;
    window->SetPosition(x, y);
    window->SetClientSize(640, 480);
}

// The main window framed again at (5, 5) with a 640 x 480 client area. A window that was never shown (the setup
// program's test window, when a full-screen mode failed before showing it) stays hidden: shown, it would stand as
// an empty black window beside the setup dialog.
int SetWindowedMode(plat::Window* window)
{
    if (window != nullptr) {
        // Read before the frame is changed, so that the calls below cannot influence the answer.
        const bool shown = window->IsShown();
        window->SetFullScreen(false);
        window->SetBordered(true);
        window->Restore();
        if (shown)
            window->Show(true);
        window->SetPosition(5, 5);
        window->SetClientSize(640, 480);
    }
    // A null window also answers 1, and OpenGLClose passes this on as its own result.
    return 1;
}

// Checks the filled GL table, so LoadOpenGL must have run; a null slot marks a name the library
// lacked.
bool AllUsedEntryPointsBound()
{
    for (const char* name : OpenGLUsedEntryPoints) {
        if (OpenGLFunctionAddress(GL, name) == nullptr)
            return false;
    }
    return true;
}

bool Qualifies(const plat::gl::PixelFormat& f)
{
    return f.supportsOpenGL && f.rgba && !f.needsPalette && f.doubleBuffer && f.depthBits >= 16 &&
           (f.colourBits == 15 || f.colourBits == 16 || f.colourBits == 24 || f.colourBits == 32);
}

// Index into the three-entry format arrays: 15 and 16 bits share 0, 24 gives 1, 32 gives 2.
// Qualifies has already ruled out other depths.
int DepthGroup(int colourBits)
{
    return colourBits <= 16 ? 0 : colourBits == 24 ? 1 : 2;
}

// Builds one device from a format number per depth group, where 0 means none and adds no modes for
// that depth. The kind "Hardware" yields the name "OpenGL Hardware", with any prefix before it and
// the monitor's device name in front of both.
void AddDevice(const int32_t (&formats)[3], const char* libraryName, const char* namePrefix, const char* kind,
               const MonitorInfo* monitor)
{
    std::string name;
    if (monitor != nullptr) {
        name = monitor->deviceName;
        name += ' ';
    }
    char text[300];
    if (namePrefix != nullptr)
        std::snprintf(text, sizeof text, "%s OpenGL %s", namePrefix, kind);
    else
        std::snprintf(text, sizeof text, "OpenGL %s", kind);
    name += text;

    auto* device = new COpenGLGraphicsDevice;
    device->rendererType = kRendererOpenGL;
    device->libraryName = libraryName;
    device->name = name.c_str();
    device->monitor = monitor ? monitor->handle : 0;
    CDisplayMode* last640 = nullptr;
    for (int group = 0; group < 3; ++group) {
        device->pixelFormats[group] = formats[group];
        if (formats[group] == 0)
            continue;
        for (const auto& size : kModeSizes) {
            auto* mode = new CDisplayMode;
            mode->width = size[0];
            mode->height = size[1];
            // Groups 0, 1 and 2 become 16, 24 and 32 bits; OpenGLOpenDevice reverses this to find
            // the format number again.
            mode->bitDepth = 16 + 8 * group;
            device->AppendMode(mode);
            // Each deeper group overwrites this, so the default selection is 640 x 480 at the
            // deepest colour the device has. With formats for 16 and 32 bits, the 32-bit mode is
            // selected.
            if (size[0] == 640)
                last640 = mode;
        }
    }
    device->SelectMode(last640);
    GraphicsDeviceList.Add(device); // the list takes its own reference
    device->Release();
}

void ShowInfo()
{
    // Only the strings of our own open context mean anything.
    if (!RenderState.RendererOpen || g_backEnd.context == nullptr || GL.glGetString == nullptr)
        return;
    auto text = [](GLenum which) {
        const GLubyte* s = GL.glGetString(which);
        return s ? reinterpret_cast<const char*>(s) : "";
    };
    DisplayPrintAt(0, 15, "Vendor    ='%s'\n", text(GL_VENDOR));
    DisplayPrintAt(0, 16, "Renderer  ='%s'\n", text(GL_RENDERER));
    DisplayPrintAt(0, 17, "Version   ='%s'\n", text(GL_VERSION));
    DisplayPrintAt(0, 18, "Extensions='%s'\n", text(GL_EXTENSIONS));
}

// The initialiser is there for its side effect: it registers the console command during static
// initialisation.
const bool s_showInfoRegistered = CConsoleEntry::InitCommand("OpenGL.ShowInfo", ShowInfo).Register();

// Everything the open may have done, undone: no context, no slots, no library, the desktop and a framed window.
void UndoOpen(bool restoreWindow)
{
    RenderState.RendererOpen = 0;
    RenderState.DepthFar = 1.0f;
    RenderState.DepthNear = 0.0f;
    RenderState.DepthScale = 1.0f;
    RenderState.DepthBias = 0.0f;
    // This also runs after an open that failed early, when the context may still be null. The
    // teardown goes backwards through the open: context, slots, library, then display.
    plat::gl::MakeCurrent(nullptr, nullptr);
    plat::gl::DeleteContext(g_backEnd.context);
    g_backEnd.context = nullptr;
    g_backEnd.version = 0;
    // Every slot the open filled goes: a later call must find an empty slot, not a routine without context.
    ClearOpenGLSlots();
    if (g_backEnd.libraryLoaded) {
        UnloadOpenGL();
        g_backEnd.libraryLoaded = false;
    }
    g_backEnd.window = nullptr;
    if (restoreWindow) {
        ReleaseDirectDraw();
        SetDisplayWindow(nullptr);
    }
}

} // namespace

void ListOpenGLDevices(plat::Window* window)
{
    RenderSettingsKey key;
    key.Open("Graphics\\Enumeration");
    if (key.ReadDword("OpenGL", 1) != 0) {
        // Closed first because OpenGLEnumerate opens the same settings path with a key of its own.
        key.Close();
        OpenGLEnumerate(window, "opengl32.dll", nullptr);
    }
}

void OpenGLEnumerate(plat::Window* window, const char* libraryName, const char* namePrefix)
{
    RenderSettingsKey key;
    key.Open("Graphics\\Enumeration");
    // Without stored settings, hardware devices are listed and software ones are not.
    const bool software = key.ReadDword("Software", 0) != 0;
    const bool hardware = key.ReadDword("Hardware", 1) != 0;
    key.Close();
    // On a single-monitor system the device gets monitor 0, the primary display, and its name
    // carries no monitor part.
    const bool multiMonitor = MonitorList.GetSize() > 1;
    const int32_t passes = multiMonitor ? MonitorList.GetSize() : 1;
    for (int32_t pass = 0; pass < passes; ++pass) {
        const MonitorInfo* monitor = multiMonitor ? &MonitorList[pass] : nullptr;
        MoveMainWindow(window, 0, 0);
        if (monitor != nullptr && window != nullptr)
            window->SetPosition(monitor->workRect[0], monitor->workRect[1]);
        // A failed load ends the whole enumeration, since each pass asks for the same library;
        // devices added by earlier passes stay listed.
        if (!LoadOpenGL(libraryName))
            return;
        int32_t hardwareFormats[3] = {};
        int32_t softwareFormats[3] = {};
        const int count = plat::gl::PixelFormatCount();
        // Format numbers start at 1, which leaves 0 free to mean "no format" in the arrays.
        for (int index = 1; index <= count; ++index) {
            plat::gl::PixelFormat f;
            if (!plat::gl::DescribePixelFormat(index, f) || !Qualifies(f))
                continue;
            // A generic format that is marked accelerated still counts as hardware. Later formats
            // overwrite earlier ones of the same kind and group: if 3 and 7 both qualify at 32
            // bits, 7 is kept.
            const bool isSoftware = f.generic && !f.genericAccelerated;
            (isSoftware ? softwareFormats : hardwareFormats)[DepthGroup(f.colourBits)] = index;
        }
        auto any = [](const int32_t(&g)[3]) { return g[0] || g[1] || g[2]; };
        if (any(hardwareFormats) && hardware)
            AddDevice(hardwareFormats, libraryName, namePrefix, "Hardware", monitor);
        if (any(softwareFormats) && namePrefix == nullptr && software)
            AddDevice(softwareFormats, libraryName, namePrefix, "Software", monitor);
        UnloadOpenGL();
    }
}

int OpenGLOpenDevice(CGraphicsDevice* device, plat::Window* window)
{
    // The cast gives null for a null device as well as for one of another back end, so the test
    // below also covers the later uses of device.
    auto* gl = dynamic_cast<COpenGLGraphicsDevice*>(device);
    CDisplayMode* mode = gl ? gl->selectedMode : nullptr;
    if (gl == nullptr || mode == nullptr)
        return 0;
    MoveMainWindow(window, 0, 0);
    int32_t monitor = device->monitor != 0 ? FindMonitor(device->monitor) : -1;
    if (monitor >= 0 && window != nullptr)
        window->SetPosition(MonitorList[monitor].workRect[0], MonitorList[monitor].workRect[1]);
    // A 24-bit mode gives (24 - 16) / 8 = 1. A depth outside the three groups passes format 0,
    // which is not negative and so does not request the automatic choice in OpenGLOpen.
    const int32_t group = (mode->bitDepth - 16) / 8;
    const int32_t pixelFormat = group >= 0 && group < 3 ? gl->pixelFormats[group] : 0;
    if (OpenGLOpen(gl->libraryName.c_str(), window, device->fullScreen, mode->width, mode->height, mode->bitDepth,
                   pixelFormat))
        return 1;
    // OpenGLOpen returns from many points without cleaning up; this pair of calls covers all of
    // them.
    UndoOpen(true);
    SetWindowedMode(window);
    return 0;
}

// On failure this returns 0 with its earlier steps still in effect, so the caller must undo them
// as OpenGLOpenDevice does. A negative pixelFormat leaves the choice to OpenGLChoosePixelFormat.
int OpenGLOpen(const char* libraryName, plat::Window* window, int32_t fullScreen, int32_t width, int32_t height,
               int32_t bitDepth, int32_t pixelFormat)
{
    if (!LoadOpenGL(libraryName))
        return 0;
    // Noted before the entry point check, so that UndoOpen also unloads a library refused there.
    g_backEnd.libraryLoaded = true;
    // A library without an entry point we call would crash at the first frame: refuse it now.
    if (!AllUsedEntryPointsBound())
        return 0;
    g_backEnd.window = window;
    OpenGLNextTextureName = 1;
    if (window == nullptr || !window->IsOpen())
        return 0;
    SetDisplayWindow(window);

    if (fullScreen) {
        if (!SetFullScreenMode(width, height, bitDepth, kCooperativeNormal))
            return 0;
        window->SetBordered(false);
        window->Maximize();
    } else {
        window->Show(true);
        window->SetClientSize(width, height);
    }

    if (pixelFormat >= 0) {
        if (!plat::gl::SetPixelFormat(pixelFormat))
            return 0;
    } else if (!OpenGLChoosePixelFormat(fullScreen)) {
        return 0;
    }

    g_backEnd.context = plat::gl::CreateContext(*window);
    if (g_backEnd.context == nullptr)
        return 0;
    RenderState.GammaAvailable = 0;
    // The GL calls below act on the current context, so none of them may move above this step.
    if (!plat::gl::MakeCurrent(window, g_backEnd.context)) {
        RenderState.RendererOpen = 0;
        return 0;
    }

    // Both axes scale by half the width, which keeps proportions equal: 800 x 600 gives a scale of
    // 400 on each axis and the centre (400, 300).
    const float halfWidth = static_cast<float>(width >> 1);
    RenderState.DisplayScaleX = halfWidth;
    RenderState.DisplayScaleY = halfWidth;
    RenderState.DisplayCentreX = halfWidth;
    RenderState.DisplayCentreY = static_cast<float>(height >> 1);
    RenderState.ColourMaximum = 1.0f;
    RenderState.TextureCoordScale = 1.0f;
    RenderState.YAxisDown = 0;
    RenderState.GuardBandRight = 2000.0f;
    RenderState.DepthNear = 0.0f;
    RenderState.DepthFar = 1.0f;
    RenderState.DepthScale = 1.0f;
    RenderState.DepthBias = 0.0f;

    GL.glViewport(0, 0, width, height);
    GL.glEnable(GL_DEPTH_TEST);
    GL.glDepthFunc(GL_LEQUAL);
    GL.glShadeModel(GL_SMOOTH);
    GL.glEnable(GL_COLOR_MATERIAL);
    GL.glMatrixMode(GL_PROJECTION);
    // The projection takes x and y directly in window pixels. With near 0 and far -1 it maps z to
    // 2z - 1, so 0.25 becomes -0.5, which the default depth range stores as 0.25 again.
    GL.glLoadIdentity();
    // Window y grows upward, and depth 0..1 lands on the depth buffer's 0..1.
    GL.glOrtho(0.0, width, 0.0, height, 0.0, -1.0);
    GL.glMatrixMode(GL_MODELVIEW);
    GL.glLoadIdentity();
    GL.glEnable(GL_DITHER);

    // ShowInfo tests this flag before it asks the context for its strings.
    RenderState.RendererOpen = 1;

    // A version text starting "1.4" becomes 1 * 65536 + 4 = 65540, so versions compare as plain
    // integers. Missing text, or text without both numbers, counts as version 0.
    int major = 0, minor = 0;
    const GLubyte* version = GL.glGetString(GL_VERSION);
    if (version == nullptr || std::sscanf(reinterpret_cast<const char*>(version), "%d.%d", &major, &minor) != 2)
        major = minor = 0;
    g_backEnd.version = major * 65536 + minor;

    // Comes after the version is parsed, because the slots are installed according to it.
    InstallOpenGLSlots(g_backEnd.version);
    return 1;
}

int OpenGLChoosePixelFormat(int32_t fullScreen)
{
    plat::gl::PixelFormat wanted;
    wanted.doubleBuffer = true;
    // A full-screen open does not ask for a format that can draw to a window.
    wanted.drawToWindow = !fullScreen;
    wanted.colourBits = 16;
    wanted.depthBits = 16;
    int index = plat::gl::ChoosePixelFormat(wanted);
    // An index of 0 or below means no match; a match must also be accepted by SetPixelFormat.
    return index > 0 && plat::gl::SetPixelFormat(index) ? 1 : 0;
}

int OpenGLClose(int32_t restoreWindow)
{
    // Copied first, because UndoOpen clears the stored pointer that SetWindowedMode needs
    // afterwards.
    plat::Window* window = g_backEnd.window;
    UndoOpen(restoreWindow != 0);
    // The 0 here means the window was left as it was, not that the close failed.
    if (!restoreWindow)
        return 0;
    return SetWindowedMode(window);
}

int32_t OpenGLVersion()
{
    return g_backEnd.version;
}

// Null while closed, because UndoOpen clears it.
plat::Window* OpenGLWindow()
{
    return g_backEnd.window;
}
