// How one kind of window looks: for every visual state a nine-part frame cut from the interface textures, a
// font, a text colour and further keyed property records that the controls read. Schemes are read from the
// interface data files and kept by id in the interface tables.
#pragma once
#include "foundation/object_base.h"
#include "ui/image_piece.h"

#include <cstdint>
#include <map>
#include <vector>

class CStream;
class CTexture;

// Part numbers of a state's frame.
enum SchemePart : int32_t {
    kPartCentre = 0,
    kPartTop = 1,
    kPartBottom = 2,
    kPartLeft = 3,
    kPartRight = 4,
    kPartTopLeft = 5,
    kPartTopRight = 6,
    kPartBottomLeft = 7,
    kPartBottomRight = 8,
};

// Scheme flags.
constexpr uint32_t kSchemeFixedWidth = 0x1;
constexpr uint32_t kSchemeFixedHeight = 0x2;
constexpr uint32_t kSchemeStretchX = 0x4;
constexpr uint32_t kSchemeStretchY = 0x8;

constexpr uint32_t kPropertyEnd = 0xFFFFFFFF;

// The record with that key in a property table (word 0 font, word 1 a second word, keyed records from word 2
// in ascending key order, then the end word): a pointer to its first word and its length, or none. The walk
// never leaves the table, whatever the lengths in it say.
const uint32_t* FindPackedRecord(const std::vector<uint32_t>& table, uint32_t key, int32_t* length = nullptr);

class CSchemeState : public CRefObject
{
public:
    CSchemeState();

    // Font number (word 0); -1 without a table.
    int32_t FontNumber() const { return properties.empty() ? -1 : static_cast<int32_t>(properties[0]); }
    // Word 1: the number of the interface sound the state plays (negative or past the table: none).
    int32_t SoundNumber() const { return properties.size() > 1 ? static_cast<int32_t>(properties[1]) : -1; }
    // First word of record 0, or opaque white.
    uint32_t TextColour() const;
    const uint32_t* FindRecord(uint32_t key, int32_t* length = nullptr) const
    {
        return FindPackedRecord(properties, key, length);
    }
    int32_t BorderLeft() const { return parts[kPartLeft].Width(); }
    int32_t BorderRight() const { return parts[kPartRight].Width(); }
    int32_t BorderTop() const { return parts[kPartTop].Height(); }
    int32_t BorderBottom() const { return parts[kPartBottom].Height(); }
    // The texture the part's code names, or none (negative code, or a number past the texture table).
    CTexture* PartTexture(int32_t part) const;
    // Frame code (code >> 8), or -1 for a part without texture.
    int32_t PartFrameCode(int32_t part) const { return codes[part] < 0 ? -1 : codes[part] >> 8; }

    std::vector<uint32_t> properties; // empty: no table
    UiRect parts[9];
    int32_t codes[9];
};

class CScheme
{
public:
    CScheme() = default;
    CScheme(const CScheme&) = delete;
    CScheme& operator=(const CScheme&) = delete;
    virtual ~CScheme();

    // One scheme record; answers whether the stream is still good.
    bool Read(CStream& stream);

    CSchemeState* GetState(int32_t key) const;
    // The element a window in visual state `key` is drawn with: state 0's when the look has none for that state.
    CSchemeState* GetDrawnState(int32_t key) const;
    UiRect GetPartRect(int32_t key, int32_t part) const;
    CTexture* GetPartTexture(int32_t key, int32_t part) const;
    int32_t GetPartCode(int32_t key, int32_t part) const;
    // Replaces a state of that key (the scheme takes the reference).
    void SetState(int32_t key, CSchemeState* state);
    // Width and height from state 0 and the flags, as reading does.
    void ComputeSize();

    uint32_t flags = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::map<int32_t, CSchemeState*> states;
};
