/*
 * Gathers code, static data and handler tables in separate buffers and joins them into an image in
 * Finish. Code positions are named by labels, which may be used before they are bound: branches go
 * out with a zero operand and a patch entry, the tables keep label numbers, and Finish turns both
 * into offsets. A failing call records its message and building goes on, so a caller can emit a
 * whole module and check once at the end; Finish refuses as soon as any error is recorded. An
 * error is never cleared, so a builder that has failed stays failed.
 */
#include "script/module_builder.h"

#include "foundation/memory_stream.h"
#include "platform/file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Low byte first whatever the host's byte order: 0x12345678 is appended as 78 56 34 12.
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
    }
}

// Overwrites four bytes that must exist already; the offset is not checked.
void PatchU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
    }
}

uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        // The cast comes before the shift because a plain byte would be promoted to signed int,
        // and a shift by 24 could reach its sign bit.
        value |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
    }
    return value;
}

// An empty text and a record without states naming it as label and command text; returns the record's offset.
uint32_t AppendDefaultDescription(std::vector<uint8_t>& data)
{
    // The data may end in the middle of a word, for instance after a text. With 10 bytes present,
    // the text lands at 12 and the record at 20.
    while (data.size() % 4 != 0) {
        data.push_back(0);
    }
    const auto text = static_cast<uint32_t>(data.size());
    PutU32(data, 0);
    PutU32(data, 0); // no characters, and the zero byte padded to a word
    const auto record = static_cast<uint32_t>(data.size());
    // Same word order as AddDescription with no states: state count, state variable, value, flags,
    // label text, command text. The two must be kept in step.
    for (uint32_t word : {0u, 0u, 0u, 0u, text, text}) {
        PutU32(data, word);
    }
    return record;
}

// Handler tables of real modules hold a few hundred rows; a number far beyond that is a caller's mistake, not a
// request for gigabytes of table.
constexpr uint32_t kMaxTableRows = 0x10000;

std::string IdText(int32_t id)
{
    char buf[32];
    // Hexadecimal without a prefix; a negative id shows as its 32-bit pattern, so -1 reads
    // FFFFFFFF.
    std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(id));
    return buf;
}

} // namespace

// ---- the module file ----

std::vector<uint8_t> CModuleBuilder::WriteEco(const CScriptImage& image)
{
    void* block = nullptr;
    int32_t size = 0;
    {
        // The inner scope ends the stream before block and size are used. The block is then copied
        // and released with free.
        CMemoryStream stream(&block, &size, kStreamWrite);
        image.WriteImage(stream);
        stream.Close();
    }
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    std::free(block);
    return bytes;
}

bool CModuleBuilder::WriteEcoFile(const CScriptImage& image, const std::string& path)
{
    const std::vector<uint8_t> bytes = WriteEco(image);
    return plat::WriteWholeFile(path, bytes.data(), bytes.size());
}

// ---- building ----

CModuleBuilder::CModuleBuilder()
{
    m_code.push_back(0xCC);
}

CModuleBuilder::Label CModuleBuilder::NewLabel()
{
    m_labels.push_back(-1);
    return static_cast<Label>(m_labels.size() - 1);
}

bool CModuleBuilder::Bind(Label label)
{
    if (!IsLabel(label)) {
        Fail("bind of unknown label " + std::to_string(label));
        return false;
    }
    if (m_labels[label] >= 0) {
        Fail("label " + std::to_string(label) + " bound twice");
        return false;
    }
    // Offsets are kept in 64 bits so that -1 for "unbound" cannot be mistaken for a 32-bit offset.
    m_labels[label] = static_cast<int64_t>(m_code.size());
    return true;
}

int CModuleBuilder::Emit(int32_t id)
{
    return Emit(id, 0, nullptr);
}

int CModuleBuilder::Emit(int32_t id, const CAsmOperand& a)
{
    return Emit(id, 1, &a);
}

int CModuleBuilder::Emit(int32_t id, const CAsmOperand& a, const CAsmOperand& b)
{
    const CAsmOperand ops[2] = {a, b};
    return Emit(id, 2, ops);
}

int CModuleBuilder::Emit(int32_t id, const CAsmOperand& a, const CAsmOperand& b, const CAsmOperand& c)
{
    const CAsmOperand ops[3] = {a, b, c};
    return Emit(id, 3, ops);
}

int CModuleBuilder::Emit(int32_t id, int operandCount, const CAsmOperand* operands)
{
    // A fresh assembler for each instruction, because Append copies everything it holds.
    CAssembler assembler;
    const int n = assembler.Assemble(id, operandCount, operands);
    if (n == 0) {
        Fail("instruction " + IdText(id) + " refused");
        return 0;
    }
    return Append(assembler, n);
}

int CModuleBuilder::EmitDataRef(int32_t id, int dataOperand, int operandCount, const CAsmOperand* operands)
{
    if (dataOperand < 0 || dataOperand >= operandCount || operandCount > AsmMaxOperands || operands == nullptr) {
        Fail("instruction " + IdText(id) + ": no such data operand");
        return 0;
    }
    const CAsmOperand& ref = operands[dataOperand];
    // Neither base nor index register: a bare address.
    const bool absolute = ref.kind == AsmMemory && ref.reg == 0 && ref.index == 0;
    bool ok = ref.kind == AsmImmediate32 || ref.kind == AsmMemoryDisp32 || absolute;
    for (int i = 0; i < operandCount; ++i) {
        if (i != dataOperand && (operands[i].kind == AsmImmediate || operands[i].kind == AsmImmediate32)) {
            ok = false; // its bytes could come after the address
        }
    }
    CAssembler assembler;
    // An unsuitable operand leaves n at 0, so the n < 4 test below covers it as well as a refusal,
    // and also keeps n - 4 from going negative.
    const int n = ok ? assembler.Assemble(id, operandCount, operands) : 0;
    // The relocation names the instruction's last four bytes; make sure they are the data offset.
    if (n < 4 || GetU32(assembler.GetCode(), static_cast<size_t>(n) - 4) != static_cast<uint32_t>(ref.value)) {
        Fail("instruction " + IdText(id) + " cannot carry a data reference");
        return 0;
    }
    // Must come before Append, while the code offset is still the start of the instruction. Five
    // bytes starting at offset 1 give the entry 2.
    m_relocations.push_back(GetCodeOffset() + static_cast<uint32_t>(n) - 4);
    return Append(assembler, n);
}

int CModuleBuilder::LoadDataAddress(int32_t reg32, uint32_t dataOffset)
{
    // AsmImm32 keeps the operand at four bytes even for a small offset; a shorter one would leave
    // no room for the address.
    const CAsmOperand ops[2] = {AsmReg(reg32), AsmImm32(static_cast<int32_t>(dataOffset))};
    return EmitDataRef(AsmIdMov, 1, 2, ops);
}

int CModuleBuilder::PushDataAddress(uint32_t dataOffset)
{
    const CAsmOperand op = AsmImm32(static_cast<int32_t>(dataOffset));
    return EmitDataRef(AsmIdPush, 0, 1, &op);
}

int CModuleBuilder::Push(int32_t value)
{
    // Values in the signed byte range may take the short form. 300 would get a 16-bit push through
    // AsmImm, so it is forced to 32 bits.
    const bool small = value >= -128 && value <= 127;
    return Emit(AsmIdPush, small ? AsmImm(value) : AsmImm32(value));
}

int CModuleBuilder::EmitBranch(int32_t id, Label target)
{
    if (!IsLabel(target)) {
        Fail("branch to unknown label " + std::to_string(target));
        return 0;
    }
    CAssembler assembler;
    // The zero holds the place of the displacement. Its width is fixed, so the instruction's
    // length is final before the target is known and no later code has to move.
    const int n = assembler.Assemble(id, AsmImm32(0));
    if (n == 0) {
        Fail("branch " + IdText(id) + " refused");
        return 0;
    }
    m_patches.push_back({GetCodeOffset() + static_cast<uint32_t>(n) - 4, target});
    return Append(assembler, n);
}

int CModuleBuilder::Jump(Label target)
{
    return EmitBranch(AsmIdJmp, target);
}

int CModuleBuilder::JumpIf(int condition, Label target)
{
    // The x86 condition codes, which are added to the base id below; 4 is "equal", for example.
    if (condition < 0 || condition > 15) {
        Fail("no condition " + std::to_string(condition));
        return 0;
    }
    return EmitBranch(AsmIdJcc + condition, target);
}

int CModuleBuilder::Call(Label target)
{
    return EmitBranch(AsmIdCall, target);
}

int CModuleBuilder::CallNative(uint32_t nativeIndex)
{
    CAssembler assembler;
    const int n = assembler.Assemble(AsmIdCall, AsmImm32(0));
    // Finish does not patch this operand: it stays zero in the module, and the fix-up is handed on
    // unchanged.
    m_fixups.push_back({GetCodeOffset() + static_cast<uint32_t>(n) - 4, nativeIndex});
    return Append(assembler, n);
}

int CModuleBuilder::Append(const CAssembler& assembler, int length)
{
    const std::vector<uint8_t>& bytes = assembler.GetCode();
    m_code.insert(m_code.end(), bytes.begin(), bytes.end());
    return length;
}

uint32_t CModuleBuilder::AddData(const void* bytes, size_t size)
{
    // No padding is added, so a caller that needs alignment must call AlignData first.
    const uint32_t offset = GetDataSize();
    const auto* p = static_cast<const uint8_t*>(bytes);
    m_data.insert(m_data.end(), p, p + size);
    return offset;
}

uint32_t CModuleBuilder::AddDword(uint32_t value)
{
    const uint32_t offset = GetDataSize();
    PutU32(m_data, value);
    return offset;
}

void CModuleBuilder::AlignData(uint32_t alignment)
{
    // Leaves out 0, which would divide by zero, and 1, which needs no padding.
    if (alignment > 1) {
        while (m_data.size() % alignment != 0) {
            m_data.push_back(0);
        }
    }
}

uint32_t CModuleBuilder::AddText(const std::string& text)
{
    // Aligns the start only; the end may be uneven. With 5 bytes present, "Stop" gets offset 8,
    // its characters fill 12 to 15, the zero byte is at 16 and the size becomes 17.
    AlignData(4);
    const uint32_t offset = AddDword(static_cast<uint32_t>(text.size()));
    m_data.insert(m_data.end(), text.begin(), text.end());
    m_data.push_back(0);
    return offset;
}

uint32_t CModuleBuilder::AddDescription(uint32_t stateVariable, uint32_t value, uint32_t flags, uint32_t labelText,
                                        const std::vector<uint32_t>& stateTexts, uint32_t commandText)
{
    AlignData(4);
    // Five fixed words, one per state text and the command text: two states make 8 words, or 32
    // bytes.
    const uint32_t offset = AddDword(static_cast<uint32_t>(stateTexts.size()));
    AddDword(stateVariable);
    AddDword(value);
    AddDword(flags);
    AddDword(labelText);
    for (uint32_t text : stateTexts) {
        AddDword(text);
    }
    AddDword(commandText);
    return offset;
}

uint32_t CModuleBuilder::AddState(Label handler)
{
    // Unlike the event and function setters this carries on after the error, so a state number is
    // still returned; Finish fails anyway.
    if (!IsLabel(handler)) {
        Fail("state handler with unknown label " + std::to_string(handler));
    }
    m_states.push_back(handler);
    return static_cast<uint32_t>(m_states.size() - 1);
}

void CModuleBuilder::SetEvent(uint32_t event, Label handler, uint32_t description, std::array<uint32_t, 3> reserved)
{
    if (!IsLabel(handler)) {
        Fail("event " + std::to_string(event) + " with unknown label " + std::to_string(handler));
        return;
    }
    // The sum is made in 64 bits: event 0xFFFFFFFF asks for 0x100000000 rows and is refused, where
    // 32 bits would wrap to 0.
    if (!SetEventCount(event + uint64_t(1))) {
        return;
    }
    m_events[event].handler = handler;
    m_events[event].row.description = description;
    std::copy(reserved.begin(), reserved.end(), m_events[event].row.reserved);
}

void CModuleBuilder::SetEventRow(uint32_t event, const SScriptEventRow& row)
{
    if (!SetEventCount(event + uint64_t(1))) {
        return;
    }
    // Drops a label set earlier for this event. Finish then passes the row on as it stands and
    // adds no default description.
    m_events[event].handler = -1;
    m_events[event].row = row;
}

bool CModuleBuilder::SetEventCount(uint64_t count)
{
    if (count > kMaxTableRows) {
        Fail("event table of " + std::to_string(count) + " rows");
        return false;
    }
    // Tables only grow; a smaller count changes nothing and still succeeds.
    if (m_events.size() < count) {
        m_events.resize(count);
    }
    return true;
}

void CModuleBuilder::SetFunction(uint32_t function, Label handler)
{
    if (!IsLabel(handler)) {
        Fail("function " + std::to_string(function) + " with unknown label " + std::to_string(handler));
        return;
    }
    if (!SetFunctionCount(function + uint64_t(1))) {
        return;
    }
    m_functions[function] = handler;
}

bool CModuleBuilder::SetFunctionCount(uint64_t count)
{
    if (count > kMaxTableRows) {
        Fail("function table of " + std::to_string(count) + " entries");
        return false;
    }
    if (m_functions.size() < count) {
        // New entries need the explicit -1, since the default of 0 would name the first label.
        m_functions.resize(count, -1);
    }
    return true;
}

void CModuleBuilder::Fail(const std::string& message)
{
    // Only the first message is kept, as later ones are often its consequences.
    if (m_error.empty()) {
        m_error = message;
    }
}

bool CModuleBuilder::Resolve(Label label, uint32_t& offset)
{
    // -1 for "no handler" would fail here, so callers test for it first.
    if (!IsLabel(label) || m_labels[label] < 0) {
        Fail("label " + std::to_string(label) + " is not bound");
        return false;
    }
    offset = static_cast<uint32_t>(m_labels[label]);
    return true;
}

bool CModuleBuilder::Finish(CScriptImage& out)
{
    if (!m_error.empty()) {
        return false;
    }
    // Works on copies, so the builder's own code keeps its zero operands and more can be added
    // before another Finish.
    std::vector<uint8_t> code = m_code;
    for (const LabelPatch& patch : m_patches) {
        uint32_t target = 0;
        if (!Resolve(patch.label, target)) {
            return false;
        }
        // A displacement counts from the end of its four bytes. With the operand at 2, target 20
        // gives 20 - 6 = 14, and target 1 gives -5, which the unsigned subtraction yields as
        // 0xFFFFFFFB.
        PatchU32(code, patch.operandOffset, target - (patch.operandOffset + 4));
    }
    std::vector<uint32_t> states;
    for (Label state : m_states) {
        uint32_t offset = 0;
        if (!Resolve(state, offset)) {
            return false;
        }
        states.push_back(offset);
    }
    std::vector<uint8_t> data = m_data;
    uint32_t defaultDescription = DefaultDescription;
    std::vector<SScriptEventRow> events;
    for (const EventEntry& entry : m_events) {
        SScriptEventRow row = entry.row;
        if (entry.handler >= 0 && !Resolve(entry.handler, row.handler)) {
            return false;
        }
        // Only rows with a handler get the shared record. It is appended at the first need, and
        // until then the variable holds the marker value itself.
        if (entry.handler >= 0 && row.description == DefaultDescription) {
            if (defaultDescription == DefaultDescription) {
                defaultDescription = AppendDefaultDescription(data);
            }
            row.description = defaultDescription;
        }
        events.push_back(row);
    }
    std::vector<uint32_t> functions;
    for (Label function : m_functions) {
        // Stays 0 for an entry without a handler, which is how the image marks it.
        uint32_t offset = 0;
        if (function >= 0 && !Resolve(function, offset)) {
            return false;
        }
        functions.push_back(offset);
    }
    // Every failing exit lies above this line, so a new check that can fail must go there too.
    out.instanceSize = m_instanceSize;
    out.staticData = std::move(data);
    out.relocations = m_relocations;
    out.nativeFixups = m_fixups;
    out.stateHandlers = std::move(states);
    out.eventRows = std::move(events);
    out.functionHandlers = std::move(functions);
    out.code = std::move(code);
    return true;
}
