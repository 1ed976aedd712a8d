/*
 * Builds the display drivers, modes and 3D devices that the program sees from a line-based text,
 * and holds the current machine and the recording of calls. ParseFakeMachine lets
 * DescriptionReader split the text and passes each line to D3DMachineLine, which adds to a machine
 * under construction. Line order matters: a mode or device belongs to the last driver named, and a
 * zformat or texformat to that driver's last device. Machine, SetMachine and ResetMachine share
 * one current machine, first made from the built-in text.
 */
#include "platform/d3d/d3d.h"

#include "platform/description_reader.h"

#include <cstring>

namespace plat::d3d {
namespace {

// The machine the program sees when nobody describes one: a primary display driver that renders in a window,
// with one accelerated device, the common sizes at 16 and 32 bits and the four texture formats of the era.
const char* const kD3DMachineBuiltIn = R"(
driver primary "Primary Display Driver" "display" caps2=0xA0000 desktop=1024x768x32
mode 640 480 16 60
mode 640 480 32 60
mode 800 600 16 60
mode 800 600 32 60
mode 1024 768 16 60
mode 1024 768 32 60
mode 1280 1024 16 60
mode 1280 1024 32 60
device hardware 84E63DE0-46AA-11CF-816F-0000C020156E "Direct3D HAL" "Direct3D HAL" depths=0x500
zformat 16
zformat 24
texformat 565
texformat 1555
texformat 4444
texformat 8888
)";

// Default rules: a quote may have any length, and a number may carry a plus sign.
constexpr DescriptionReader kD3DMachineReader({});

// "key=value" options after the fixed words; false for a key it does not know or a bad number.
bool D3DMachineOption(const std::string& word, const char* key, uint32_t& out, bool& matched)
{
    const size_t n = std::strlen(key);
    // A word for another key returns true and leaves matched as it was, so a caller can try one
    // key after another and look at matched at the end. The '=' must follow the key directly:
    // "caps2=1" is no match for the key "caps".
    if (word.size() <= n || word.compare(0, n, key) != 0 || word[n] != '=')
        return true;
    matched = true;
    return kD3DMachineReader.Number(word.substr(n + 1), out);
}

bool D3DMachineMode(const std::string& text, FakeMode& out)
{
    // Reads width, height and bits separated by 'x'. In "1024x768x32" the separators are at 4 and
    // 8, and the third part runs to the end of the text, so a fourth part makes it a bad number.
    // The parts cannot be in hex, whose own 'x' would split them. On failure the mode is left
    // untouched.
    uint32_t parts[3];
    size_t start = 0;
    for (int k = 0; k < 3; ++k) {
        const size_t x = k < 2 ? text.find('x', start) : text.size();
        // The bound keeps the parts well inside int32_t for the casts below.
        if (x == std::string::npos || !kD3DMachineReader.Number(text.substr(start, x - start), parts[k]) ||
            parts[k] > 65536)
            return false;
        start = x + 1;
    }
    out.width = static_cast<int32_t>(parts[0]);
    out.height = static_cast<int32_t>(parts[1]);
    out.bitDepth = static_cast<int32_t>(parts[2]);
    return true;
}

// Carries out one statement. A refusal sets the reason and returns false in one expression through
// the comma operator. ParseFakeMachine ignores the returned value and goes by the reason, so a new
// refusal must set a text that is not empty.
bool D3DMachineLine(const std::vector<std::string>& w, FakeMachine& m, std::string& why)
{
    // There is a first word, as the reader does not pass on lines without words.
    const std::string& what = w[0];
    if (what == "driver") {
        if (w.size() < 4)
            return why = "driver needs an identifier, a description and a name", false;
        FakeDriver d;
        d.primary = w[1] == "primary";
        // A driver other than the primary one must be named by a GUID; the primary keeps the
        // identifier a new FakeDriver has.
        if (!d.primary && !Guid::Parse(w[1], d.guid))
            return why = "bad driver identifier", false;
        d.description = w[2];
        d.name = w[3];
        // Each option is offered to all the known forms. One that none of them claims leaves
        // matched false and refuses the line, so a misspelt option does not pass unnoticed.
        for (size_t i = 4; i < w.size(); ++i) {
            bool matched = false;
            if (!D3DMachineOption(w[i], "caps2", d.caps2, matched) ||
                !D3DMachineOption(w[i], "monitor", d.monitor, matched))
                return why = "bad number in " + w[i], false;
            if (w[i].rfind("desktop=", 0) == 0) {
                if (!D3DMachineMode(w[i].substr(8), d.desktop))
                    return why = "bad desktop mode", false;
                matched = true;
            }
            if (w[i] == "nodirectdraw4")
                d.noDirectDraw4 = matched = true;
            if (w[i] == "nodirect3d")
                d.noDirect3D = matched = true;
            if (!matched)
                return why = "unknown option " + w[i], false;
        }
        m.drivers.push_back(std::move(d));
        return true;
    }
    // Concerns the whole machine, so it is accepted before the first driver.
    if (what == "noenumerateex") {
        m.hasEnumerateEx = false;
        return true;
    }
    // The statements below attach to a driver. An unknown word that comes before any driver is
    // also reported this way.
    if (m.drivers.empty())
        return why = what + " before any driver", false;
    FakeDriver& driver = m.drivers.back();
    if (what == "mode") {
        // A refresh rate that is not given stays 0.
        uint32_t v[4] = {0, 0, 0, 0};
        if (w.size() < 4 || w.size() > 5)
            return why = "mode needs width, height, bits and maybe a refresh rate", false;
        for (size_t i = 1; i < w.size(); ++i) {
            if (!kD3DMachineReader.Number(w[i], v[i - 1]) || v[i - 1] > 65536)
                return why = "bad number in mode", false;
        }
        // "mode 640 480 16 60" becomes 640 x 480 at 16 bits and 60 Hz.
        driver.modes.push_back(FakeMode{int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3])});
        return true;
    }
    if (what == "device") {
        if (w.size() < 5)
            return why = "device needs a kind, an identifier, a description and a name", false;
        FakeDevice d;
        if (w[1] != "hardware" && w[1] != "emulation")
            return why = "device kind is hardware or emulation", false;
        d.hardware = w[1] == "hardware";
        // The word null stands for the identifier from NullDeviceGuid, which then need not be
        // spelled out.
        if (w[2] == "null")
            d.guid = NullDeviceGuid();
        else if (!Guid::Parse(w[2], d.guid))
            return why = "bad device identifier", false;
        d.description = w[3];
        d.name = w[4];
        for (size_t i = 5; i < w.size(); ++i) {
            bool matched = false;
            // An option replaces one capability word of the new device, and the ones not given
            // keep the defaults of FakeDevice. Values may be in hex, as in depths=0x500.
            if (!D3DMachineOption(w[i], "depths", d.renderBitDepths, matched) ||
                !D3DMachineOption(w[i], "destblend", d.triCaps.destBlendCaps, matched) ||
                !D3DMachineOption(w[i], "zcmp", d.triCaps.zCmpCaps, matched) ||
                !D3DMachineOption(w[i], "raster", d.triCaps.rasterCaps, matched))
                return why = "bad number in " + w[i], false;
            if (!matched)
                return why = "unknown option " + w[i], false;
        }
        driver.devices.push_back(std::move(d));
        return true;
    }
    // What follows describes the last device of the last driver, so a new driver line needs a
    // device line of its own before any format.
    if (driver.devices.empty())
        return why = what + " before any device", false;
    FakeDevice& device = driver.devices.back();
    if (what == "zformat") {
        FakeZFormat z;
        // Number fills the depth before the range test reads it, so the order of these conditions
        // matters.
        if (w.size() < 2 || w.size() > 3 || !kD3DMachineReader.Number(w[1], z.bits) || z.bits == 0 || z.bits > 32)
            return why = "zformat needs a depth of 1 to 32 bits", false;
        if (w.size() == 3) {
            if (w[2] != "failing")
                return why = "unknown option " + w[2], false;
            z.failing = true;
        }
        device.zFormats.push_back(z);
        return true;
    }
    if (what == "texformat") {
        PixelFormat f;
        if (w.size() != 2 || !NamedPixelFormat(w[1], f))
            return why = "unknown texture format", false;
        device.textureFormats.push_back(f);
        return true;
    }
    return why = "unknown statement " + what, false;
}

FakeMachine D3DMachineDefault()
{
    FakeMachine m;
    // The built-in text has to parse: a refused text leaves the machine as constructed, with no
    // drivers from the text.
    ParseFakeMachine(kD3DMachineBuiltIn, m);
    return m;
}

// The machine and the recording are never ended: a device closed as the program ends (from an exit handler or
// a static object's destructor) still asks the one and writes to the other.
FakeMachine& D3DMachineCurrent()
{
    static auto* machine = new FakeMachine(D3DMachineDefault());
    return *machine;
}

} // namespace

bool operator==(const PixelFormat& a, const PixelFormat& b)
{
    // All fields count: 555 and 1555 have the same colour masks and differ in the flags and the
    // alpha mask.
    return a.flags == b.flags && a.fourCC == b.fourCC && a.bitCount == b.bitCount && a.rMask == b.rMask &&
           a.gMask == b.gMask && a.bMask == b.bMask && a.alphaMask == b.alphaMask;
}

bool NamedPixelFormat(const std::string& name, PixelFormat& f)
{
    // Starts from an empty format, so nothing of the caller's earlier one survives. An unknown
    // name returns false with just the RGB flag set. The palette format has no masks, as its
    // pixels are indexes.
    f = PixelFormat{};
    f.flags = DDPF_RGB;
    if (name == "565")
        f.bitCount = 16, f.rMask = 0xF800, f.gMask = 0x07E0, f.bMask = 0x001F;
    else if (name == "555")
        f.bitCount = 16, f.rMask = 0x7C00, f.gMask = 0x03E0, f.bMask = 0x001F;
    else if (name == "1555")
        f.flags |= DDPF_ALPHAPIXELS, f.bitCount = 16, f.rMask = 0x7C00, f.gMask = 0x03E0, f.bMask = 0x001F,
                                     f.alphaMask = 0x8000;
    else if (name == "4444")
        f.flags |= DDPF_ALPHAPIXELS, f.bitCount = 16, f.rMask = 0x0F00, f.gMask = 0x00F0, f.bMask = 0x000F,
                                     f.alphaMask = 0xF000;
    else if (name == "8888")
        f.flags |= DDPF_ALPHAPIXELS, f.bitCount = 32, f.rMask = 0xFF0000, f.gMask = 0xFF00, f.bMask = 0xFF,
                                     f.alphaMask = 0xFF000000;
    else if (name == "888")
        f.bitCount = 24, f.rMask = 0xFF0000, f.gMask = 0xFF00, f.bMask = 0xFF;
    else if (name == "332")
        f.bitCount = 8, f.rMask = 0xE0, f.gMask = 0x1C, f.bMask = 0x03;
    else if (name == "pal8")
        f.flags |= DDPF_PALETTEINDEXED8, f.bitCount = 8;
    else
        return false;
    return true;
}

bool ParseFakeMachine(const std::string& text, FakeMachine& out, std::string* error)
{
    // Filled apart from the caller's machine, which changes when the whole text has been accepted
    // and keeps its contents after a refusal.
    FakeMachine machine;
    const auto line = [&machine](const std::vector<std::string>& words, std::string& why) {
        D3DMachineLine(words, machine, why);
    };
    if (!kD3DMachineReader.Read(text, line, error))
        return false;
    out = std::move(machine);
    return true;
}

const FakeMachine& Machine()
{
    return D3DMachineCurrent();
}

void SetMachine(const FakeMachine& machine)
{
    // Assigns into the existing object, so a reference from Machine() stays valid and sees the new
    // contents. References to its drivers or devices may not survive.
    D3DMachineCurrent() = machine;
}

void ResetMachine()
{
    D3DMachineCurrent() = D3DMachineDefault();
}

int Recorder::Count(const std::string& call) const
{
    int n = 0;
    // The comparison adds 1 for each event of that name and 0 for the others.
    for (const RecordedEvent& e : events)
        n += e.call == call;
    return n;
}

Recorder& Recording()
{
    static auto* recorder = new Recorder;
    return *recorder;
}

} // namespace plat::d3d
