// A compiled script module as stored in an ".eco" file and inside saved games: its instance size, static data,
// link tables and machine code. Reading keeps everything exactly as stored (reserved words included) so that
// writing gives the same bytes back; linking (done by the module) works on a copy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object_base.h"
#include "platform/guid.h"

class CStream;

// The file's first word: the bytes "E", "C", "O", 0.
constexpr uint32_t kScriptImageMagic = 0x004F4345;
constexpr uint32_t kScriptImageVersion = 1;
// The largest instance a module may ask for; a script instance beyond it is never created.
constexpr uint32_t kScriptMaxInstanceSize = 16u << 20;
// Natives that compiled modules may name; the native table holds exactly this many.
constexpr uint32_t kScriptNativeCount = 1240;

// A call site to bind: the 32-bit operand of a relative call at codeOffset, to become native nativeIndex.
struct SScriptNativeFixup
{
    uint32_t codeOffset = 0;
    uint32_t nativeIndex = 0;

    bool operator==(const SScriptNativeFixup&) const = default;
};

// Row i of the event table (20 bytes in the file).
struct SScriptEventRow
{
    uint32_t handler = 0;      // code offset of the handler; 0 = the module has none
    uint32_t description = 0;  // static-data offset of the description record, read only with a handler
    uint32_t reserved[3] = {}; // kept and written back, never interpreted

    bool operator==(const SScriptEventRow&) const = default;
};

// Size of the fixed part of a description record: state count, state variable, value, flags, label.
constexpr uint32_t kScriptDescriptionSize = 20;

class CScriptCode : public CPersistentObject
{
public:
    std::vector<uint8_t> code;
};

class CScriptImage : public CScriptCode
{
public:
    // Reads the stored layout from the stream's position. False for a wrong magic or version, and for a stream
    // that ends or fails before the image is complete (counts are never trusted for allocation: sections are
    // read in pieces, so a count beyond the data fails at the end of the data). `error` (optional) says why.
    bool ReadImage(CStream& stream);
    bool ReadImage(CStream& stream, std::string& error);
    // Reads the module file registered under `guid` with the file system, and validates it for
    // kScriptNativeCount natives. False when the file does not open or its stream is not ok right after opening
    // (nothing reported, as ever), and when it is refused; a refusal for anything but a wrong magic or version is
    // logged naming the file.
    bool ReadFile(const plat::Guid& guid);
    // Writes the stored layout at the stream's position; always true (failures stay in the stream's state).
    bool WriteImage(CStream& stream) const;
    // Makes this image an exact copy of `other`.
    void CopyFrom(const CScriptImage& other);

    // Checks everything that linking and running rely on: relocation and fix-up operands inside the code, native
    // indexes below nativeCount, handler offsets inside the code, an instance of at least the two words the game
    // uses and at most kScriptMaxInstanceSize bytes. False with the first problem in `error`.
    bool Validate(uint32_t nativeCount, std::string& error) const;
    // Whether event row `row` has a handler and a description record that the command queries may read: the
    // record, its label and state texts inside the static data (each text ended by a zero byte there) and its
    // state variable inside the instance data. Sound modules give rows that are never queried (events 0 to 3) no
    // record at all, so a bad record does not refuse the module: the queries answer such a row as one without a
    // handler. `error` (optional) says what is wrong.
    bool IsDescriptionSound(uint32_t row, std::string* error = nullptr) const;

    bool operator==(const CScriptImage& other) const;

    uint32_t instanceSize = 0;
    std::vector<uint8_t> staticData;
    std::vector<uint32_t> relocations;
    std::vector<SScriptNativeFixup> nativeFixups;
    std::vector<uint32_t> stateHandlers;
    std::vector<SScriptEventRow> eventRows;
    std::vector<uint32_t> functionHandlers;
};

// Logs that the module from `source` (a file name, or a GUID in text) was refused, and why.
void ReportRefusedScriptImage(const char* source, const std::string& error);
