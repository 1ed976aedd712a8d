/*
 * Turns instruction ids and operands into 32-bit x86 machine code appended to a byte buffer.
 * Assemble splits the family number off the id and looks up a handler by family and operand count;
 * handlers write through the Emit functions, which return the number of bytes added. Memory and
 * register operands become ModRM bytes, with a scale-index byte and displacement where needed,
 * built in a local array before anything is emitted. Throughout, 0 means refused, and Assemble
 * cuts the buffer back to its old length in that case.
 */
#include "script/assembler.h"

#include "script/assembler_handlers.h"

using namespace asmclass;

namespace {

// Only AsmMemory may shrink to one byte. An AsmMemoryDisp32 operand fails this test even for small
// values and so keeps its four-byte displacement.
bool IsShortDisp(const CAsmOperand& op)
{
    return op.kind == AsmMemory && op.value >= -128 && op.value <= 127;
}

// Both members are references, so a copy passed by value still fills the caller's array and count.
// Six bytes cover the longest form: ModRM, scale-index byte and a 32-bit displacement. Add does
// not check the bound.
struct ModRMBytes
{
    uint8_t (&bytes)[6];
    int& count;

    void Add(int value) { bytes[count++] = static_cast<uint8_t>(value); }
    // Low byte first: 0x12345678 is stored as 78 56 34 12.
    void Add32(int32_t value)
    {
        const auto v = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i) {
            Add(static_cast<int>((v >> (8 * i)) & 0xFF));
        }
    }
};

// Code 0 stands for no base at all; otherwise the register must come from block 64, the 32-bit
// ones.
bool IsBaseRegister(int32_t code)
{
    return code == 0 || (IsRegisterCode(code) && Block(code) == 64);
}

bool BuildBaseDisp(const CAsmOperand& op, int r, ModRMBytes out)
{
    if (!IsBaseRegister(op.reg)) {
        return false;
    }
    // An absolute address has no short form, so it takes four bytes whatever its value. With r 0,
    // address 0x401000 becomes 05 00 10 40 00.
    if (op.reg == 0) {
        out.Add(0x05 + 8 * r);
        out.Add32(op.value);
        return true;
    }
    const int b = op.reg & 7;
    // The ModRM slot of ESP announces a scale-index byte instead, so ESP as a base needs the extra
    // 0x24, meaning base ESP and no index. [ESP+8] with r 1 gives 4C 24 08.
    if (op.reg == AsmESP) {
        if (op.value == 0 && op.kind == AsmMemory) {
            out.Add(0x04 + 8 * r);
            out.Add(0x24);
        } else if (IsShortDisp(op)) {
            out.Add(0x44 + 8 * r);
            out.Add(0x24);
            out.Add(op.value);
        } else {
            out.Add(0x84 + 8 * r);
            out.Add(0x24);
            out.Add32(op.value);
        }
        return true;
    }
    // [EBP] has no mod-00 form: that slot means "no base", so EBP with displacement 0 takes the short form.
    if (op.value == 0 && op.kind == AsmMemory && op.reg != AsmEBP) {
        out.Add(0x00 + 8 * r + b);
    } else if (IsShortDisp(op)) {
        out.Add(0x40 + 8 * r + b);
        out.Add(op.value);
    } else {
        // Reached by displacements beyond a signed byte and by AsmMemoryDisp32. [EBX+0x100] with r
        // 0 gives 83 00 01 00 00.
        out.Add(0x80 + 8 * r + b);
        out.Add32(op.value);
    }
    return true;
}

// Encodes base + index * scale + displacement. [EAX+ECX*4+8] with r 2 gives ModRM 0x44 + 16 = 54,
// then 0x80 + 8 + 0 = 88, then 08.
bool BuildIndexed(const CAsmOperand& op, int r, ModRMBytes out)
{
    // ESP can't be an index because its number in the index bits means that there is none. All
    // refusals come before the first Add.
    if (!IsRegisterCode(op.index) || Block(op.index) != 64 || op.index == AsmESP || !IsBaseRegister(op.reg)) {
        return false;
    }
    int scaleBits = 0;
    switch (op.scale) {
    case 1:
        scaleBits = 0x00;
        break;
    case 2:
        scaleBits = 0x40;
        break;
    case 4:
        scaleBits = 0x80;
        break;
    case 8:
        scaleBits = 0xC0;
        break;
    default:
        return false;
    }
    const int indexBits = 8 * (op.index & 7);
    if (op.reg == 0) {
        // No base: SIB base 101 with mod 00 stands for a 32-bit displacement alone.
        out.Add(0x04 + 8 * r);
        out.Add(scaleBits + indexBits + 5);
        out.Add32(op.value);
        return true;
    }
    const int sib = scaleBits + indexBits + (op.reg & 7);
    // EBP is kept out of the form without displacement here too, since base 101 would then read as
    // no base. [EBP+EAX] takes a zero byte instead: 44 05 00 for r 0.
    if (op.value == 0 && op.kind == AsmMemory && op.reg != AsmEBP) {
        out.Add(0x04 + 8 * r);
        out.Add(sib);
    } else if (IsShortDisp(op)) {
        out.Add(0x44 + 8 * r);
        out.Add(sib);
        out.Add(op.value);
    } else {
        out.Add(0x84 + 8 * r);
        out.Add(sib);
        out.Add32(op.value);
    }
    return true;
}

// The field has three bits; a larger number, multiplied by 8, would spill into the mode bits above
// it.
bool IsRegField(int r)
{
    return r >= 0 && r <= 7;
}

// The four Refuse functions fill the table's empty slots. They write nothing and return 0, so
// Assemble can call any slot without testing for null.
int Refuse0(CAssembler&, int32_t)
{
    return 0;
}
int Refuse1(CAssembler&, int32_t, const CAsmOperand&)
{
    return 0;
}
int Refuse2(CAssembler&, int32_t, const CAsmOperand&, const CAsmOperand&)
{
    return 0;
}
int Refuse3(CAssembler&, int32_t, const CAsmOperand&, const CAsmOperand&, const CAsmOperand&)
{
    return 0;
}

// The index is the family, the id shifted right by 8, and must stay in step with the ids. A family
// may appear under several operand counts, as 13 does with one, two and three. Each slot gets a
// refusal first, then the supported forms replace it.
constexpr AsmHandlerTable MakeHandlerTable()
{
    AsmHandlerTable t{};
    for (int f = 0; f < AsmFamilyCount; ++f) {
        t.none[f] = Refuse0;
        t.one[f] = Refuse1;
        t.two[f] = Refuse2;
        t.three[f] = Refuse3;
    }
    t.none[1] = AsmSimple;
    t.none[2] = AsmSimple2;
    t.none[27] = AsmRet0;

    t.one[5] = AsmSystem;
    t.one[9] = AsmIncDec;
    t.one[10] = AsmUnary;
    t.one[12] = AsmBswap;
    t.one[13] = AsmImul1;
    t.one[16] = AsmInt;
    t.one[17] = AsmJcc;
    t.one[18] = AsmJecxz;
    t.one[19] = AsmCall;
    t.one[20] = AsmJmp;
    t.one[21] = AsmLoop;
    t.one[24] = AsmPop;
    t.one[25] = AsmPush;
    t.one[27] = AsmRet1;
    t.one[28] = AsmSetcc;

    t.two[3] = AsmAlu;
    t.two[4] = AsmArpl;
    t.two[6] = AsmRegFromRM;
    t.two[7] = AsmBitTest;
    t.two[8] = AsmCmpXchg;
    t.two[11] = AsmEnter;
    t.two[13] = AsmImul2;
    t.two[14] = AsmIn;
    t.two[15] = AsmOut;
    t.two[22] = AsmMov;
    t.two[23] = AsmMovExtend;
    t.two[26] = AsmShift;
    t.two[30] = AsmTest;
    t.two[31] = AsmXchg;
    t.two[32] = AsmMove0F;
    t.two[33] = AsmCmovcc;
    t.two[34] = AsmMmxUnpackLow;
    t.two[35] = AsmMmxOp;
    t.two[36] = AsmMovq;
    t.two[37] = AsmMovd;
    t.two[38] = AsmMmxShift;

    t.three[13] = AsmImul3;
    t.three[29] = AsmShiftDouble;
    return t;
}

// Constant-initialised, so the tables stand before any code runs.
constexpr AsmHandlerTable AsmHandlers = MakeHandlerTable();

} // namespace

// ---- operands ----

bool CAsmOperand::BuildModRM(int regField, uint8_t (&bytes)[6], int& count) const
{
    // The count is reset first, so a refusal hands back 0 whatever the caller had in it.
    count = 0;
    if (!IsRegField(regField)) {
        return false;
    }
    ModRMBytes out{bytes, count};
    if (kind == AsmRegister) {
        if ((size != 1 && size != 2 && size != 4 && size != 8) || !IsRegisterCode(reg)) {
            return false;
        }
        // Mode 11 names a register directly: field 5 with ECX gives 0xC0 + 40 + 1 = E9.
        out.Add(0xC0 + 8 * regField + (reg & 7));
        return true;
    }
    if (!IsMemory(*this)) {
        return false;
    }
    // An index code of 0 means the operand has no index register.
    const bool built = index != 0 ? BuildIndexed(*this, regField, out) : BuildBaseDisp(*this, regField, out);
    if (!built) {
        count = 0;
    }
    return built;
}

int CAsmOperand::EncodeModRM(CAssembler& assembler, int regField) const
{
    uint8_t bytes[6];
    int count = 0;
    if (!BuildModRM(regField, bytes, count)) {
        return 0;
    }
    return assembler.EmitBytes(bytes, count);
}

// Encodes from base and displacement without looking at the index, so the caller chooses the form;
// BuildModRM chooses by the index instead.
int CAsmOperand::EncodeBaseDisp(CAssembler& assembler, int regField) const
{
    uint8_t bytes[6];
    int count = 0;
    if (!IsMemory(*this) || !IsRegField(regField) || !BuildBaseDisp(*this, regField, ModRMBytes{bytes, count})) {
        return 0;
    }
    return assembler.EmitBytes(bytes, count);
}

int CAsmOperand::EncodeIndexed(CAssembler& assembler, int regField) const
{
    uint8_t bytes[6];
    int count = 0;
    if (!IsMemory(*this) || !IsRegField(regField) || !BuildIndexed(*this, regField, ModRMBytes{bytes, count})) {
        return 0;
    }
    return assembler.EmitBytes(bytes, count);
}

bool CAsmOperand::IsByteOperand() const
{
    return IsR8(*this) || IsMem(*this, 1);
}
bool CAsmOperand::IsWordOperand() const
{
    return IsR16(*this) || IsMem(*this, 2);
}
bool CAsmOperand::IsDwordOperand() const
{
    return IsR32(*this) || IsMem(*this, 4);
}
// The range is signed, so 127 fits and 128 does not. AsmImmediate32 fails by its kind, which lets
// AsmImm32 hold a small value without it counting as a short immediate.
bool CAsmOperand::IsImm8() const
{
    return kind == AsmImmediate && value >= -128 && value <= 127;
}
bool CAsmOperand::IsImm16() const
{
    return kind == AsmImmediate && value >= -32768 && value <= 32767;
}

CAsmOperand AsmReg(int32_t code)
{
    const int block = Block(code);
    // The block number is the register width in sixteenths of a byte count: 64 / 16 = 4 bytes.
    // Block 128 is the exception and has 8.
    return CAsmOperand{AsmRegister, code, 0, 1, 0, block == 128 ? 8 : block / 16};
}

CAsmOperand AsmImm(int32_t value)
{
    return CAsmOperand{AsmImmediate, 0, 0, 1, value, 4};
}
CAsmOperand AsmImm32(int32_t value)
{
    return CAsmOperand{AsmImmediate32, 0, 0, 1, value, 4};
}

CAsmOperand AsmMem(int32_t base, int32_t disp, int32_t size)
{
    return CAsmOperand{AsmMemory, base, 0, 1, disp, size};
}

// Keeps the displacement at 32 bits even when it would fit in a byte, giving an instruction length
// that doesn't depend on the value.
CAsmOperand AsmMemDisp32(int32_t base, int32_t disp, int32_t size)
{
    return CAsmOperand{AsmMemoryDisp32, base, 0, 1, disp, size};
}

CAsmOperand AsmMemIndexed(int32_t base, int32_t index, int32_t scale, int32_t disp, int32_t size)
{
    return CAsmOperand{AsmMemory, base, index, scale, disp, size};
}

// Base 0 makes BuildBaseDisp write the address as a full 32-bit displacement.
CAsmOperand AsmAbs(int32_t address, int32_t size)
{
    return CAsmOperand{AsmMemory, 0, 0, 1, address, size};
}

// ---- assembling ----

int CAssembler::Assemble(int32_t id)
{
    return Assemble(id, 0, nullptr);
}

int CAssembler::Assemble(int32_t id, const CAsmOperand& a)
{
    return Assemble(id, 1, &a);
}

int CAssembler::Assemble(int32_t id, const CAsmOperand& a, const CAsmOperand& b)
{
    const CAsmOperand ops[2] = {a, b};
    return Assemble(id, 2, ops);
}

int CAssembler::Assemble(int32_t id, const CAsmOperand& a, const CAsmOperand& b, const CAsmOperand& c)
{
    const CAsmOperand ops[3] = {a, b, c};
    return Assemble(id, 3, ops);
}

// The other overloads end here. Id 0x0D05 belongs to family 0x0D = 13, and the operand count then
// picks the column of the table. A negative id gives a negative family and is refused.
int CAssembler::Assemble(int32_t id, int operandCount, const CAsmOperand* operands)
{
    const int32_t family = id >> 8;
    if (family < 0 || family >= AsmFamilyCount || operandCount < 0 || operandCount > AsmMaxOperands ||
        (operandCount > 0 && operands == nullptr)) {
        return 0;
    }
    // Remembered so that the buffer can be cut back to this length and the bytes added checked
    // against the handler's count.
    const size_t mark = m_code.size();
    int appended = 0;
    switch (operandCount) {
    case 0:
        appended = AsmHandlers.none[family](*this, id);
        break;
    case 1:
        appended = AsmHandlers.one[family](*this, id, operands[0]);
        break;
    case 2:
        appended = AsmHandlers.two[family](*this, id, operands[0], operands[1]);
        break;
    default:
        appended = AsmHandlers.three[family](*this, id, operands[0], operands[1], operands[2]);
        break;
    }
    // The handlers refuse before writing; this only guards the promise that a refusal leaves no partial bytes.
    if (appended <= 0 || m_code.size() - mark != static_cast<size_t>(appended)) {
        m_code.resize(mark);
        return 0;
    }
    return appended;
}

// The swap hands the bytes over without copying and leaves the assembler empty, ready for new
// code.
std::vector<uint8_t> CAssembler::TakeCode()
{
    std::vector<uint8_t> code;
    code.swap(m_code);
    return code;
}

// ---- emitting ----

int CAssembler::EmitByte(int32_t value)
{
    m_code.push_back(static_cast<uint8_t>(value & 0xFF));
    return 1;
}

// Converted to unsigned before shifting, so negative values give their two's complement bytes: -2
// becomes FE FF.
int CAssembler::EmitWord(int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    m_code.push_back(static_cast<uint8_t>(v & 0xFF));
    m_code.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    return 2;
}

int CAssembler::EmitDword(int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        m_code.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
    }
    return 4;
}

int CAssembler::EmitBytes(const uint8_t* bytes, int count)
{
    if (count <= 0) {
        return 0;
    }
    m_code.insert(m_code.end(), bytes, bytes + count);
    return count;
}

// Returns 1 or 0, so callers can add it to their count whether or not a prefix was needed. In
// 32-bit code 0x66 switches the instruction to 16-bit operands.
int CAssembler::EmitOperandSizePrefix(int flag)
{
    return flag != 0 ? EmitByte(0x66) : 0;
}

int CAssembler::EmitImmediateOfClass(int widthClass, int32_t value)
{
    switch (widthClass) {
    case AsmWidth8:
        return EmitByte(value);
    case AsmWidth16:
        return EmitWord(value);
    case AsmWidth32:
        return EmitDword(value);
    // An unknown width class writes nothing and adds 0 to the caller's count.
    default:
        return 0;
    }
}

// The immediate is as wide as the operand. Opcode B8 with AsmWidth16 and 0x1234 gives 66 B8 34 12
// and returns 4.
int CAssembler::EmitOpImm(int widthClass, int opcode, const CAsmOperand& imm)
{
    int n = EmitOperandSizePrefix(widthClass == AsmWidth16);
    n += EmitByte(opcode);
    return n + EmitImmediateOfClass(widthClass, imm.value);
}

// The immediate is one byte whatever the operand width, and only the low byte of the value is
// written, so callers check the range first.
int CAssembler::EmitOpModRMImm8(int widthClass, int opcode, int regField, const CAsmOperand& rm, const CAsmOperand& imm)
{
    const int n = EmitOpModRM(widthClass, opcode, regField, rm);
    return n == 0 ? 0 : n + EmitByte(imm.value);
}

int CAssembler::EmitOpModRMImm(int widthClass, int opcode, int regField, const CAsmOperand& rm, const CAsmOperand& imm)
{
    const int n = EmitOpModRM(widthClass, opcode, regField, rm);
    return n == 0 ? 0 : n + EmitImmediateOfClass(widthClass, imm.value);
}

int CAssembler::EmitOpModRM(int widthClass, int opcode, int regField, const CAsmOperand& rm)
{
    uint8_t bytes[6];
    int count = 0;
    // Built before the prefix and opcode go out, so a refused operand leaves the buffer untouched.
    if (!rm.BuildModRM(regField, bytes, count)) {
        return 0;
    }
    int n = EmitOperandSizePrefix(widthClass == AsmWidth16);
    n += EmitByte(opcode);
    return n + EmitBytes(bytes, count);
}

int CAssembler::Emit0FOpModRM(int widthClass, int opcode, int regField, const CAsmOperand& rm)
{
    uint8_t bytes[6];
    int count = 0;
    if (!rm.BuildModRM(regField, bytes, count)) {
        return 0;
    }
    int n = Emit0FOp(widthClass, opcode);
    return n + EmitBytes(bytes, count);
}

// The prefix must precede 0F, which opens the two-byte opcodes.
int CAssembler::Emit0FOp(int widthClass, int opcode)
{
    int n = EmitOperandSizePrefix(widthClass == AsmWidth16);
    n += EmitByte(0x0F);
    return n + EmitByte(opcode);
}

// ---- helpers shared by the families ----

int AsmEmit0FOpModRMImm8(CAssembler& a, int widthClass, int opcode, int regField, const CAsmOperand& rm,
                         const CAsmOperand& imm)
{
    const int n = a.Emit0FOpModRM(widthClass, opcode, regField, rm);
    return n == 0 ? 0 : n + a.EmitByte(imm.value);
}

// The register number sits in the opcode itself, with no ModRM byte: 0x50 with register 1 gives
// 51. Nothing is checked here, so the caller must already know the operand is a register.
int AsmEmitOpPlusReg(CAssembler& a, int widthClass, int opcode, const CAsmOperand& reg)
{
    const int n = a.EmitOperandSizePrefix(widthClass == AsmWidth16);
    return n + a.EmitByte(opcode + RegNum(reg));
}
