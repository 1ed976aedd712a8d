// A 32-bit x86 machine-code assembler driven by numeric instruction ids and operand records.
// It has no text syntax, labels or relocations: the caller supplies every displacement and address and takes the
// finished code from the buffer. An instruction is either appended whole or refused with nothing appended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CAssembler;

enum AsmOperandKind : int32_t {
    AsmNone = 0,
    AsmRegister = 1,
    AsmImmediate = 2,    // written in the narrowest width the instruction offers
    AsmImmediate32 = 3,  // always written in 32 bits
    AsmMemory = 4,       // displacement in its shortest form
    AsmMemoryDisp32 = 5, // displacement always 32 bits, also when it is 0
};

// clang-format off
// Register codes: the block gives the width, the low three bits the x86 register number.
enum AsmRegisterCode : int32_t {
    AsmRegNone = 0,
    AsmAL = 16, AsmCL, AsmDL, AsmBL, AsmAH, AsmCH, AsmDH, AsmBH,
    AsmAX = 32, AsmCX, AsmDX, AsmBX, AsmSP, AsmBP, AsmSI, AsmDI,
    AsmEAX = 64, AsmECX, AsmEDX, AsmEBX, AsmESP, AsmEBP, AsmESI, AsmEDI,
    AsmMM0 = 128, AsmMM1, AsmMM2, AsmMM3, AsmMM4, AsmMM5, AsmMM6, AsmMM7,
};

// Instruction ids: family << 8 | member. Only the ids that callers name often get a constant; every other id is
// the family base plus its member number (the condition code for the conditional families).
enum AsmInstructionId : int32_t {
    AsmIdAdd = 0x300, AsmIdOr, AsmIdAdc, AsmIdSbb, AsmIdAnd, AsmIdSub, AsmIdXor, AsmIdCmp,
    AsmIdLea = 0x604,
    AsmIdInc = 0x900, AsmIdDec,
    AsmIdNot = 0xA00, AsmIdNeg, AsmIdMul, AsmIdDiv, AsmIdIdiv,
    AsmIdImul = 0xD00,
    AsmIdInt = 0x1000,
    AsmIdJcc = 0x1100,  // + condition code 0-15
    AsmIdCall = 0x1300,
    AsmIdJmp = 0x1400,
    AsmIdMov = 0x1600,
    AsmIdMovzx = 0x1700, AsmIdMovsx,
    AsmIdPop = 0x1800,
    AsmIdPush = 0x1900,
    AsmIdRol = 0x1A00, AsmIdRor, AsmIdRcl, AsmIdRcr, AsmIdShl, AsmIdShr, AsmIdSar,
    AsmIdRet = 0x1B00, AsmIdRetf,
    AsmIdSetcc = 0x1C00,  // + condition code 0-15
    AsmIdTest = 0x1E00,
    AsmIdXchg = 0x1F00,
    AsmIdCmovcc = 0x2100,  // + condition code 0-15
};

// Condition codes in x86 order, for the conditional jump, set and move families.
enum AsmCondition : int32_t {
    AsmCondO, AsmCondNO, AsmCondB, AsmCondAE, AsmCondE, AsmCondNE, AsmCondBE, AsmCondA,
    AsmCondS, AsmCondNS, AsmCondP, AsmCondNP, AsmCondL, AsmCondGE, AsmCondLE, AsmCondG,
};

// clang-format on

inline constexpr int AsmFamilyCount = 39; // families 1-38; family 0 holds no instruction
inline constexpr int AsmMaxOperands = 3;

struct CAsmOperand
{
    int32_t kind = AsmNone;
    int32_t reg = 0;   // register code, or the base register of a memory operand (0 for none)
    int32_t index = 0; // memory: index register code, 0 for none
    int32_t scale = 1; // memory: 1, 2, 4 or 8
    int32_t value = 0; // immediate value, or memory displacement
    int32_t size = 0;  // width in bytes: 1, 2, 4; 8 for MMX registers

    // Appends ModRM, SIB and displacement that make this operand the r/m operand with the given reg field.
    // Returns the byte count, 0 when refused (then nothing is appended).
    int EncodeModRM(CAssembler& assembler, int regField) const;
    int EncodeBaseDisp(CAssembler& assembler, int regField) const;
    int EncodeIndexed(CAssembler& assembler, int regField) const;

    bool IsByteOperand() const;
    bool IsWordOperand() const;
    bool IsDwordOperand() const;
    bool IsImm8() const;
    bool IsImm16() const;

    // The r/m bytes this operand encodes to, without appending them; false when EncodeModRM would refuse.
    bool BuildModRM(int regField, uint8_t (&bytes)[6], int& count) const;
};

// Operand builders.
CAsmOperand AsmReg(int32_t code);
CAsmOperand AsmImm(int32_t value);
CAsmOperand AsmImm32(int32_t value);
CAsmOperand AsmMem(int32_t base, int32_t disp, int32_t size);       // [base + disp]; base 0 = none
CAsmOperand AsmMemDisp32(int32_t base, int32_t disp, int32_t size); // [base + disp32]
CAsmOperand AsmMemIndexed(int32_t base, int32_t index, int32_t scale, int32_t disp, int32_t size);
CAsmOperand AsmAbs(int32_t address, int32_t size); // [address]

class CAssembler
{
public:
    // Assembles one instruction; returns the bytes appended, 0 when refused (nothing appended).
    int Assemble(int32_t id);
    int Assemble(int32_t id, const CAsmOperand& a);
    int Assemble(int32_t id, const CAsmOperand& a, const CAsmOperand& b);
    int Assemble(int32_t id, const CAsmOperand& a, const CAsmOperand& b, const CAsmOperand& c);
    int Assemble(int32_t id, int operandCount, const CAsmOperand* operands);

    const std::vector<uint8_t>& GetCode() const { return m_code; }
    size_t GetSize() const { return m_code.size(); }
    // Hands the finished code over; the assembler starts again with an empty buffer.
    std::vector<uint8_t> TakeCode();

    // Emitting operations; each returns the number of bytes appended. Width class: 0 = 8-bit (1-byte immediate),
    // 1 = 16-bit (66 prefix, 2-byte immediate), 2 = 32-bit (4-byte immediate), other = neither prefix nor immediate.
    // The operations that encode an r/m operand append nothing and return 0 when it is refused.
    int EmitByte(int32_t value);
    int EmitWord(int32_t value);
    int EmitDword(int32_t value);
    int EmitOperandSizePrefix(int flag);
    int EmitOpImm(int widthClass, int opcode, const CAsmOperand& imm);
    int EmitOpModRMImm8(int widthClass, int opcode, int regField, const CAsmOperand& rm, const CAsmOperand& imm);
    int EmitOpModRMImm(int widthClass, int opcode, int regField, const CAsmOperand& rm, const CAsmOperand& imm);
    int EmitOpModRM(int widthClass, int opcode, int regField, const CAsmOperand& rm);
    int Emit0FOpModRM(int widthClass, int opcode, int regField, const CAsmOperand& rm);
    int Emit0FOp(int widthClass, int opcode);

    // Appends raw bytes (used by the r/m encoder).
    int EmitBytes(const uint8_t* bytes, int count);

private:
    int EmitImmediateOfClass(int widthClass, int32_t value);

    std::vector<uint8_t> m_code;
};
