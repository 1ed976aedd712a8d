/*
 * Moves a compiled script module between its stored form and memory, and decides whether its
 * contents are fit to be linked. Sections follow one fixed order, each led by its count, and
 * ReadImage and WriteImage must agree on it. Reading only checks that the stream delivers what the
 * counts promise; Validate judges the offsets afterwards, since the code they point into is stored
 * last. Event descriptions stay outside Validate and are checked row by row in IsDescriptionSound.
 * Reasons travel as text, and an empty one after a failed read stands for a wrong magic or
 * version.
 */
#include "script/script_image.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/file_system.h"
#include "foundation/guid_text.h"
#include "foundation/stream.h"
#include "foundation/vfs_file.h"
#include "platform/log.h"
#include "script/script_object.h"

// Validate accepts sizes up to and including kScriptMaxInstanceSize, so the two limits must change
// together.
static_assert(kScriptMaxInstanceSize == CScriptObject::kMaxInstanceSize, "a valid module's instances can be created");

namespace {

// Sections are read in pieces of this many bytes, so a count that promises more than the data holds costs no
// more memory than the data itself.
constexpr uint32_t kReadPiece = 0x10000;

// Declared apart from its definition because GCC takes a trailing attribute only on a declaration;
// with it the compiler checks the arguments against the format.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...)
{
    // vsnprintf cuts a longer message to 255 characters and always ends it with a zero byte.
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}

uint32_t Word(const uint8_t* bytes)
{
    // Assembled byte by byte, lowest first, so neither the host's byte order nor the alignment
    // matters: 45 43 4F 00 gives 0x004F4345. The casts come before the shifts, as a promoted int
    // would run into its sign bit for a top byte of 0x80 or more.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Grows `out` one piece at a time: 0x18000 bytes arrive as 0x10000 and then 0x8000. After a
// failure the last piece may be only partly filled, so the contents count only when this returns
// true.
bool ReadBytes(CStream& stream, std::vector<uint8_t>& out, uint32_t size)
{
    if (!stream.CheckReadCount(size, 1, UINT32_MAX)) {
        return false;
    }
    out.clear();
    while (out.size() < size && stream.GetState() == kStreamOk) {
        const size_t done = out.size();
        const uint32_t piece = std::min<uint32_t>(kReadPiece, static_cast<uint32_t>(size - done));
        out.resize(done + piece);
        stream.Read(out.data() + done, static_cast<int32_t>(piece));
    }
    return stream.GetState() == kStreamOk;
}

// Reads the words through one reused buffer of at most kReadPiece bytes, 16384 words a round, and
// decodes them with Word.
bool ReadWords(CStream& stream, std::vector<uint32_t>& out, uint32_t count)
{
    if (!stream.CheckReadCount(count, 4, UINT32_MAX)) {
        return false;
    }
    out.clear();
    // The product needs 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits and
    // leave an empty buffer for the reads below.
    std::vector<uint8_t> piece(std::min<uint64_t>(uint64_t(count) * 4, kReadPiece));
    while (out.size() < count && stream.GetState() == kStreamOk) {
        const uint32_t n = std::min<uint32_t>(kReadPiece / 4, static_cast<uint32_t>(count - out.size()));
        stream.Read(piece.data(), static_cast<int32_t>(n * 4));
        // The buffer may still hold bytes of the previous round, so nothing is decoded after a
        // failed read.
        if (stream.GetState() != kStreamOk) {
            break;
        }
        for (uint32_t i = 0; i < n; ++i) {
            out.push_back(Word(piece.data() + 4 * i));
        }
    }
    return stream.GetState() == kStreamOk;
}

// readOne fills one record from the stream it has captured. recordSize is the stored size, not
// sizeof(T); it only feeds the count check and must match what readOne consumes.
template <class T, class ReadOne>
bool ReadRecords(CStream& stream, std::vector<T>& out, uint32_t count, uint32_t recordSize, ReadOne readOne)
{
    if (!stream.CheckReadCount(count, recordSize, UINT32_MAX)) {
        return false;
    }
    out.clear();
    for (uint32_t i = 0; i < count && stream.GetState() == kStreamOk; ++i) {
        T record;
        readOne(record);
        // A record that the stream cut short is dropped instead of being kept half filled.
        if (stream.GetState() == kStreamOk) {
            out.push_back(record);
        }
    }
    return stream.GetState() == kStreamOk;
}

} // namespace

bool CScriptImage::ReadImage(CStream& stream)
{
    std::string error;
    return ReadImage(stream, error);
}

// Sections are stored straight into the members, so after a failure the image holds whatever was
// read up to then and should be discarded.
bool CScriptImage::ReadImage(CStream& stream, std::string& error)
{
    error.clear();
    uint32_t magic = 0;
    uint32_t version = 0;
    stream.ReadU32(magic);
    if (stream.GetState() != kStreamOk) {
        error = "the file ends before its header";
        return false;
    }
    // A wrong magic or version is refused without a message, as the game always did.
    if (magic != kScriptImageMagic) {
        return false;
    }
    stream.ReadU32(version);
    if (stream.GetState() != kStreamOk) {
        error = "the file ends before its header";
        return false;
    }
    if (version != kScriptImageVersion) {
        return false;
    }

    uint32_t count = 0;
    // Sets the shared `count`, which the right-hand side of each test below uses; the short
    // circuit guarantees that it was read first.
    auto readCount = [&] {
        count = 0;
        stream.ReadU32(count);
        return stream.GetState() == kStreamOk;
    };
    // Returns false so that a failing section can report and leave in one statement. The message
    // is the same whether the count or the contents were cut off.
    auto ends = [&](const char* section) {
        error = Format("the file ends inside its %s", section);
        return false;
    };

    // The state is first looked at in the next readCount, so a stream that ends here is reported
    // as ending inside its static data.
    stream.ReadU32(instanceSize);
    // Sections with a count of 0 keep what the (fresh) image holds, as reading always did; events and functions
    // are sized to their count in every case.
    if (!readCount() || (count && !ReadBytes(stream, staticData, count))) {
        return ends("static data");
    }
    if (!readCount() || (count && !ReadWords(stream, relocations, count))) {
        return ends("relocations");
    }
    if (!readCount() || (count && !ReadRecords(stream, nativeFixups, count, 8, [&](SScriptNativeFixup& f) {
                             stream.ReadU32(f.codeOffset).ReadU32(f.nativeIndex);
                         }))) {
        return ends("native fix-ups");
    }
    if (!readCount() || (count && !ReadWords(stream, stateHandlers, count))) {
        return ends("state handlers");
    }
    // Two named words and three reserved ones make the 20 bytes; all five must be read to stay
    // aligned with the next row.
    if (!readCount() || !ReadRecords(stream, eventRows, count, 20, [&](SScriptEventRow& row) {
            stream.ReadU32(row.handler).ReadU32(row.description);
            for (uint32_t& word : row.reserved) {
                stream.ReadU32(word);
            }
        })) {
        return ends("event rows");
    }
    if (!readCount() || !ReadWords(stream, functionHandlers, count)) {
        return ends("function handlers");
    }
    if (!readCount() || (count && !ReadBytes(stream, code, count))) {
        return ends("code");
    }
    return true;
}

bool CScriptImage::ReadFile(const plat::Guid& guid)
{
    std::unique_ptr<CVfsFile> file(CVfsFile::CreateOpenByGuid(guid, kStreamRead));
    if (!file || !file->IsUsable()) {
        return false;
    }
    std::string error;
    // Validate runs only on a completely read image. It clears the error first, so calling it
    // after a failed read would lose the reason.
    const bool ok = ReadImage(*file, error) && Validate(kScriptNativeCount, error);
    file->Close();
    if (!ok && !error.empty()) {
        std::string name = CFileSystem::Global().GetNameByGuid(guid);
        if (name.empty()) {
            name = GuidToString(guid);
        }
        ReportRefusedScriptImage(name.c_str(), error);
    }
    return ok;
}

// Writes the members as they stand. A linked module holds guest addresses in them, so it must
// write its unlinked copy instead. Each count is written even when it is 0, because the reader
// expects all of them: an image with empty sections takes ten words, 40 bytes.
bool CScriptImage::WriteImage(CStream& stream) const
{
    stream.WriteU32(kScriptImageMagic).WriteU32(kScriptImageVersion).WriteU32(instanceSize);
    stream.WriteU32(static_cast<uint32_t>(staticData.size()));
    if (!staticData.empty()) {
        stream.Write(staticData.data(), static_cast<int32_t>(staticData.size()));
    }
    stream.WriteU32(static_cast<uint32_t>(relocations.size()));
    for (uint32_t offset : relocations) {
        stream.WriteU32(offset);
    }
    stream.WriteU32(static_cast<uint32_t>(nativeFixups.size()));
    for (const SScriptNativeFixup& fixup : nativeFixups) {
        stream.WriteU32(fixup.codeOffset).WriteU32(fixup.nativeIndex);
    }
    stream.WriteU32(static_cast<uint32_t>(stateHandlers.size()));
    for (uint32_t offset : stateHandlers) {
        stream.WriteU32(offset);
    }
    stream.WriteU32(static_cast<uint32_t>(eventRows.size()));
    for (const SScriptEventRow& row : eventRows) {
        stream.WriteU32(row.handler).WriteU32(row.description);
        for (uint32_t word : row.reserved) {
            stream.WriteU32(word);
        }
    }
    stream.WriteU32(static_cast<uint32_t>(functionHandlers.size()));
    for (uint32_t offset : functionHandlers) {
        stream.WriteU32(offset);
    }
    stream.WriteU32(static_cast<uint32_t>(code.size()));
    if (!code.empty()) {
        stream.Write(code.data(), static_cast<int32_t>(code.size()));
    }
    return true;
}

// Copies the stored fields, including the inherited code, and no other state of the base class. A
// new stored field has to be added here, in operator== and in both stream methods.
void CScriptImage::CopyFrom(const CScriptImage& other)
{
    instanceSize = other.instanceSize;
    staticData = other.staticData;
    relocations = other.relocations;
    nativeFixups = other.nativeFixups;
    stateHandlers = other.stateHandlers;
    eventRows = other.eventRows;
    functionHandlers = other.functionHandlers;
    code = other.code;
}

bool CScriptImage::operator==(const CScriptImage& other) const
{
    return instanceSize == other.instanceSize && staticData == other.staticData && relocations == other.relocations &&
           nativeFixups == other.nativeFixups && stateHandlers == other.stateHandlers && eventRows == other.eventRows &&
           functionHandlers == other.functionHandlers && code == other.code;
}

// Works on offsets, so it must run before linking turns them into addresses. Link writes at these
// offsets without checking them again.
bool CScriptImage::Validate(uint32_t nativeCount, std::string& error) const
{
    error.clear();
    const uint64_t codeSize = code.size();
    // The game's own words 0 and 1 of every instance.
    if (instanceSize < 8) {
        error = Format("its instance size %" PRIu32 " is below 8", instanceSize);
        return false;
    }
    if (instanceSize > kScriptMaxInstanceSize) {
        error = Format("its instance size %" PRIu32 " is beyond %" PRIu32 " bytes", instanceSize,
                       kScriptMaxInstanceSize);
        return false;
    }
    for (size_t i = 0; i < relocations.size(); ++i) {
        // The sum is made in 64 bits, since 0xFFFFFFFE + 4 would wrap to 2 and pass. With 10 bytes
        // of code, 6 is the last offset that leaves room for the four-byte operand.
        if (relocations[i] + uint64_t(4) > codeSize) {
            error = Format("relocation %zu at code offset %" PRIu32 " lies outside the code (%" PRIu64 " bytes)", i,
                           relocations[i], codeSize);
            return false;
        }
    }
    for (size_t i = 0; i < nativeFixups.size(); ++i) {
        const SScriptNativeFixup& fixup = nativeFixups[i];
        if (fixup.codeOffset + uint64_t(4) > codeSize) {
            error = Format("native fix-up %zu at code offset %" PRIu32 " lies outside the code (%" PRIu64 " bytes)", i,
                           fixup.codeOffset, codeSize);
            return false;
        }
        if (fixup.nativeIndex >= nativeCount) {
            error = Format("native fix-up %zu names native %" PRIu32 ", beyond the %" PRIu32 " natives", i,
                           fixup.nativeIndex, nativeCount);
            return false;
        }
    }
    for (size_t i = 0; i < stateHandlers.size(); ++i) {
        // Offset 0 gets no exception here, unlike in the two lists below: for a state it is the
        // first code byte, and linking adds the code address to it like any other.
        if (stateHandlers[i] >= codeSize) {
            error = Format("state handler %zu at code offset %" PRIu32 " lies outside the code", i, stateHandlers[i]);
            return false;
        }
    }
    for (size_t i = 0; i < functionHandlers.size(); ++i) {
        if (functionHandlers[i] != 0 && functionHandlers[i] >= codeSize) {
            error =
                Format("function handler %zu at code offset %" PRIu32 " lies outside the code", i, functionHandlers[i]);
            return false;
        }
    }
    for (size_t i = 0; i < eventRows.size(); ++i) {
        const uint32_t handler = eventRows[i].handler;
        if (handler != 0 && handler >= codeSize) {
            error = Format("event %zu has its handler at code offset %" PRIu32 ", outside the code", i, handler);
            return false;
        }
    }
    return true;
}

// Looks at the stored static data in order of dependence: the fixed part must fit before its words
// are read, and the state count must be known before the text words after it can be bounded.
bool CScriptImage::IsDescriptionSound(uint32_t index, std::string* error) const
{
    auto refuse = [&](std::string why) {
        if (error) {
            *error = std::move(why);
        }
        return false;
    };
    if (index >= eventRows.size() || eventRows[index].handler == 0) {
        return refuse(Format("event %" PRIu32 " has no handler", index));
    }
    const uint64_t dataSize = staticData.size();
    const uint8_t* data = staticData.data();
    const uint64_t record = eventRows[index].description;
    if (record + kScriptDescriptionSize > dataSize) {
        return refuse(
            Format("event %" PRIu32 " has its description at %" PRIu64 ", outside the static data", index, record));
    }
    const uint32_t stateCount = Word(data + record);
    const uint32_t stateVariable = Word(data + record + 4);
    // One text for each state plus one more for the command itself. With 2 states the words lie at
    // 20, 24 and 28, so the record takes 32 bytes. In 64 bits a count of 0xFFFFFFFF cannot wrap to
    // 0.
    const uint64_t texts = uint64_t(stateCount) + 1;
    if (record + kScriptDescriptionSize + texts * 4 > dataSize) {
        return refuse(Format("event %" PRIu32 " has a description with %" PRIu32 " states beyond the static data",
                             index, stateCount));
    }
    // Count and variable both 0 mean a command without state, which has no variable to check.
    if ((stateCount != 0 || stateVariable != 0) && stateVariable + uint64_t(4) > instanceSize) {
        return refuse(Format("event %" PRIu32 " keeps its state at instance offset %" PRIu32
                             ", outside the instance data",
                             index, stateVariable));
    }
    // A text at X is a word, then characters from X + 4 up to a zero byte inside the data: it is sound when some
    // zero byte lies at X + 4 or later, which keeps the check of every text constant in time.
    const uint8_t* lastZeroAt = static_cast<const uint8_t*>(memrchr(data, 0, staticData.size()));
    // Without any zero byte, -1 makes every text fail, as a text's characters start at 4 or later.
    const int64_t lastZero = lastZeroAt ? lastZeroAt - data : -1;
    // With the last zero at 99, a text at 95 is sound and empty at worst, while one at 96 starts
    // its characters beyond it. `at` must already lie inside the data.
    auto soundText = [&](uint64_t at) { return int64_t(Word(data + at)) + 4 <= lastZero; };
    if (!soundText(record + 16)) {
        return refuse(Format("event %" PRIu32 " has its label text outside the static data", index));
    }
    for (uint64_t i = 0; i < texts; ++i) {
        if (!soundText(record + kScriptDescriptionSize + 4 * i)) {
            return refuse(Format("event %" PRIu32 " has its text %" PRIu64 " outside the static data", index, i));
        }
    }
    return true;
}

void ReportRefusedScriptImage(const char* source, const std::string& error)
{
    // A null pointer must not reach %s, so it is logged as an empty name.
    plat::Log("Script module \"%s\" refused: %s", source ? source : "", error.c_str());
}
