/*
 * Reads window looks from a stream and answers lookups on them. Read makes one state per key,
 * hands it to SetState, which keeps the reference, and ends with ComputeSize, which derives the
 * scheme's size from state 0. Lookups by key lend the state without counting it, and only
 * GetDrawnState falls back to state 0. Text colour and further records are found by walking a
 * packed word table.
 */
#include "ui/scheme.h"

#include "foundation/stream.h"
#include "ui/interface_tables.h"

const uint32_t* FindPackedRecord(const std::vector<uint32_t>& table, uint32_t key, int32_t* length)
{
    size_t index = 2;
    while (index < table.size()) {
        const uint32_t header = table[index];
        // Tested before the word is split, since the end word would read as key 0xFFFF with length
        // 0xFFFF.
        if (header == kPropertyEnd)
            return nullptr;
        const uint32_t recordKey = header >> 16, recordLength = header & 0xFFFF;
        if (recordKey > key)
            return nullptr;
        if (index + 1 + recordLength > table.size())
            return nullptr; // cut short: the record would run past the table
        if (recordKey == key) {
            if (length != nullptr)
                *length = static_cast<int32_t>(recordLength);
            return table.data() + index + 1;
        }
        // The length leaves out the header itself: 0x00020003 is key 2 with three words, so the
        // next header stands four words on.
        index += recordLength + 1;
    }
    return nullptr;
}

CSchemeState::CSchemeState()
{
    for (auto& part : parts)
        part = UiRect{0, 0, -1, 0};
    for (auto& code : codes)
        code = -1;
}

uint32_t CSchemeState::TextColour() const
{
    int32_t length = 0;
    const uint32_t* record = FindRecord(0, &length);
    return record != nullptr && length > 0 ? record[0] : 0xFFFFFFFF;
}

CTexture* CSchemeState::PartTexture(int32_t part) const
{
    if (part < 0 || part > 8 || codes[part] < 0)
        return nullptr;
    // The low byte is the texture number and the bits above it the frame: code 0x0305 is texture
    // 5, frame 3.
    return GetInterfaceTexture(codes[part] & 0xFF);
}

CScheme::~CScheme()
{
    for (auto& [key, state] : states)
        state->Release();
}

namespace {

bool ReadI16(CStream& stream, int32_t& value)
{
    uint16_t raw = 0;
    stream.ReadU16(raw);
    // Sign-extends, so 0xFFFF becomes -1; a negative key ends the state list and a negative code
    // means no texture.
    value = static_cast<int16_t>(raw);
    return stream.GetState() == kStreamOk;
}

} // namespace

void CScheme::SetState(int32_t key, CSchemeState* state)
{
    auto it = states.find(key);
    if (it != states.end()) {
        it->second->Release();
        it->second = state;
    } else {
        states.emplace(key, state);
    }
}

bool CScheme::Read(CStream& stream)
{
    stream.ReadU32(flags);
    int32_t key = 0;
    ReadI16(stream, key);
    while (stream.GetState() == kStreamOk && key >= 0) {
        uint8_t count = 0;
        stream.ReadU8(count);
        auto* state = new CSchemeState;
        if (count > 0) {
            // One word more than the stream gives, for the end word FindPackedRecord stops at. A
            // count of 0 leaves the table empty, which reads as font -1 and white text.
            state->properties.resize(size_t(count) + 1);
            for (uint8_t i = 0; i < count; ++i)
                stream.ReadU32(state->properties[i]);
            state->properties[count] = kPropertyEnd;
        }
        for (int part = 0; part < 9; ++part) {
            int32_t code = 0;
            UiRect& r = state->parts[part];
            ReadI16(stream, code);
            ReadI16(stream, r.left);
            ReadI16(stream, r.top);
            ReadI16(stream, r.right);
            ReadI16(stream, r.bottom);
            state->codes[part] = code;
        }
        // A state cut off halfway is dropped, but those stored before it stay and still give the
        // size.
        if (stream.GetState() != kStreamOk) {
            state->Release();
            break;
        }
        SetState(key, state);
        ReadI16(stream, key);
    }
    ComputeSize();
    return stream.GetState() == kStreamOk;
}

void CScheme::ComputeSize()
{
    const CSchemeState* s0 = GetState(0);
    if (s0 == nullptr) {
        width = height = 0;
        return;
    }
    // A positive size is fixed; a negative one is the borders' sum negated. With side borders of 4
    // and a centre of 16, a fixed width is 24 before scaling and a free one is -8.
    const int32_t lw = s0->BorderLeft(), rw = s0->BorderRight();
    const int32_t th = s0->BorderTop(), bh = s0->BorderBottom();
    if (flags & kSchemeFixedWidth) {
        width = InterfaceScaledX(float(lw + s0->parts[kPartCentre].Width() + rw));
        flags |= kSchemeStretchX;
    } else {
        width = -(lw + rw);
    }
    if (flags & kSchemeFixedHeight) {
        height = InterfaceScaledY(float(th + s0->parts[kPartCentre].Height() + bh));
        flags |= kSchemeStretchY;
    } else {
        height = -(th + bh);
    }
}

CSchemeState* CScheme::GetState(int32_t key) const
{
    auto it = states.find(key);
    return it == states.end() ? nullptr : it->second;
}

CSchemeState* CScheme::GetDrawnState(int32_t key) const
{
    CSchemeState* state = GetState(key);
    return state != nullptr ? state : GetState(0);
}

UiRect CScheme::GetPartRect(int32_t key, int32_t part) const
{
    const CSchemeState* state = GetState(key);
    if (state == nullptr || part < 0 || part > 8)
        return UiRect{0, 0, -1, 0};
    return state->parts[part];
}

CTexture* CScheme::GetPartTexture(int32_t key, int32_t part) const
{
    const CSchemeState* state = GetState(key);
    return state == nullptr ? nullptr : state->PartTexture(part);
}

int32_t CScheme::GetPartCode(int32_t key, int32_t part) const
{
    const CSchemeState* state = GetState(key);
    if (state == nullptr || part < 0 || part > 8)
        return -1;
    return state->PartFrameCode(part);
}
