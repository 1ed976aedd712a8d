// Move, stack, shift, return, conditional and MMX families.
#include "script/assembler_handlers.h"

using namespace asmclass;

namespace {

// Each width class pairs with one immediate test. A class outside the three, such as a width of
// -1, matches nothing.
bool IsImmOfWidth(const CAsmOperand& op, int widthClass)
{
    switch (widthClass) {
    case AsmWidth8:
        return IsImm8(op);
    case AsmWidth16:
        return IsImm16(op);
    case AsmWidth32:
        return IsImm32(op);
    default:
        return false;
    }
}

// An r/m and a register of one width, in either order: (r/m, reg) with opcode, (reg, r/m) with opcodeReverse.
// The 8-bit form uses opcode8 / opcode8Reverse. Returns 0 when the operands are no such pair.
struct PairOpcodes
{
    int opcode8;
    int opcode;
    int opcode8Reverse;
    int opcodeReverse;
};

// Tries dst as the r/m operand first and swaps the roles only when src is no register of that
// width. Two registers therefore take the forward opcode: with the table of AsmMov, mov eax, ecx
// gives 89 C8, with ecx in the reg field. Mixed widths match neither order and return 0 before a
// byte is emitted.
int EmitRegisterPair(CAssembler& a, const PairOpcodes& ops, bool escape0F, const CAsmOperand& dst,
                     const CAsmOperand& src)
{
    int width = RmWidth(dst);
    const CAsmOperand* rm = &dst;
    const CAsmOperand* reg = &src;
    int opcode = 0;
    if (width >= 0 && IsRegOfWidth(src, width)) {
        opcode = width == AsmWidth8 ? ops.opcode8 : ops.opcode;
    } else {
        width = RmWidth(src);
        if (width < 0 || !IsRegOfWidth(dst, width)) {
            return 0;
        }
        rm = &src;
        reg = &dst;
        opcode = width == AsmWidth8 ? ops.opcode8Reverse : ops.opcodeReverse;
    }
    return escape0F ? a.Emit0FOpModRM(width, opcode, RegNum(*reg), *rm)
                    : a.EmitOpModRM(width, opcode, RegNum(*reg), *rm);
}

// Width class of an absolute memory operand of size 1, 2 or 4, or -1.
int AbsWidth(const CAsmOperand& op)
{
    if (IsAbs(op, 1)) {
        return AsmWidth8;
    }
    if (IsAbs(op, 2)) {
        return AsmWidth16;
    }
    if (IsAbs(op, 4)) {
        return AsmWidth32;
    }
    return -1;
}

// Whatever is neither 8 nor 16 bits maps to EAX, the -1 of AbsWidth included, so callers must test
// for a negative width first.
int AccumulatorCode(int widthClass)
{
    return widthClass == AsmWidth8 ? AsmAL : widthClass == AsmWidth16 ? AsmAX : AsmEAX;
}

// Opcode followed by a 4-byte address (the accumulator moves).
int EmitOpAddress(CAssembler& a, int widthClass, int opcode, const CAsmOperand& mem)
{
    // The result counts the bytes written, prefix included: a 16-bit move is 66, the opcode and
    // four address bytes, 6 in all.
    int n = a.EmitOperandSizePrefix(widthClass == AsmWidth16);
    n += a.EmitByte(opcode);
    return n + a.EmitDword(mem.value);
}

// Width class of r16 / r32, or -1.
int AssemblerMovesRegWidth16or32(const CAsmOperand& op)
{
    return IsR16(op) ? AsmWidth16 : IsR32(op) ? AsmWidth32 : -1;
}

// Width class of an absolute m16 / m32, or -1.
int AbsWidth16or32(const CAsmOperand& op)
{
    return IsAbs(op, 2) ? AsmWidth16 : IsAbs(op, 4) ? AsmWidth32 : -1;
}

// The x86 digit of each shift member: SAL (/6) is left out, so SAR follows SHR.
constexpr uint8_t ShiftDigits[] = {0, 1, 2, 3, 4, 5, 7};

// MMX ops 0x2300-0x2320: the opcode after 0F.
constexpr uint8_t MmxOps[] = {
    0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x74, 0x75, 0x76, 0xD5, 0xD8, 0xD9, 0xDB, 0xDC,
    0xDD, 0xDF, 0xE5, 0xE8, 0xE9, 0xEB, 0xEC, 0xED, 0xEF, 0xF5, 0xF8, 0xF9, 0xFA, 0xFC, 0xFD, 0xFE,
};

// The immediate forms share one opcode per element size, so the digit in the ModRM reg field tells
// the operation apart: 2 shifts right logically, 4 right arithmetically, 6 left.
struct MmxShiftOp
{
    uint8_t opcode;    // register or memory count
    uint8_t opcodeImm; // immediate count
    uint8_t digit;
};

constexpr MmxShiftOp MmxShiftOps[] = {
    {0xD1, 0x71, 2}, {0xD2, 0x72, 2}, {0xD3, 0x73, 2}, {0xE1, 0x71, 4},
    {0xE2, 0x72, 4}, {0xF1, 0x71, 6}, {0xF2, 0x72, 6}, {0xF3, 0x73, 6},
};

// (mm, mm or m4) -> 0F opcode /r.
int EmitMmxRegRm(CAssembler& a, int opcode, const CAsmOperand& dst, const CAsmOperand& src)
{
    if (!IsMm(dst) || !IsMmOrM4(src)) {
        return 0;
    }
    return a.Emit0FOpModRM(AsmWidthNone, opcode, RegNum(dst), src);
}

} // namespace

int AsmMov(CAssembler& a, int32_t, const CAsmOperand& dst, const CAsmOperand& src)
{
    // Accumulator and absolute address: the short A0-A3 forms.
    const int dstAbs = AbsWidth(dst);
    const int srcAbs = AbsWidth(src);
    // The width test must precede AccumulatorCode, which would turn -1 into EAX. These forms come
    // first because the operands would also fit the longer ModRM forms at the end.
    if (srcAbs >= 0 && IsRegCode(dst, AccumulatorCode(srcAbs))) {
        return EmitOpAddress(a, srcAbs, srcAbs == AsmWidth8 ? 0xA0 : 0xA1, src);
    }
    if (dstAbs >= 0 && IsRegCode(src, AccumulatorCode(dstAbs))) {
        return EmitOpAddress(a, dstAbs, dstAbs == AsmWidth8 ? 0xA2 : 0xA3, dst);
    }
    // Register and immediate: B0+r / B8+r.
    for (int width = AsmWidth8; width <= AsmWidth32; ++width) {
        // Runs before the C6/C7 form, which accepts registers too: a 32-bit immediate into ecx
        // becomes B9 and four bytes, 5 in all instead of 6.
        if (IsRegOfWidth(dst, width) && IsImmOfWidth(src, width)) {
            const int n = AsmEmitOpPlusReg(a, width, width == AsmWidth8 ? 0xB0 : 0xB8, dst);
            return n + (width == AsmWidth8    ? a.EmitByte(src.value)
                        : width == AsmWidth16 ? a.EmitWord(src.value)
                                              : a.EmitDword(src.value));
        }
    }
    const int width = RmWidth(dst);
    if (width >= 0 && IsImmOfWidth(src, width)) {
        return a.EmitOpModRMImm(width, width == AsmWidth8 ? 0xC6 : 0xC7, 0, dst, src);
    }
    return EmitRegisterPair(a, PairOpcodes{0x88, 0x89, 0x8A, 0x8B}, false, dst, src);
}

// The destination sets the operand size and the opcode carries the source width. A source must be
// narrower than the destination, so a 16-bit one needs a 32-bit register; other pairs return 0.
int AsmMovExtend(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src)
{
    const int member = Member(id);
    if (member > 1) {
        return 0;
    }
    // 1700 zero-extends, 1701 sign-extends.
    const int opcodeFrom8 = member == 0 ? 0xB6 : 0xBE;
    const int width = AssemblerMovesRegWidth16or32(dst);
    if (width < 0) {
        return 0;
    }
    if (IsRm8(src)) {
        return a.Emit0FOpModRM(width, opcodeFrom8, RegNum(dst), src);
    }
    if (width == AsmWidth32 && IsRm16(src)) {
        // One above the byte form is the 16-bit source form: B6 becomes B7 and BE becomes BF, so
        // movsx eax, cx uses 0F BF.
        return a.Emit0FOpModRM(AsmWidth32, opcodeFrom8 + 1, RegNum(dst), src);
    }
    return 0;
}

int AsmPop(CAssembler& a, int32_t, const CAsmOperand& op)
{
    const int absWidth = AbsWidth16or32(op);
    if (absWidth >= 0) {
        return a.EmitOpModRM(absWidth, 0x8F, 0, op);
    }
    const int regWidth = AssemblerMovesRegWidth16or32(op);
    if (regWidth >= 0) {
        return AsmEmitOpPlusReg(a, regWidth, 0x58, op);
    }
    return 0;
}

int AsmPush(CAssembler& a, int32_t, const CAsmOperand& op)
{
    const int absWidth = AbsWidth16or32(op);
    if (absWidth >= 0) {
        return a.EmitOpModRM(absWidth, 0xFF, 6, op);
    }
    const int regWidth = AssemblerMovesRegWidth16or32(op);
    if (regWidth >= 0) {
        return AsmEmitOpPlusReg(a, regWidth, 0x50, op);
    }
    // Immediates are tried from the narrowest class up, so a value that IsImm8 accepts takes the
    // short 6A form.
    if (IsImm8(op)) {
        return a.EmitOpImm(AsmWidth8, 0x6A, op);
    }
    if (IsImm16(op)) {
        return a.EmitOpImm(AsmWidth16, 0x68, op);
    }
    if (IsImm32(op)) {
        return a.EmitOpImm(AsmWidth32, 0x68, op);
    }
    return 0;
}

// The count picks the opcode and the ModRM digit picks the operation. In each opcode pair the
// 8-bit form has the even value, hence wide. Member 6 on a 32-bit operand with CL gives D3 /7,
// sar.
int AsmShift(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& count)
{
    const int member = Member(id);
    const int width = RmWidth(dst);
    if (member >= static_cast<int>(sizeof(ShiftDigits)) || width < 0) {
        return 0;
    }
    const int digit = ShiftDigits[member];
    const int wide = width == AsmWidth8 ? 0 : 1;
    // Must stay ahead of the imm8 case: the D0/D1 form implies a count of 1 and saves the
    // immediate byte.
    if (count.kind == AsmImmediate && count.value == 1) {
        return a.EmitOpModRM(width, 0xD0 + wide, digit, dst);
    }
    if (IsRegCode(count, AsmCL)) {
        return a.EmitOpModRM(width, 0xD2 + wide, digit, dst);
    }
    if (IsImm8(count)) {
        return a.EmitOpModRMImm8(width, 0xC0 + wide, digit, dst, count);
    }
    return 0;
}

int AsmRet0(CAssembler& a, int32_t id)
{
    const int member = Member(id);
    if (member > 1) {
        return 0;
    }
    return a.EmitByte(member == 0 ? 0xC3 : 0xCB);
}

int AsmRet1(CAssembler& a, int32_t id, const CAsmOperand& op)
{
    const int member = Member(id);
    if (member > 1 || !IsImm16(op)) {
        return 0;
    }
    // Releasing zero bytes equals a plain return, so this writes the one-byte form that AsmRet0
    // emits.
    if (op.value == 0) {
        return a.EmitByte(member == 0 ? 0xC3 : 0xCB);
    }
    // The literal 1 below counts this opcode byte: ret 8 is C2 08 00 and returns 3.
    a.EmitByte(member == 0 ? 0xC2 : 0xCA);
    return 1 + a.EmitWord(op.value);
}

// The member number is the x86 condition code: member 4 gives 0F 94, sete. The reg field carries
// no operand here, so 0 is passed.
int AsmSetcc(CAssembler& a, int32_t id, const CAsmOperand& op)
{
    const int cc = Member(id);
    if (cc > 15 || !IsRm8(op)) {
        return 0;
    }
    return a.Emit0FOpModRM(AsmWidth8, 0x90 + cc, 0, op);
}

// Member 0 shifts left (A4, A5) and member 1 right, 8 higher (AC, AD). The register that supplies
// the incoming bits goes into the reg field and must have the width of dst.
int AsmShiftDouble(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src, const CAsmOperand& count)
{
    const int k = Member(id);
    const int width = RmWidth(dst);
    if (k > 1 || (width != AsmWidth16 && width != AsmWidth32) || !IsRegOfWidth(src, width)) {
        return 0;
    }
    if (IsImm8(count)) {
        return AsmEmit0FOpModRMImm8(a, width, 0xA4 + 8 * k, RegNum(src), dst, count);
    }
    if (IsRegCode(count, AsmCL)) {
        return a.Emit0FOpModRM(width, 0xA5 + 8 * k, RegNum(src), dst);
    }
    return 0;
}

int AsmTest(CAssembler& a, int32_t, const CAsmOperand& dst, const CAsmOperand& src)
{
    if (IsRegCode(dst, AsmAL) && IsImm8(src)) {
        return a.EmitOpImm(AsmWidth8, 0xA8, src);
    }
    if (IsRegCode(dst, AsmAX) && IsImm16(src)) {
        return a.EmitOpImm(AsmWidth16, 0xA9, src);
    }
    if (IsRegCode(dst, AsmEAX) && IsImm32(src)) {
        return a.EmitOpImm(AsmWidth32, 0xA9, src);
    }
    const int width = RmWidth(dst);
    if (width >= 0 && IsImmOfWidth(src, width)) {
        return a.EmitOpModRMImm(width, width == AsmWidth8 ? 0xF6 : 0xF7, 0, dst, src);
    }
    // Test gives the same flags with its operands swapped, so both directions share one opcode per
    // width.
    return EmitRegisterPair(a, PairOpcodes{0x84, 0x85, 0x84, 0x85}, false, dst, src);
}

// Both xchg ecx, eax and xchg eax, ecx become 91. The loop starts at 16 bits because 90+r has no
// byte version; 8-bit pairs fall through to 86.
int AsmXchg(CAssembler& a, int32_t, const CAsmOperand& dst, const CAsmOperand& src)
{
    // With the accumulator on either side, the one-byte 90+r form names the other register.
    for (int width = AsmWidth16; width <= AsmWidth32; ++width) {
        const int accumulator = AccumulatorCode(width);
        if (IsRegCode(dst, accumulator) && IsRegOfWidth(src, width)) {
            return AsmEmitOpPlusReg(a, width, 0x90, src);
        }
        if (IsRegOfWidth(dst, width) && IsRegCode(src, accumulator)) {
            return AsmEmitOpPlusReg(a, width, 0x90, dst);
        }
    }
    return EmitRegisterPair(a, PairOpcodes{0x86, 0x87, 0x86, 0x87}, false, dst, src);
}

int AsmMove0F(CAssembler& a, int32_t, const CAsmOperand& dst, const CAsmOperand& src)
{
    return EmitRegisterPair(a, PairOpcodes{0x10, 0x11, 0x12, 0x13}, true, dst, src);
}

// The source must have exactly the width of the destination register, and bytes are refused since
// the instruction has no 8-bit form. Member 5 gives 0F 45, cmovne.
int AsmCmovcc(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src)
{
    const int cc = Member(id);
    const int width = AssemblerMovesRegWidth16or32(dst);
    if (cc > 15 || width < 0 || RmWidth(src) != width) {
        return 0;
    }
    return a.Emit0FOpModRM(width, 0x40 + cc, RegNum(dst), src);
}

int AsmMmxUnpackLow(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src)
{
    const int k = Member(id);
    if (k > 2) {
        return 0;
    }
    return EmitMmxRegRm(a, 0x60 + k, dst, src);
}

int AsmMmxOp(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src)
{
    const int member = Member(id);
    // sizeof counts entries here only because the table holds single bytes. The position in the
    // table is the member number: member 9 picks 74, pcmpeqb.
    if (member >= static_cast<int>(sizeof(MmxOps))) {
        return 0;
    }
    return EmitMmxRegRm(a, MmxOps[member], dst, src);
}

int AsmMovq(CAssembler& a, int32_t, const CAsmOperand& dst, const CAsmOperand& src)
{
    // Two MMX registers match here and use the load opcode, so the store form below is left with
    // memory destinations.
    if (IsMm(dst) && IsMmOrM4(src)) {
        return a.Emit0FOpModRM(AsmWidthNone, 0x6F, RegNum(dst), src);
    }
    if (IsMem(dst, 4) && IsMm(src)) {
        return a.Emit0FOpModRM(AsmWidthNone, 0x7F, RegNum(src), dst);
    }
    return 0;
}

// The MMX register goes into the reg field in both directions, and the opcode tells which way the
// data moves: 6E into it, 7E out of it.
int AsmMovd(CAssembler& a, int32_t, const CAsmOperand& dst, const CAsmOperand& src)
{
    if (IsMm(dst) && IsR32OrM4(src)) {
        return a.Emit0FOpModRM(AsmWidthNone, 0x6E, RegNum(dst), src);
    }
    if (IsR32OrM4(dst) && IsMm(src)) {
        return a.Emit0FOpModRM(AsmWidthNone, 0x7E, RegNum(src), dst);
    }
    return 0;
}

int AsmMmxShift(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src)
{
    const int member = Member(id);
    if (member >= static_cast<int>(sizeof(MmxShiftOps) / sizeof(MmxShiftOps[0]))) {
        return 0;
    }
    const MmxShiftOp& op = MmxShiftOps[member];
    // An immediate count puts dst in the r/m field and the digit in the reg field: member 0 on mm1
    // by 4 is 0F 71 D1 04. Other counts use the two-operand form, with dst in the reg field.
    if (IsMm(dst) && IsImm8(src)) {
        return AsmEmit0FOpModRMImm8(a, AsmWidthNone, op.opcodeImm, op.digit, dst, src);
    }
    return EmitMmxRegRm(a, op.opcode, dst, src);
}
