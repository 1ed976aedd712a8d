// Integer families without a mov or stack flavour: one-byte instructions, arithmetic, bit tests, multiply and
// divide, port access, interrupts and branches.
#include "script/assembler_handlers.h"

using namespace asmclass;

namespace {

// The row's position is the member number of the id, so a row inserted in the middle would change
// the meaning of every id after it.
struct SimpleOp
{
    bool word; // 16-bit member: 66 first
    uint8_t opcode;
};

// Members 0x100-0x135 in id order.
constexpr SimpleOp SimpleOps[] = {
    {false, 0x27}, {false, 0x2F}, {false, 0x37}, {false, 0x3F}, {true, 0x60},  {false, 0x60}, {true, 0x61},
    {false, 0x61}, {false, 0x6E}, {true, 0x6F},  {false, 0x6F}, {false, 0x90}, {false, 0x98}, {true, 0x98},
    {false, 0x99}, {true, 0x99},  {false, 0x9B}, {true, 0x9C},  {false, 0x9C}, {true, 0x9D},  {false, 0x9D},
    {false, 0x9F}, {false, 0xA4}, {true, 0xA5},  {false, 0xA5}, {false, 0xA6}, {true, 0xA7},  {false, 0xA7},
    {false, 0xAA}, {true, 0xAB},  {false, 0xAB}, {false, 0xAC}, {true, 0xAD},  {false, 0xAD}, {false, 0xAE},
    {true, 0xAF},  {false, 0xAF}, {true, 0xC9},  {false, 0xC9}, {false, 0xCE}, {true, 0xCF},  {false, 0xCF},
    {false, 0xD7}, {false, 0xF0}, {false, 0xF2}, {false, 0xF3}, {false, 0xF4}, {false, 0xF5}, {false, 0xF8},
    {false, 0xF9}, {false, 0xFA}, {false, 0xFB}, {false, 0xFC}, {false, 0xFD},
};
constexpr int SimpleOpCount = sizeof(SimpleOps) / sizeof(SimpleOps[0]);
// 0x36 rows cover members 0 to 0x35. A dropped or doubled row stops the build instead of silently
// shifting the ids behind it.
static_assert(SimpleOpCount == 0x36);

// Ids 200-205: two bytes each.
constexpr uint8_t Simple2Ops[][2] = {
    {0xD5, 0x0A}, {0xD4, 0x0A}, {0x0F, 0x06}, {0x0F, 0x08}, {0x0F, 0x09}, {0x0F, 0x77},
};

// Ids 500-504: second opcode byte after 0F and the reg digit. Member 5 names no instruction.
constexpr uint8_t SystemOps[][2] = {{0x00, 1}, {0x00, 3}, {0x00, 4}, {0x00, 5}, {0x01, 6}};

// Ids 600-604 of the register-from-r/m family.
constexpr uint8_t RegFromRMOps[] = {0x02, 0x03, 0xBC, 0xBD, 0x8D};

// Indexed by member, in the order not, neg, mul, div, idiv. Digit 5 is left out because it is the
// one-operand imul, which AsmImul1 encodes through the same opcode group.
constexpr uint8_t UnaryDigits[] = {2, 3, 4, 6, 7};

// Width class for r16 / r32, or -1.
int RegWidth16or32(const CAsmOperand& op)
{
    if (IsR16(op)) {
        return AsmWidth16;
    }
    if (IsR32(op)) {
        return AsmWidth32;
    }
    return -1;
}

// The F6/F7 group with a reg digit: (r/m8) F6 /d, (r/m16) 66 F7 /d, (r/m32) F7 /d.
int EmitGroup3(CAssembler& a, int digit, const CAsmOperand& op)
{
    const int width = RmWidth(op);
    // Refusing here keeps -1 from reaching the emitter as a width class.
    if (width < 0) {
        return 0;
    }
    return a.EmitOpModRM(width, width == AsmWidth8 ? 0xF6 : 0xF7, digit, op);
}

} // namespace

int AsmSimple(CAssembler& a, int32_t id)
{
    const int member = Member(id);
    if (member >= SimpleOpCount) {
        return 0;
    }
    const SimpleOp& op = SimpleOps[member];
    // The prefix has to precede the opcode. The call returns how many bytes it added, so member 4
    // gives 66 60 and a length of 2, while member 5 gives 60 and a length of 1.
    const int n = a.EmitOperandSizePrefix(op.word);
    return n + a.EmitByte(op.opcode);
}

int AsmSimple2(CAssembler& a, int32_t id)
{
    const int member = Member(id);
    // The cast keeps the comparison signed on both sides, and the test must come before the first
    // EmitByte so that a refused id leaves the buffer untouched.
    if (member >= static_cast<int>(sizeof(Simple2Ops) / sizeof(Simple2Ops[0]))) {
        return 0;
    }
    a.EmitByte(Simple2Ops[member][0]);
    return 1 + a.EmitByte(Simple2Ops[member][1]);
}

// The eight operations share one opcode layout, spaced 8 apart, so the member number serves both
// as opcode offset and as the reg digit of the immediate forms. Xor is member 6, which makes its
// EAX form 0x05 + 48 = 0x35. The first matching form wins, so the order of the tests decides which
// of several valid encodings is written.
int AsmAlu(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src)
{
    const int op = Member(id);
    if (op > 7) {
        return 0;
    }
    // The accumulator forms come first; EAX takes the full immediate even for small values.
    if (IsRegCode(dst, AsmAL) && IsImm8(src)) {
        return a.EmitOpImm(AsmWidth8, 0x04 + 8 * op, src);
    }
    if (IsRegCode(dst, AsmAX) && IsImm16(src)) {
        return a.EmitOpImm(AsmWidth16, 0x05 + 8 * op, src);
    }
    if (IsRegCode(dst, AsmEAX) && IsImm32(src)) {
        return a.EmitOpImm(AsmWidth32, 0x05 + 8 * op, src);
    }
    const int width = RmWidth(dst);
    if (width == AsmWidth8 && IsImm8(src)) {
        return a.EmitOpModRMImm8(AsmWidth8, 0x80, op, dst, src);
    }
    if (width == AsmWidth16 || width == AsmWidth32) {
        // Opcode 83 has the processor sign-extend a one-byte immediate to the operand width. CMP
        // ECX, 5 becomes 83 F9 05, three bytes, where the 81 form would take six.
        if (IsImm8(src)) {
            return a.EmitOpModRMImm8(width, 0x83, op, dst, src);
        }
        if ((width == AsmWidth16 && IsImm16(src)) || (width == AsmWidth32 && IsImm32(src))) {
            return a.EmitOpModRMImm(width, 0x81, op, dst, src);
        }
    }
    // The destination is the r/m operand and the source sits in the reg field. Two registers of
    // equal width end here, so ADD ECX, EDX is written as 01 D1 although the opposite direction
    // could express it too.
    if (width >= 0 && IsRegOfWidth(src, width)) {
        return a.EmitOpModRM(width, (width == AsmWidth8 ? 0x00 : 0x01) + 8 * op, RegNum(src), dst);
    }
    // What remains is a register destination with a memory source, so the roles swap: the
    // destination moves to the reg field and the opcode is 2 higher. ADD ECX, [EAX] gives 03 08.
    const int srcWidth = RmWidth(src);
    if (srcWidth >= 0 && IsRegOfWidth(dst, srcWidth)) {
        return a.EmitOpModRM(srcWidth, (srcWidth == AsmWidth8 ? 0x02 : 0x03) + 8 * op, RegNum(dst), src);
    }
    return 0;
}

int AsmArpl(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src)
{
    // The whole id is compared rather than its member, so 0x401 is refused as well.
    if (id != 0x400 || !IsRm16(dst) || !IsR16(src)) {
        return 0;
    }
    return a.EmitOpModRM(AsmWidth16, 0x63, RegNum(src), dst);
}

int AsmSystem(CAssembler& a, int32_t id, const CAsmOperand& op)
{
    const int member = Member(id);
    // The bound also keeps the table access below in range.
    if (member >= static_cast<int>(sizeof(SystemOps) / sizeof(SystemOps[0])) || !IsRm16(op)) {
        return 0;
    }
    return a.Emit0FOpModRM(AsmWidth16, SystemOps[member][0], SystemOps[member][1], op);
}

int AsmRegFromRM(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src)
{
    const int member = Member(id);
    if (member >= static_cast<int>(sizeof(RegFromRMOps))) {
        return 0;
    }
    const int width = RegWidth16or32(dst);
    if (width < 0) {
        return 0;
    }
    // The address calculation is handled apart because its opcode has no 0F byte and its source
    // must be memory; a register would pass the r/m test further down. The memory size has to
    // equal the destination width although the instruction reads nothing from that address.
    if (id == AsmIdLea) {
        if (!IsMem(src, width == AsmWidth16 ? 2 : 4)) {
            return 0;
        }
        return a.EmitOpModRM(width, 0x8D, RegNum(dst), src);
    }
    // The width is known to be 16 or 32 bits here, so a source that is no r/m operand, reported as
    // -1, fails the comparison too.
    if (RmWidth(src) != width) {
        return 0;
    }
    return a.Emit0FOpModRM(width, RegFromRMOps[member], RegNum(dst), src);
}

// Members 0-3 select the operation in two ways: as reg digit 4-7 after 0F BA when the bit number
// is an immediate, and as a step of 8 from 0F A3 when it is in a register. Member 1 thus gives 0F
// BA /5 or 0F AB. Byte operands are refused because the instructions have no 8-bit form.
int AsmBitTest(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src)
{
    const int k = Member(id);
    const int width = RmWidth(dst);
    if (k > 3 || (width != AsmWidth16 && width != AsmWidth32)) {
        return 0;
    }
    if (IsImm8(src)) {
        return AsmEmit0FOpModRMImm8(a, width, 0xBA, 4 + k, dst, src);
    }
    if (IsRegOfWidth(src, width)) {
        return a.Emit0FOpModRM(width, 0xA3 + 8 * k, RegNum(src), dst);
    }
    return 0;
}

int AsmCmpXchg(CAssembler& a, int32_t id, const CAsmOperand& dst, const CAsmOperand& src)
{
    const int member = Member(id);
    if (member > 1) {
        return 0;
    }
    const int width = RmWidth(dst);
    if (width < 0 || !IsRegOfWidth(src, width)) {
        return 0;
    }
    // The exchange opcodes of the earliest 486 steppings, not the later B0/B1 pair.
    const int opcode8 = member == 0 ? 0xA6 : 0xC0;
    const int opcode = member == 0 ? 0xA7 : 0xC1;
    // The destination is the r/m operand, so it may be memory, and the source register goes in the
    // reg field. Member 1 with [EAX] and ECX gives 0F C1 08.
    return a.Emit0FOpModRM(width, width == AsmWidth8 ? opcode8 : opcode, RegNum(src), dst);
}

int AsmIncDec(CAssembler& a, int32_t id, const CAsmOperand& op)
{
    const int k = Member(id);
    if (k > 1) {
        return 0;
    }
    // Registers are taken out first for the one-byte form: INC ECX is 41 and DEC ECX is 49. After
    // this only byte operands and memory are left, which is why the later wide tests look for
    // memory alone.
    const int regWidth = RegWidth16or32(op);
    if (regWidth >= 0) {
        return AsmEmitOpPlusReg(a, regWidth, 0x40 + 8 * k, op);
    }
    if (IsRm8(op)) {
        return a.EmitOpModRM(AsmWidth8, 0xFE, k, op);
    }
    if (IsMem(op, 2)) {
        return a.EmitOpModRM(AsmWidth16, 0xFF, k, op);
    }
    if (IsMem(op, 4)) {
        return a.EmitOpModRM(AsmWidth32, 0xFF, k, op);
    }
    return 0;
}

int AsmUnary(CAssembler& a, int32_t id, const CAsmOperand& op)
{
    const int member = Member(id);
    if (member >= static_cast<int>(sizeof(UnaryDigits))) {
        return 0;
    }
    return EmitGroup3(a, UnaryDigits[member], op);
}

int AsmEnter(CAssembler& a, int32_t id, const CAsmOperand& frame, const CAsmOperand& level)
{
    // All operands are checked before the first byte goes out, because the bytes below are
    // appended one by one and nothing would take them back.
    if (Member(id) > 1 || !IsImm16(frame) || !IsImm8(level)) {
        return 0;
    }
    a.EmitByte(0x66);
    a.EmitByte(0xC8);
    a.EmitWord(frame.value);
    a.EmitByte(level.value);
    // One prefix byte, one opcode byte, two bytes of frame size and one of level.
    return 5;
}

int AsmBswap(CAssembler& a, int32_t, const CAsmOperand& op)
{
    if (!IsR32(op)) {
        return 0;
    }
    a.EmitByte(0x0F);
    // The register number is added to the second opcode byte, so ECX gives 0F C9.
    return 1 + a.EmitByte(0xC8 + RegNum(op));
}

int AsmImul1(CAssembler& a, int32_t, const CAsmOperand& op)
{
    return EmitGroup3(a, 5, op);
}

int AsmImul2(CAssembler& a, int32_t, const CAsmOperand& dst, const CAsmOperand& src)
{
    const int width = RegWidth16or32(dst);
    if (width < 0) {
        return 0;
    }
    // An r/m source uses 0F AF, with the destination in the reg field; immediates fall through to
    // the forms below.
    if (RmWidth(src) == width) {
        return a.Emit0FOpModRM(width, 0xAF, RegNum(dst), src);
    }
    // The register is both the destination and the multiplicand.
    if (IsImm8(src)) {
        // The encoding has three operands, so the same register is given as reg field and as r/m.
        // IMUL ECX, 10 becomes 6B C9 0A.
        return a.EmitOpModRMImm8(width, 0x6B, RegNum(dst), dst, src);
    }
    if ((width == AsmWidth16 && IsImm16(src)) || (width == AsmWidth32 && IsImm32(src))) {
        return a.EmitOpModRMImm(width, 0x69, RegNum(dst), dst, src);
    }
    return 0;
}

int AsmImul3(CAssembler& a, int32_t, const CAsmOperand& dst, const CAsmOperand& src, const CAsmOperand& imm)
{
    const int width = RegWidth16or32(dst);
    // The destination must be a 16-bit or 32-bit register and the source must have the same width;
    // there is no byte form with a separate destination.
    if (width < 0 || RmWidth(src) != width) {
        return 0;
    }
    if (IsImm8(imm)) {
        return a.EmitOpModRMImm8(width, 0x6B, RegNum(dst), src, imm);
    }
    if ((width == AsmWidth16 && IsImm16(imm)) || (width == AsmWidth32 && IsImm32(imm))) {
        return a.EmitOpModRMImm(width, 0x69, RegNum(dst), src, imm);
    }
    return 0;
}

namespace {

// Width class of the accumulator AL, AX or EAX, or -1.
int AccumulatorWidth(const CAsmOperand& op)
{
    if (IsRegCode(op, AsmAL)) {
        return AsmWidth8;
    }
    if (IsRegCode(op, AsmAX)) {
        return AsmWidth16;
    }
    if (IsRegCode(op, AsmEAX)) {
        return AsmWidth32;
    }
    return -1;
}

// IN and OUT: opcode for the byte form with an immediate port; +1 for the wide form, +8 for the DX port.
int EmitPort(CAssembler& a, int opcode, const CAsmOperand& accumulator, const CAsmOperand& port)
{
    // The accumulator alone decides the data width and the 66 prefix. DX as port is 16 bits wide
    // but adds no prefix. With the base 0xE4, EAX and an immediate port give E5, and AX with DX
    // gives 66 ED.
    const int width = AccumulatorWidth(accumulator);
    if (width < 0) {
        return 0;
    }
    const int wide = width == AsmWidth8 ? 0 : 1;
    if (IsImm8(port)) {
        int n = a.EmitOperandSizePrefix(width == AsmWidth16);
        n += a.EmitByte(opcode + wide);
        return n + a.EmitByte(port.value);
    }
    if (IsRegCode(port, AsmDX)) {
        const int n = a.EmitOperandSizePrefix(width == AsmWidth16);
        return n + a.EmitByte(opcode + 8 + wide);
    }
    return 0;
}

// A relative branch: rel8 opcode (or 0 for none), rel16 form for an imm16 with 66, rel32 otherwise.
int EmitBranch(CAssembler& a, int rel8Opcode, bool twoByte, int relOpcode, const CAsmOperand& op)
{
    if (rel8Opcode != 0 && IsImm8(op)) {
        a.EmitByte(rel8Opcode);
        return 1 + a.EmitByte(op.value);
    }
    if (IsImm16(op)) {
        int n = a.EmitByte(0x66);
        // The 0F byte belongs to the opcode, so it must follow the 66 prefix.
        n += twoByte ? a.EmitByte(0x0F) : 0;
        n += a.EmitByte(relOpcode);
        return n + a.EmitWord(op.value);
    }
    if (IsImm32(op)) {
        int n = twoByte ? a.EmitByte(0x0F) : 0;
        n += a.EmitByte(relOpcode);
        return n + a.EmitDword(op.value);
    }
    return 0;
}

// FF /digit with an r/m16 or r/m32 operand (indirect call and jump).
int EmitIndirect(CAssembler& a, int digit, const CAsmOperand& op)
{
    if (IsRm16(op)) {
        return a.EmitOpModRM(AsmWidth16, 0xFF, digit, op);
    }
    if (IsRm32(op)) {
        return a.EmitOpModRM(AsmWidth32, 0xFF, digit, op);
    }
    return 0;
}

// For branches that exist only with a one-byte displacement. It counts from the end of these two
// bytes, so -2 would target the branch itself. Anything IsImm8 rejects is refused, because there
// is no longer form to fall back on.
int EmitShortBranch(CAssembler& a, int opcode, const CAsmOperand& op)
{
    if (!IsImm8(op)) {
        return 0;
    }
    a.EmitByte(opcode);
    return 1 + a.EmitByte(op.value);
}

} // namespace

int AsmIn(CAssembler& a, int32_t, const CAsmOperand& dst, const CAsmOperand& port)
{
    return EmitPort(a, 0xE4, dst, port);
}

int AsmOut(CAssembler& a, int32_t, const CAsmOperand& port, const CAsmOperand& src)
{
    // The operands are swapped on the way in, as EmitPort expects the accumulator before the port.
    return EmitPort(a, 0xE6, src, port);
}

int AsmInt(CAssembler& a, int32_t, const CAsmOperand& op)
{
    if (!IsImm8(op)) {
        return 0;
    }
    // The breakpoint has its own one-byte opcode, so this instruction is a byte shorter than the
    // general CD form.
    if (op.value == 3) {
        return a.EmitByte(0xCC);
    }
    if (op.value == 4) {
        return a.EmitByte(0xCE);
    }
    a.EmitByte(0xCD);
    return 1 + a.EmitByte(op.value);
}

int AsmJcc(CAssembler& a, int32_t id, const CAsmOperand& op)
{
    const int cc = Member(id);
    if (cc > 15) {
        return 0;
    }
    // The condition code is the low digit of both opcodes: equal (4) gives 74 for the short form
    // and 0F 84 for the near one.
    return EmitBranch(a, 0x70 + cc, true, 0x80 + cc, op);
}

int AsmJecxz(CAssembler& a, int32_t id, const CAsmOperand& op)
{
    const int member = Member(id);
    // The operand is tested here although EmitShortBranch tests it again: the prefix is appended
    // in between, and a refusal after that would leave a stray byte in the buffer.
    if (member > 1 || !IsImm8(op)) {
        return 0;
    }
    const int n = a.EmitOperandSizePrefix(member == 0);
    return n + EmitShortBranch(a, 0xE3, op);
}

int AsmCall(CAssembler& a, int32_t, const CAsmOperand& op)
{
    // Passing 0 says that a call has no rel8 form, so even a small displacement is written in a
    // wider one. Every immediate takes this path, which leaves registers and memory to the
    // indirect form.
    if (IsImm32(op)) {
        return EmitBranch(a, 0, false, 0xE8, op);
    }
    return EmitIndirect(a, 2, op);
}

int AsmJmp(CAssembler& a, int32_t, const CAsmOperand& op)
{
    if (IsImm32(op)) {
        // Unlike a call, a jump can shrink to the two-byte EB form when the displacement fits.
        return EmitBranch(a, 0xEB, false, 0xE9, op);
    }
    return EmitIndirect(a, 4, op);
}

int AsmLoop(CAssembler& a, int32_t id, const CAsmOperand& op)
{
    const int member = Member(id);
    if (member > 2) {
        return 0;
    }
    // Members 0-2 map to E0, E1 and E2: loop while not equal, loop while equal, and the plain
    // count loop.
    return EmitShortBranch(a, 0xE0 + member, op);
}
