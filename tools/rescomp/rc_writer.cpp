#include "rc_writer.h"

#include <cstdio>
#include <map>

namespace rescomp {

namespace {

constexpr uint32_t kTypeMenu = 4;
constexpr uint32_t kTypeDialog = 5;
constexpr uint32_t kTypeString = 6;
constexpr uint32_t kTypeVersion = 16;

void PutU16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

bool Utf8ToUtf16(const std::string& text, std::vector<uint16_t>& out)
{
    out.clear();
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        uint32_t cp;
        size_t extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            return false;
        }
        if (i + extra >= text.size())
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        i += extra + 1;
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<uint16_t>(cp));
        }
    }
    return true;
}

uint32_t High(const std::array<uint16_t, 4>& v)
{
    return uint32_t(v[0]) << 16 | v[1];
}
uint32_t Low(const std::array<uint16_t, 4>& v)
{
    return uint32_t(v[2]) << 16 | v[3];
}

std::vector<uint8_t> BuildVersionBlock(const VersionInfo& version)
{
    std::vector<uint8_t> out;
    const char key[] = "VS_VERSION_INFO";
    PutU16(out, 0); // total length, filled in below
    PutU16(out, 52);
    PutU16(out, 0);
    for (const char* p = key;; ++p) {
        PutU16(out, static_cast<uint8_t>(*p));
        if (*p == '\0')
            break;
    }
    while (out.size() % 4 != 0)
        out.push_back(0);
    PutU32(out, 0xFEEF04BD);
    PutU32(out, 0x00010000);
    PutU32(out, High(version.fileVersion));
    PutU32(out, Low(version.fileVersion));
    PutU32(out, High(version.productVersion));
    PutU32(out, Low(version.productVersion));
    PutU32(out, 0x3F);       // flags mask
    PutU32(out, 0);          // flags
    PutU32(out, 0x00040004); // 32-bit Windows NT
    PutU32(out, 1);          // application
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    out[0] = static_cast<uint8_t>(out.size());
    out[1] = static_cast<uint8_t>(out.size() >> 8);
    return out;
}

bool PutText(std::vector<uint8_t>& out, const std::string& text)
{
    std::vector<uint16_t> units;
    if (!Utf8ToUtf16(text, units))
        return false;
    for (uint16_t u : units)
        PutU16(out, u);
    PutU16(out, 0);
    return true;
}

// The classic template: header, no menu, the default class, caption, font; then each control, aligned to four
// bytes, with its class as an atom or a name, its text and no creation data.
bool BuildDialog(const Dialog& dialog, std::vector<uint8_t>& out)
{
    if (dialog.extended) {
        PutU16(out, 1);
        PutU16(out, 0xFFFF);
        PutU32(out, dialog.helpId);
        PutU32(out, dialog.exStyle);
        PutU32(out, dialog.style);
    } else {
        PutU32(out, dialog.style);
        PutU32(out, dialog.exStyle);
    }
    PutU16(out, static_cast<uint32_t>(dialog.controls.size()));
    for (int32_t v : {dialog.x, dialog.y, dialog.cx, dialog.cy})
        PutU16(out, static_cast<uint32_t>(v) & 0xFFFF);
    PutU16(out, 0);
    PutU16(out, 0);
    if (!PutText(out, dialog.caption))
        return false;
    if (dialog.hasFont) {
        PutU16(out, dialog.pointSize);
        if (dialog.extended) {
            PutU16(out, 400); // weight
            PutU16(out, 0);   // italic, character set
        }
        if (!PutText(out, dialog.faceName))
            return false;
    }
    for (const DialogControl& c : dialog.controls) {
        while (out.size() % 4 != 0)
            out.push_back(0);
        if (dialog.extended) {
            PutU32(out, c.helpId);
            PutU32(out, c.exStyle);
            PutU32(out, c.style);
        } else {
            PutU32(out, c.style);
            PutU32(out, c.exStyle);
        }
        for (int32_t v : {c.x, c.y, c.cx, c.cy})
            PutU16(out, static_cast<uint32_t>(v) & 0xFFFF);
        if (dialog.extended)
            PutU32(out, c.id);
        else
            PutU16(out, c.id & 0xFFFF);
        if (c.classAtom != 0) {
            PutU16(out, 0xFFFF);
            PutU16(out, c.classAtom);
        } else if (!PutText(out, c.className)) {
            return false;
        }
        if (!PutText(out, c.text))
            return false;
        PutU16(out, 0);
    }
    return true;
}

// The menu template: a header of two zero words, then the entries depth first, each with its flags word
// (0x10 pop-up, 0x80 the last of its level, 0x800 separator), a command's id, and its text.
bool BuildMenuEntries(const std::vector<MenuEntry>& entries, std::vector<uint8_t>& out)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        const MenuEntry& e = entries[i];
        uint32_t flags = e.flags;
        if (e.popup)
            flags |= 0x10;
        if (e.separator)
            flags |= 0x800;
        if (i + 1 == entries.size())
            flags |= 0x80;
        PutU16(out, flags);
        if (!e.popup)
            PutU16(out, e.id);
        if (!PutText(out, e.text))
            return false;
        if (e.popup && !BuildMenuEntries(e.entries, out))
            return false;
    }
    return true;
}

} // namespace

bool BuildResources(const ResourceScript& script, std::vector<BinaryResource>& out, std::string& error)
{
    std::map<uint32_t, std::array<std::vector<uint16_t>, 16>> blocks;
    for (const auto& [id, text] : script.strings) {
        std::vector<uint16_t> units;
        if (!Utf8ToUtf16(text, units)) {
            error = "string " + std::to_string(id) + " is not valid UTF-8";
            return false;
        }
        if (units.size() > 0xFFFF) {
            error = "string " + std::to_string(id) + " is longer than 65535 characters";
            return false;
        }
        blocks[id / 16 + 1][id % 16] = std::move(units);
    }
    for (const auto& [blockId, strings] : blocks) {
        BinaryResource res;
        res.type = kTypeString;
        res.id = blockId;
        for (const auto& units : strings) {
            PutU16(res.bytes, static_cast<uint32_t>(units.size()));
            for (uint16_t u : units)
                PutU16(res.bytes, u);
        }
        out.push_back(std::move(res));
    }
    for (const auto& [id, dialog] : script.dialogs) {
        BinaryResource res;
        res.type = kTypeDialog;
        res.id = id;
        if (dialog.controls.size() > 0xFFFF || !BuildDialog(dialog, res.bytes)) {
            error = "dialog " + std::to_string(id) + " has a text that is not valid UTF-8 or too many controls";
            return false;
        }
        out.push_back(std::move(res));
    }
    for (const auto& [name, dialog] : script.namedDialogs) {
        BinaryResource res;
        res.type = kTypeDialog;
        res.name = name;
        if (dialog.controls.size() > 0xFFFF || !BuildDialog(dialog, res.bytes)) {
            error = "dialog " + name + " has a text that is not valid UTF-8 or too many controls";
            return false;
        }
        out.push_back(std::move(res));
    }
    for (const auto& [id, entries] : script.menus) {
        BinaryResource res;
        res.type = kTypeMenu;
        res.id = id;
        PutU16(res.bytes, 0);
        PutU16(res.bytes, 0);
        if (!BuildMenuEntries(entries, res.bytes)) {
            error = "menu " + std::to_string(id) + " has a text that is not valid UTF-8";
            return false;
        }
        out.push_back(std::move(res));
    }
    if (script.version.present)
        out.push_back({kTypeVersion, 1, "", BuildVersionBlock(script.version)});
    return true;
}

std::string GenerateSource(const std::vector<BinaryResource>& resources)
{
    std::string src = "// Generated by rescomp from resources/*.rc; do not edit.\n"
                      "#include \"platform/resource_table.h\"\n\n"
                      "namespace plat::detail {\n\nnamespace {\n";
    char buf[128];
    for (size_t i = 0; i < resources.size(); ++i) {
        src += "const uint8_t kData" + std::to_string(i) + "[] = {";
        const auto& bytes = resources[i].bytes;
        for (size_t k = 0; k < bytes.size(); ++k) {
            if (k % 16 == 0)
                src += "\n   ";
            std::snprintf(buf, sizeof buf, " 0x%02X,", bytes[k]);
            src += buf;
        }
        src += "\n};\n";
    }
    src += "} // namespace\n\n";
    src += "extern const CompiledResource kCompiledResources[] = {\n";
    for (size_t i = 0; i < resources.size(); ++i) {
        std::snprintf(buf, sizeof buf, "    {%u, %u, kData%zu, sizeof kData%zu, ", resources[i].type, resources[i].id,
                      i, i);
        src += buf;
        // Names are plain words (letters, digits, underscores), so they need no escaping.
        src += resources[i].name.empty() ? std::string("nullptr") : "\"" + resources[i].name + "\"";
        src += "},\n";
    }
    if (resources.empty())
        src += "    {0, 0, nullptr, 0, nullptr},\n";
    src += "};\nextern const size_t kCompiledResourceCount = " + std::to_string(resources.size()) + ";\n\n";
    src += "} // namespace plat::detail\n";
    return src;
}

} // namespace rescomp
