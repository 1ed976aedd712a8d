/*
 * Turns an interface description into the bytes that ReadInterfaceStream takes in: sizes and
 * scales, texture names, sound names, fonts, then schemes with their states. Names, fonts, schemes
 * and states carry no count; each list ends in a marker, so the field order and the values
 * reserved as markers must stay in step with the reader. BlockState builds one state for such a
 * description.
 */
#include "ui/interface_data.h"

#include "foundation/byte_reader.h"
#include "foundation/data_file_header.h"
#include "ui/interface_tables.h"

#include <cstring>
#include <utility>

namespace {

void WriteFloat(CByteWriter& out, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    out.WriteU32(bits);
}

void WriteNames(CByteWriter& out, const std::vector<std::string>& names)
{
    // A name must not be empty, because a zero length byte ends the list for the reader. The cut
    // at 255 keeps the length within one byte.
    for (const std::string& name : names)
        out.WriteShortString(name.substr(0, 255));
    out.WriteU8(0);
}

} // namespace

InterfaceStateSpec BlockState(int16_t key, int16_t x, int16_t y, int16_t w, int16_t h, int16_t b,
                              std::vector<uint32_t> properties)
{
    InterfaceStateSpec s;
    s.key = key;
    s.properties = std::move(properties);
    // Four cut lines on each axis bound three columns and three rows. With x 10, w 30 and b 4 they
    // are 10, 14, 36 and 40, so part 0, the centre, spans 14 to 36 and part 5, the top left
    // corner, 10 to 14. A border above half the size would reverse the middle.
    const int16_t xs[4] = {x, int16_t(x + b), int16_t(x + w - b), int16_t(x + w)};
    const int16_t ys[4] = {y, int16_t(y + b), int16_t(y + h - b), int16_t(y + h)};
    // part: column index, row index
    const int cells[9][2] = {{1, 1}, {1, 0}, {1, 2}, {0, 1}, {2, 1}, {0, 0}, {2, 0}, {0, 2}, {2, 2}};
    for (int part = 0; part < 9; ++part) {
        s.codes[part] = 0;
        s.rects[part][0] = xs[cells[part][0]];
        s.rects[part][1] = ys[cells[part][1]];
        s.rects[part][2] = xs[cells[part][0] + 1];
        s.rects[part][3] = ys[cells[part][1] + 1];
    }
    return s;
}

std::vector<uint8_t> EncodeInterfaceContent(const InterfaceDataSpec& spec)
{
    CByteWriter out;
    out.WriteU16(uint16_t(spec.designWidth));
    out.WriteU16(uint16_t(spec.designHeight));
    WriteFloat(out, spec.scaleX);
    WriteFloat(out, spec.scaleY);
    WriteNames(out, spec.textures);
    WriteNames(out, spec.sounds);
    for (const FontRecord& font : spec.fonts) {
        // Cut at 254, not 255, because a length byte of 255 ends the font list.
        out.WriteShortString(font.face.substr(0, 254));
        out.WriteU16(uint16_t(font.height));
        out.WriteU16(uint16_t(font.weight));
        out.WriteU8(font.italic);
        out.WriteU8(uint8_t(font.shadowX));
        out.WriteU8(uint8_t(font.shadowY));
        out.WriteU32(font.faceColour);
        out.WriteU32(font.shadowColour);
    }
    out.WriteU8(255);
    for (const InterfaceSchemeSpec& scheme : spec.schemes) {
        // Id 255 is reserved: the reader takes it as the end of the schemes.
        out.WriteU8(scheme.id);
        out.WriteU32(scheme.flags);
        for (const InterfaceStateSpec& state : scheme.states) {
            // A key of -1 would be written as 0xFFFF, the marker that ends the states.
            out.WriteU16(uint16_t(state.key));
            // The count has one byte, so a state can carry at most 255 property words.
            out.WriteU8(uint8_t(state.properties.size()));
            for (uint32_t word : state.properties)
                out.WriteU32(word);
            for (int part = 0; part < 9; ++part) {
                out.WriteU16(uint16_t(state.codes[part]));
                for (int i = 0; i < 4; ++i)
                    out.WriteU16(uint16_t(state.rects[part][i]));
            }
        }
        out.WriteU16(0xFFFF);
    }
    out.WriteU8(255);
    return out.bytes();
}

std::vector<uint8_t> EncodeInterfaceDataFile(const InterfaceDataSpec& spec)
{
    DataFileHeader header;
    header.tag = kInterfaceDataTag;
    header.flags = MakeHeaderFlags(false, false, "", kInterfaceDataTag, false);
    std::vector<uint8_t> bytes = EncodeDataFileHeader(header);
    const std::vector<uint8_t> content = EncodeInterfaceContent(spec);
    bytes.insert(bytes.end(), content.begin(), content.end());
    return bytes;
}
