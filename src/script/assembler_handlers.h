// Family handlers of the assembler and the operand-class tests they share. Internal to the assembler sources.
#pragma once

#include "script/assembler.h"

// Width classes of the emitting operations.
inline constexpr int AsmWidth8 = 0;
inline constexpr int AsmWidth16 = 1;
inline constexpr int AsmWidth32 = 2;
// This is a valid class and not a failure value: the classifying helpers report an operand that
// fits nothing as -1, and IsRegOfWidth answers false for both.
inline constexpr int AsmWidthNone = 3;

using AsmHandler0 = int (*)(CAssembler&, int32_t id);
using AsmHandler1 = int (*)(CAssembler&, int32_t id, const CAsmOperand&);
using AsmHandler2 = int (*)(CAssembler&, int32_t id, const CAsmOperand&, const CAsmOperand&);
using AsmHandler3 = int (*)(CAssembler&, int32_t id, const CAsmOperand&, const CAsmOperand&, const CAsmOperand&);

// One table per operand count, indexed by family.
struct AsmHandlerTable
{
    // All four arrays are indexed by family, the part of the id above its low byte, so 0xD00
    // selects index 13. The operand count picks the array, which is how one family can have a
    // separate handler per count, as the three imul handlers do.
    AsmHandler0 none[AsmFamilyCount];
    AsmHandler1 one[AsmFamilyCount];
    AsmHandler2 two[AsmFamilyCount];
    AsmHandler3 three[AsmFamilyCount];
};

namespace asmclass {

// The result lies in 0-255 even for a negative id, so handlers test only an upper bound before
// they index a table or add to an opcode. The family part is dropped: a handler that uses only
// this value relies on having been chosen for the right family.
inline int Member(int32_t id)
{
    return id & 0xFF;
}
// Clears the low four bits, so AsmBH (23) gives 16 and AsmEDI (71) gives 64. Codes 24-31 also give
// 16 although they name no register, hence the extra bit test in IsRegisterCode.
inline int Block(int32_t code)
{
    return code & ~0xF;
}

// A register code names a register only in its block's first eight codes.
inline bool IsRegisterCode(int32_t code)
{
    const int block = Block(code);
    return (block == 16 || block == 32 || block == 64 || block == 128) && (code & 8) == 0;
}
// The width comes from the block; a size outside 1, 2, 4 and 8 marks a malformed operand, refused by every form
// (not only by those that build a ModRM byte from it).
inline bool IsReg(const CAsmOperand& op, int block)
{
    return op.kind == AsmRegister && IsRegisterCode(op.reg) && Block(op.reg) == block &&
           (op.size == 1 || op.size == 2 || op.size == 4 || op.size == 8);
}
inline bool IsR8(const CAsmOperand& op)
{
    return IsReg(op, 16);
}
inline bool IsR16(const CAsmOperand& op)
{
    return IsReg(op, 32);
}
inline bool IsR32(const CAsmOperand& op)
{
    return IsReg(op, 64);
}
inline bool IsMm(const CAsmOperand& op)
{
    return IsReg(op, 128);
}
// The block is taken from the wanted code, so the kind, width and size checks of IsReg apply as
// well. An operand that merely carries the same number in reg, such as a memory operand with base
// EAX, does not match AsmEAX.
inline bool IsRegCode(const CAsmOperand& op, int32_t code)
{
    return IsReg(op, Block(code)) && op.reg == code;
}
// Works for every block because each one starts at a multiple of 16: AsmAH (20) and AsmESP (68)
// both give 4. The width is lost here, so the caller must have checked the register class first.
inline int RegNum(const CAsmOperand& op)
{
    return op.reg & 7;
}

// The two kinds differ only in how the displacement is written, so they count as the same class
// when a form is chosen.
inline bool IsMemory(const CAsmOperand& op)
{
    return op.kind == AsmMemory || op.kind == AsmMemoryDisp32;
}
// The size must match exactly. A memory operand built with size 0 therefore fits none of the sized
// forms, and the caller has to state a width even where a register operand would imply it.
inline bool IsMem(const CAsmOperand& op, int size)
{
    return IsMemory(op) && op.size == size;
}
// Matches a bare [address]. A base or an index makes it fail, even when the displacement is the
// same.
inline bool IsAbs(const CAsmOperand& op, int size)
{
    return IsMem(op, size) && op.reg == 0 && op.index == 0;
}

inline bool IsImm8(const CAsmOperand& op)
{
    return op.IsImm8();
}
inline bool IsImm16(const CAsmOperand& op)
{
    return op.IsImm16();
}
// Accepts every immediate whatever its value, so handlers ask the narrower tests first. Asked
// earlier, it would hide the shorter encodings.
inline bool IsImm32(const CAsmOperand& op)
{
    return op.kind == AsmImmediate || op.kind == AsmImmediate32;
}

inline bool IsRm8(const CAsmOperand& op)
{
    return op.IsByteOperand();
}
inline bool IsRm16(const CAsmOperand& op)
{
    return op.IsWordOperand();
}
inline bool IsRm32(const CAsmOperand& op)
{
    return op.IsDwordOperand();
}
// Width class for the r/m8, r/m16, r/m32 triple, or -1 when the operand is none of them.
inline int RmWidth(const CAsmOperand& op)
{
    if (IsRm8(op)) {
        return AsmWidth8;
    }
    if (IsRm16(op)) {
        return AsmWidth16;
    }
    if (IsRm32(op)) {
        return AsmWidth32;
    }
    return -1;
}
// Usually called with the width of the other operand, which refuses mixed widths such as a 32-bit
// destination with a 16-bit source.
inline bool IsRegOfWidth(const CAsmOperand& op, int widthClass)
{
    switch (widthClass) {
    case AsmWidth8:
        return IsR8(op);
    case AsmWidth16:
        return IsR16(op);
    case AsmWidth32:
        return IsR32(op);
    default:
        return false;
    }
}
// Memory must be exactly 4 bytes here; an 8-byte memory operand does not pass.
inline bool IsMmOrM4(const CAsmOperand& op)
{
    return IsMm(op) || IsMem(op, 4);
}
inline bool IsR32OrM4(const CAsmOperand& op)
{
    return IsR32(op) || IsMem(op, 4);
}

} // namespace asmclass

// Integer families (assembler_integer.cpp).
int AsmSimple(CAssembler& a, int32_t id);
int AsmSimple2(CAssembler& a, int32_t id);
int AsmAlu(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src);
int AsmArpl(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src);
int AsmSystem(CAssembler& a, int32_t id, const CAsmOperand& op);
int AsmRegFromRM(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src);
int AsmBitTest(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src);
int AsmCmpXchg(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src);
// A 16-bit or 32-bit register takes the one-byte opcode form; byte registers and memory go through
// a ModRM byte.
int AsmIncDec(CAssembler& a, int32_t id, const CAsmOperand& op);
int AsmUnary(CAssembler& a, int32_t id, const CAsmOperand& op);
int AsmEnter(CAssembler& a, int32_t id, const CAsmOperand& frame, const CAsmOperand& level);
int AsmBswap(CAssembler& a, int32_t id, const CAsmOperand& op);
int AsmImul1(CAssembler& a, int32_t id, const CAsmOperand& op);
int AsmImul2(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src);
int AsmImul3(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src, const CAsmOperand& imm);
int AsmIn(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& port);
// The port comes first and the accumulator second, the reverse of AsmIn.
int AsmOut(CAssembler& a, int32_t id, const CAsmOperand& port, const CAsmOperand& src);
int AsmInt(CAssembler& a, int32_t id, const CAsmOperand& op);
int AsmJcc(CAssembler& a, int32_t id, const CAsmOperand& op);
int AsmJecxz(CAssembler& a, int32_t id, const CAsmOperand& op);
// An immediate is a displacement relative to the end of the call, not a target address; a register
// or memory operand holds the target itself.
int AsmCall(CAssembler& a, int32_t id, const CAsmOperand& op);
int AsmJmp(CAssembler& a, int32_t id, const CAsmOperand& op);
int AsmLoop(CAssembler& a, int32_t id, const CAsmOperand& op);

// Move, stack, shift, conditional and MMX families (assembler_moves.cpp).
int AsmMov(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src);
int AsmMovExtend(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src);
int AsmPop(CAssembler& a, int32_t id, const CAsmOperand& op);
int AsmPush(CAssembler& a, int32_t id, const CAsmOperand& op);
int AsmShift(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& count);
int AsmRet0(CAssembler& a, int32_t id);
int AsmRet1(CAssembler& a, int32_t id, const CAsmOperand& op);
int AsmSetcc(CAssembler& a, int32_t id, const CAsmOperand& op);
int AsmShiftDouble(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src, const CAsmOperand& count);
int AsmTest(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src);
int AsmXchg(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src);
int AsmMove0F(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src);
int AsmCmovcc(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src);
int AsmMmxUnpackLow(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src);
int AsmMmxOp(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src);
int AsmMovq(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src);
int AsmMovd(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src);
int AsmMmxShift(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src);

// Helpers shared by the families: an 0F opcode with r/m and a 1-byte immediate; an opcode with the register number
// added, with the 66 prefix for 16-bit registers.
int AsmEmit0FOpModRMImm8(CAssembler& a, int widthClass, int opcode, int regField, const CAsmOperand& rm,
                         const CAsmOperand& imm);
// The register is part of the opcode byte, so no ModRM byte follows: opcode 0x48 with ECX (number
// 1) gives 49.
int AsmEmitOpPlusReg(CAssembler& a, int widthClass, int opcode, const CAsmOperand& reg);
