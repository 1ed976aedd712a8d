/*
 * Loads script modules, links them into guest memory and answers queries about their handlers and
 * command texts. LoadByGuid and the stream Load both read, validate and link an image before
 * entering it in the module cache. Linking rewrites the inherited code and handler lists with
 * guest addresses, so m_unlinked keeps the stored form for Save. The command queries go through
 * ReadRecord and take their words from guest memory, while the size of staticData still gives the
 * bounds.
 */
#include "script/script_module.h"

#include "foundation/archive.h"
#include "foundation/class_registry.h"
#include "foundation/file_system.h"
#include "foundation/stream.h"
#include "foundation/translation.h"
#include "foundation/vfs_file.h"
#include "script/module_cache.h"
#include "script/script_machine.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

REGISTER_CLASS(CScriptModule, CScriptModule::kClassId);

namespace {

// While set, it answers every LoadByGuid call, ahead of the cache and the file system.
CScriptModule::Loader g_loader = nullptr;

// Texts of description records: read from guest memory, since compiled code may write its static data.
constexpr uint32_t kScriptModuleMaxCommandText = 1024;

// Gives 0 both for a GUID without a name and for a name without a file.
uint32_t KindTagOf(const uint8_t guid[16])
{
    CFileSystem& files = CFileSystem::Global();
    std::string name;
    CFileEntry entry;
    if (!files.LookupGuid(plat::Guid::FromBytes(guid), name) || !files.FindFile(name, entry))
        return 0;
    return entry.tag;
}

bool ReadImageByGuid(CScriptImage& image, const uint8_t guid[16])
{
    return image.ReadFile(plat::Guid::FromBytes(guid));
}

// Adds modulo 2^32, which lets the caller subtract by passing a negated value. memcpy is used
// because an operand may sit at any alignment; the four bytes must lie inside the code.
void AddWord(std::vector<uint8_t>& code, uint32_t at, uint32_t value)
{
    uint32_t word = 0;
    std::memcpy(&word, &code[at], 4); // little-endian host, as the module's code
    word += value;
    std::memcpy(&code[at], &word, 4);
}

} // namespace

CScriptModule::CScriptModule() = default;

CScriptModule::CScriptModule(const uint8_t guid[16], uint32_t kindTag) : m_kindTag(kindTag)
{
    std::memcpy(m_guid, guid, sizeof m_guid);
}

// Leaves the cache before its guest memory goes, so a lookup cannot return a module without code.
CScriptModule::~CScriptModule()
{
    ScriptModuleCache().Remove(m_guid, this);
    FreeGuestMemory();
}

// Works on a half-made link too, since FreeScriptMemory ignores 0 and waits for the outermost
// script call to return. The zeroed m_code also makes the handler queries answer 0.
void CScriptModule::FreeGuestMemory()
{
    FreeScriptMemory(m_code);
    FreeScriptMemory(m_data);
    m_code = 0;
    m_data = 0;
}

void CScriptModule::SetLoader(Loader loader)
{
    g_loader = loader;
}

CScriptModule* CScriptModule::Load(const char* fileName)
{
    uint8_t guid[16] = {};
    CFileEntry entry;
    if (fileName && CFileSystem::Global().FindFile(fileName, entry) && entry.guid)
        entry.guid->ToBytes(guid);
    return LoadByGuid(guid);
}

CScriptModule* CScriptModule::LoadByGuid(const uint8_t guid[16])
{
    if (g_loader)
        return g_loader(guid);
    if (CScriptModule* cached = ScriptModuleCache().Find(guid)) {
        // The module is shared, so this caller needs a reference of its own to release.
        cached->AddRef();
        return cached;
    }
    if (std::all_of(guid, guid + 16, [](uint8_t b) { return b == 0; }))
        return nullptr;
    auto* module = new CScriptModule(guid, 0);
    // Link relies on the validation done while reading, so the order matters. Only a linked module
    // reaches the cache; deleting a failed one also returns its guest memory.
    if (!module || !ReadImageByGuid(*module, guid) || !module->Link()) {
        delete module;
        return nullptr;
    }
    module->m_kindTag = KindTagOf(guid);
    ScriptModuleCache().Enter(guid, module);
    return module;
}

int32_t CScriptModule::Release()
{
    // Kept in a local because the member is gone after the delete. Load starts the count at 0, so
    // a release without a prior AddRef reaches -1 and must delete as well.
    const int32_t left = --m_refCount;
    if (left <= 0)
        delete this;
    return left;
}

// Patches the members in place and then copies them to the guest. It needs a freshly read image:
// on one already linked, the bases would be added twice and m_unlinked would lose the stored
// offsets.
bool CScriptModule::Link()
{
    FreeGuestMemory();
    m_unlinked.CopyFrom(*this);
    CScriptCpu& cpu = ScriptCpu();
    // An empty section still gets one byte, so that an address of 0 can only mean a failed
    // allocation.
    const uint32_t codeSize = static_cast<uint32_t>(std::max<size_t>(code.size(), 1));
    const uint32_t dataSize = static_cast<uint32_t>(std::max<size_t>(staticData.size(), 1));
    m_code = cpu.AllocCode(codeSize);
    m_data = cpu.AllocData(dataSize);
    if (!m_code || !m_data) {
        FreeGuestMemory();
        return false;
    }
    // Offsets were checked when the image was read (CScriptImage::Validate).
    for (const SScriptNativeFixup& fixup : nativeFixups) {
        // A relative call counts from the end of its operand. With code at 0x1000, the operand at
        // 0x20 and the native at 0x5000, it becomes 0x5000 - 0x1024 = 0x3FDC.
        const uint32_t target = cpu.GetNativeAddress(fixup.nativeIndex);
        std::memcpy(&code[fixup.codeOffset], &target, 4);
        AddWord(code, fixup.codeOffset, 0u - (m_code + fixup.codeOffset + 4));
    }
    // The operand holds an offset into the static data: 0x40 with the data at 0x8000 becomes
    // 0x8040.
    for (uint32_t offset : relocations)
        AddWord(code, offset, m_data);
    // A handler of 0 means none and must stay 0; with the base added it would look like a real
    // address. The function handlers follow the same rule.
    for (SScriptEventRow& row : eventRows)
        if (row.handler)
            row.handler += m_code;
    for (uint32_t& handler : functionHandlers)
        if (handler)
            handler += m_code;
    for (uint32_t& handler : stateHandlers)
        handler += m_code;
    // The copy comes last, once every operand is patched, as later changes to `code` would not
    // reach the guest.
    if ((!code.empty() && !cpu.WriteCode(m_code, code.data(), static_cast<uint32_t>(code.size()))) ||
        (!staticData.empty() && !cpu.Write(m_data, staticData.data(), static_cast<uint32_t>(staticData.size())))) {
        FreeGuestMemory();
        return false;
    }
    return true;
}

bool CScriptModule::Save(CStream& stream)
{
    CPersistentObject::Save(stream);
    stream.WriteI32(m_refCount);
    WriteGuid(stream, m_guid);
    m_unlinked.WriteImage(stream);
    return stream.GetState() == kStreamOk;
}

bool CScriptModule::Load(CStream& stream)
{
    uint32_t savedCount = 0;
    if (!CPersistentObject::Load(stream) || !stream.ReadU32(savedCount).IsUsable() || !ReadGuid(stream, m_guid))
        return false;
    std::string error;
    if (!ReadImage(stream, error) || !Validate(kScriptNativeCount, error)) {
        // A wrong magic or version leaves the error empty; in a saved game it is reported too,
        // unlike in ReadFile.
        ReportRefusedScriptImage("a saved game", error.empty() ? "it is not a script module" : error);
        return false;
    }
    if (!Link())
        return false;
    // The saved count is not trusted: every holder that reads this module adds its own reference.
    m_refCount = 0;
    // The tag is not part of the saved data, so it is looked up again from the GUID.
    m_kindTag = KindTagOf(m_guid);
    ScriptModuleCache().Enter(m_guid, this);
    // Its holders count it themselves: the archive must never free it.
    if (auto* archive = stream.AsArchive())
        archive->Adopt(this);
    return true;
}

// Returns a guest address ready to call. 0 covers an unlinked module, an event beyond the table
// and a row without a handler.
uint32_t CScriptModule::GetEventHandler(uint32_t event) const
{
    return m_code && event < eventRows.size() ? eventRows[event].handler : 0;
}

uint32_t CScriptModule::GetFunctionHandler(uint32_t function) const
{
    return m_code && function < functionHandlers.size() ? functionHandlers[function] : 0;
}

uint32_t CScriptModule::GetStateHandler(uint32_t state) const
{
    return m_code && state < stateHandlers.size() ? stateHandlers[state] : 0;
}

bool CScriptModule::ReadDataWord(uint32_t offset, uint32_t& value) const
{
    return uint64_t(offset) + 4 <= staticData.size() && ScriptCpu().ReadU32(m_data + offset, value);
}

// Demands 24 bytes: the fixed 20 and one text word, which even a record without states has.
// record.address is an offset into the static data, not a guest address.
bool CScriptModule::ReadRecord(uint32_t row, SRecord& record) const
{
    if (GetEventHandler(row) == 0)
        return false;
    const uint32_t offset = eventRows[row].description;
    if (uint64_t(offset) + kScriptDescriptionSize + 4 > staticData.size())
        return false;
    record.address = offset;
    return ReadDataWord(offset, record.count) && ReadDataWord(offset + 4, record.variable);
}

// The text whose static-data offset is the record's word at wordOffset; none when it lies outside the data.
const char* CScriptModule::RecordText(const SRecord& record, uint64_t wordOffset) const
{
    uint32_t text = 0;
    const uint64_t at = record.address + wordOffset;
    if (at + 4 > staticData.size() || !ReadDataWord(static_cast<uint32_t>(at), text) ||
        uint64_t(text) + 5 > staticData.size())
        return "";
    std::string key;
    // Text characters start 4 bytes in and need a closing zero: with 100 bytes of data and a text
    // at 90, they may fill 94 to 98, which is 5.
    const uint32_t room = static_cast<uint32_t>(staticData.size() - text - 5);
    if (!ScriptCpu().ReadString(m_data + text + 4, key, std::min(room, kScriptModuleMaxCommandText)))
        return "";
    return Translate(key.c_str());
}

const char* CScriptModule::GetCommandStateText(uint32_t row, uint32_t instanceData) const
{
    SRecord r;
    if (!ReadRecord(row, r))
        return "";
    uint32_t index = 0;
    if (r.count != 0 || r.variable != 0) {
        const int32_t state = GetCommandState(row, instanceData);
        if (state < 0)
            return "???";
        index = static_cast<uint32_t>(state);
    }
    return RecordText(r, kScriptDescriptionSize + 4 * uint64_t(index));
}

// instanceData is the guest address of the instance's data. -1 covers a missing record as well as
// a bad state; a command without state is always in state 0.
int32_t CScriptModule::GetCommandState(uint32_t row, uint32_t instanceData) const
{
    SRecord r;
    if (!ReadRecord(row, r))
        return -1;
    if (r.count == 0 && r.variable == 0)
        return 0;
    uint32_t value = 0;
    // A state variable outside the instance data counts as a state out of range.
    if (uint64_t(r.variable) + 4 > instanceSize || !ScriptCpu().ReadU32(instanceData + r.variable, value) ||
        value >= r.count)
        return -1;
    return static_cast<int32_t>(value);
}

// Null tells a state past the last one from a missing record, which gives an empty text. For a
// command without state any number selects its single text.
const char* CScriptModule::GetCommandStateTextAt(uint32_t row, uint32_t state) const
{
    SRecord r;
    if (!ReadRecord(row, r))
        return "";
    if (r.count == 0 && r.variable == 0)
        state = 0;
    else if (state >= r.count)
        return nullptr;
    return RecordText(r, kScriptDescriptionSize + 4 * uint64_t(state));
}

const char* CScriptModule::GetCommandText(uint32_t row) const
{
    SRecord r;
    if (!ReadRecord(row, r))
        return "";
    // The command's own text follows those of the states: with 3 states its word is at 20 + 12 =
    // 32.
    return RecordText(r, kScriptDescriptionSize + 4 * uint64_t(r.count));
}

const char* CScriptModule::GetCommandLabel(uint32_t row) const
{
    SRecord r;
    return ReadRecord(row, r) ? RecordText(r, 16) : "";
}

// A stored 0 and an unreadable record look the same to the caller; GetCommandFlags behaves alike.
uint32_t CScriptModule::GetCommandValue(uint32_t row) const
{
    SRecord r;
    uint32_t value = 0;
    return ReadRecord(row, r) && ReadDataWord(r.address + 8, value) ? value : 0;
}

uint32_t CScriptModule::GetCommandFlags(uint32_t row) const
{
    SRecord r;
    uint32_t value = 0;
    return ReadRecord(row, r) && ReadDataWord(r.address + 12, value) ? value : 0;
}
