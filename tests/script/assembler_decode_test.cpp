// Every operand form of every family, assembled and then decoded by an independent disassembler: the decoder must
// see one instruction of exactly the assembled length, with the expected mnemonic and the operands we passed in.
// Encodings that deliberately differ from today's processors are pinned by bytes in assembler_test.cpp instead.
#include "script/assembler.h"

#include <capstone/capstone.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace assembler_decode_test {

// One-letter builders keep each operand table below readable as rows of assembly operands. They
// add nothing to the assembler's own constructors, so a row tests exactly what those constructors
// produce.
CAsmOperand R(int32_t code)
{
    return AsmReg(code);
}
CAsmOperand I(int32_t v)
{
    return AsmImm(v);
}
// Same() compares this kind by value exactly like I, so a row using it checks the number, the
// mnemonic and the total length, not which field width was picked.
CAsmOperand I32(int32_t v)
{
    return AsmImm32(v);
}
CAsmOperand M(int32_t base, int32_t disp, int32_t size)
{
    return AsmMem(base, disp, size);
}
CAsmOperand MX(int32_t base, int32_t index, int32_t scale, int32_t disp, int32_t size)
{
    return AsmMemIndexed(base, index, scale, disp, size);
}
CAsmOperand A(int32_t address, int32_t size)
{
    return AsmAbs(address, size);
}

// A spread of memory shapes, so that the families between them cover every r/m path.
CAsmOperand Mem(int32_t size, int shape = 0)
{
    // The remainder lets callers pass a loop counter plus an offset without a range check: shape 7
    // gives 7 % 6 = 1, the ESP form. ESP as a base needs an extra SIB byte, EBP carries a negative
    // byte displacement, ESI a displacement too big for a byte, and the last shape has no base at
    // all. Shapes must not be negative, or they all land in the default branch.
    switch (shape % 6) {
    case 0:
        return M(AsmEBX, 0, size);
    case 1:
        return M(AsmESP, 4, size);
    case 2:
        return M(AsmEBP, -8, size);
    case 3:
        return MX(AsmEAX, AsmECX, 2, 0x10, size);
    case 4:
        return M(AsmESI, 0x1000, size);
    default:
        return A(0x401000, size);
    }
}

// One table row: what to assemble and what the decoder should say about it. It stays an aggregate
// so rows can be brace-initialised and leave off the trailing members; to set a later flag, a row
// must spell out the ones before it, as in {id, ops, name, 0, true}.
struct DecodeCase
{
    int32_t id;
    std::vector<CAsmOperand> ops;
    std::string mnemonic;
    int memSize = 0;           // size the decoder reports for a memory operand, when it differs from the declared
    bool mnemonicOnly = false; // implicit or string operands: compare the mnemonic alone
    bool swapped = false;      // the decoder lists the two operands the other way round
};

// Where the code is pretended to be loaded. The decoder turns relative displacements into absolute
// targets from this address, and Same() subtracts it again, so both must use the same constant.
constexpr uint64_t Address = 0x1000;

// Translates an assembler register code to the decoder's enumeration. The upper bits select the
// class and the low three bits the register, so 66 is 64 + 2, the third 32-bit register, EDX. The
// arrays must stay in the processor's encoding order.
x86_reg DecoderRegister(int32_t code)
{
    static const x86_reg r8[] = {X86_REG_AL, X86_REG_CL, X86_REG_DL, X86_REG_BL,
                                 X86_REG_AH, X86_REG_CH, X86_REG_DH, X86_REG_BH};
    static const x86_reg r16[] = {X86_REG_AX, X86_REG_CX, X86_REG_DX, X86_REG_BX,
                                  X86_REG_SP, X86_REG_BP, X86_REG_SI, X86_REG_DI};
    static const x86_reg r32[] = {X86_REG_EAX, X86_REG_ECX, X86_REG_EDX, X86_REG_EBX,
                                  X86_REG_ESP, X86_REG_EBP, X86_REG_ESI, X86_REG_EDI};
    static const x86_reg mm[] = {X86_REG_MM0, X86_REG_MM1, X86_REG_MM2, X86_REG_MM3,
                                 X86_REG_MM4, X86_REG_MM5, X86_REG_MM6, X86_REG_MM7};
    switch (code & ~0xF) {
    case 16:
        return r8[code & 7];
    case 32:
        return r16[code & 7];
    case 64:
        return r32[code & 7];
    case 128:
        return mm[code & 7];
    default:
        // Code 0 means no register and ends here. Capstone reports the same value for an absent
        // base or index, which is what lets Same() compare absolute and unindexed memory operands
        // without a special case.
        return X86_REG_INVALID;
    }
}

// The family is the id without its low byte. 17 to 21 are 0x11 to 0x15: conditional jumps, the ECX
// test, call, jmp and the loops. Register and memory forms of call and jmp also answer true, but
// only immediates consult this.
bool IsRelative(int32_t id)
{
    const int family = id >> 8;
    return family >= 17 && family <= 21;
}

// Owns one Capstone handle for 32-bit x86 and compares a decoded instruction with its table row.
// Check() decodes and frees, Compare() judges the instruction as a whole, and Same() judges a
// single operand. Ok() must be true before Check() is used.
class Decoder
{
public:
    Decoder()
    {
        // Detail has to be switched on explicitly; without it the instruction carries no operand
        // list for Compare() to read.
        m_ok = cs_open(CS_ARCH_X86, CS_MODE_32, &m_handle) == CS_ERR_OK &&
               cs_option(m_handle, CS_OPT_DETAIL, CS_OPT_ON) == CS_ERR_OK;
    }
    ~Decoder()
    {
        if (m_ok) {
            cs_close(&m_handle);
        }
    }
    bool Ok() const { return m_ok; }

    // Returns a description of the first mismatch, empty when the decoding agrees.
    std::string Check(const DecodeCase& c, const std::vector<uint8_t>& code) const
    {
        cs_insn* insn = nullptr;
        // A count of 0 asks for as many instructions as the bytes hold, so code that splits into
        // two instructions is reported instead of being cut off after the first.
        const size_t count = cs_disasm(m_handle, code.data(), code.size(), Address, 0, &insn);
        std::string error;
        if (count != 1) {
            error = "decoded " + std::to_string(count) + " instructions";
        } else {
            // Compare() has to run before the instruction is freed. What it returns is a string of
            // its own, so the message outlives the decoder's memory.
            error = Compare(c, insn[0], code.size());
        }
        // When nothing decodes, no array was allocated and there is nothing to free.
        if (count > 0) {
            cs_free(insn, count);
        }
        return error;
    }

private:
    // The checks go from coarse to fine, and the first mismatch is returned with the decoder's
    // text so a failure shows what was read instead.
    static std::string Compare(const DecodeCase& c, const cs_insn& insn, size_t length)
    {
        const std::string text = std::string(insn.mnemonic) + " " + insn.op_str;
        // One decoded instruction does not prove that all bytes were used: the decoder also stops
        // at trailing bytes it cannot read, which leaves the count at 1 but the size short.
        if (insn.size != length) {
            return "decoded length " + std::to_string(insn.size) + ": " + text;
        }
        if (c.mnemonic != insn.mnemonic) {
            return "mnemonic: " + text;
        }
        // Length and mnemonic have been checked by now, so rows with this flag give up the operand
        // comparison only.
        if (c.mnemonicOnly) {
            return {};
        }
        const cs_x86& x86 = insn.detail->x86;
        // The count must agree before the loop, which indexes the decoder's array by the row's
        // operand number.
        if (x86.op_count != c.ops.size()) {
            return "operand count " + std::to_string(x86.op_count) + ": " + text;
        }
        for (size_t i = 0; i < c.ops.size(); ++i) {
            // For a swapped row of two operands, decoder operand 0 is matched with row operand 1
            // and decoder operand 1 with row operand 0.
            const CAsmOperand& want = c.ops[c.swapped ? c.ops.size() - 1 - i : i];
            if (!Same(c, want, x86.operands[i], insn)) {
                return "operand " + std::to_string(i) + ": " + text;
            }
        }
        return {};
    }

    // Compares one requested operand with one decoded operand. The kind must match first; a
    // register given where memory was expected is a mismatch, whatever the values are.
    static bool Same(const DecodeCase& c, const CAsmOperand& want, const cs_x86_op& got, const cs_insn& insn)
    {
        switch (want.kind) {
        case AsmRegister:
            return got.type == X86_OP_REG && got.reg == DecoderRegister(want.reg);
        case AsmImmediate:
        case AsmImmediate32: {
            if (got.type != X86_OP_IMM) {
                return false;
            }
            // Compare within the width of the field the bytes hold: the decoder widens what it shows.
            int width = got.size;
            // Unsigned arithmetic, so that subtracting a larger address wraps instead of
            // overflowing and the mask below can drop the upper bits.
            uint64_t value = static_cast<uint64_t>(got.imm);
            if (IsRelative(c.id)) {
                // A displacement counts from the end of the instruction. With -100 in a two-byte
                // jump at 0x1000 the decoder shows 0x1002 - 100 = 0xF9E, and taking 0x1002 off
                // again gives back -100.
                value -= Address + insn.size; // the decoder shows the branch target
            } else if (insn.detail->x86.encoding.imm_size != 0) {
                // The stored field can be narrower than the operand: -2 added to a 16-bit register
                // may be held as the single byte FE. Comparing one byte then gives FE on both
                // sides, however the decoder extended it.
                width = insn.detail->x86.encoding.imm_size;
            }
            // Width 1 gives 0xFF and width 4 gives 0xFFFFFFFF. Eight bytes are handled apart
            // because shifting a 64-bit value by 64 is undefined.
            const uint64_t mask = width >= 8 ? ~0ull : (1ull << (8 * width)) - 1;
            // The wanted value is sign-extended before it is masked, so a negative operand has the
            // same low bits as its encoded field.
            return (value & mask) == (static_cast<uint64_t>(static_cast<int64_t>(want.value)) & mask);
        }
        case AsmMemory:
        case AsmMemoryDisp32: {
            // The row's own size takes precedence, for instructions that access a different amount
            // of memory than the operand declares.
            const int size = c.memSize != 0 ? c.memSize : want.size;
            // The scale counts only when there is an index; without one it has no meaning in the
            // address, and the two sides need not agree on a filler value. The displacement is
            // compared in full, as a signed number.
            return got.type == X86_OP_MEM && got.size == size && got.mem.base == DecoderRegister(want.reg) &&
                   got.mem.index == DecoderRegister(want.index) && (want.index == 0 || got.mem.scale == want.scale) &&
                   got.mem.disp == want.value;
        }
        default:
            return false;
        }
    }

    csh m_handle = 0;
    bool m_ok = false;
};

// Gives the id and the bytes for a failure message, in the form "id 0300: 04 05". The buffer is
// reused for each byte; its 16 characters also hold an id of eight hex digits.
std::string Describe(const DecodeCase& c, const std::vector<uint8_t>& code)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "id %04X:", static_cast<unsigned>(c.id));
    std::string out = buf;
    for (uint8_t b : code) {
        std::snprintf(buf, sizeof buf, " %02X", b);
        out += buf;
    }
    return out;
}

// Assembles each row into a fresh assembler and hands the bytes to the decoder. A refusal ends the
// table at once, while a decoding mismatch is recorded and the remaining rows still run. The
// ASSERT macros require a void function and leave only this helper, not the calling test.
void CheckAll(const std::vector<DecodeCase>& cases)
{
    Decoder decoder;
    ASSERT_TRUE(decoder.Ok());
    for (const DecodeCase& c : cases) {
        CAssembler a;
        const int n = a.Assemble(c.id, static_cast<int>(c.ops.size()), c.ops.data());
        ASSERT_GT(n, 0) << "refused: id " << std::hex << c.id << " (" << c.mnemonic << ")";
        // Holds because the assembler was empty before the call: the returned length must be
        // everything it contains.
        ASSERT_EQ(static_cast<size_t>(n), a.GetSize());
        const std::string error = decoder.Check(c, a.GetCode());
        EXPECT_TRUE(error.empty()) << Describe(c, a.GetCode()) << " expected " << c.mnemonic << ": " << error;
    }
}

// Listed in the processor's condition-code order, so the index is also the member number of the
// jump, conditional-move and set families. Index 4 yields "je", "cmove" and "sete".
const char* const ConditionSuffix[16] = {"o", "no", "b", "ae", "e", "ne", "be", "a",
                                         "s", "ns", "p", "np", "l", "ge", "le", "g"};

TEST(AssemblerDecode, OneByteMembers)
{
    // The position in this table is the low byte of the id in family 1, so entries cannot be moved
    // or dropped. The three null entries, 0x2B to 0x2D, are prefixes and have their own test
    // below.
    const char* const names[] = {
        "daa",   "das",   "aaa",   "aas",   "pushaw", "pushal", "popaw", "popal",  "outsb", "outsw", "outsd",
        "nop",   "cwde",  "cbw",   "cdq",   "cwd",    "wait",   "pushf", "pushfd", "popf",  "popfd", "lahf",
        "movsb", "movsw", "movsd", "cmpsb", "cmpsw",  "cmpsd",  "stosb", "stosw",  "stosd", "lodsb", "lodsw",
        "lodsd", "scasb", "scasw", "scasd", "leave",  "leave",  "into",  "iret",   "iretd", "xlatb", nullptr,
        nullptr, nullptr, "hlt",   "cmc",   "clc",    "stc",    "cli",   "sti",    "cld",   "std",
    };
    std::vector<DecodeCase> cases;
    for (int member = 0; member < 0x36; ++member) {
        if (names[member] != nullptr) {
            // The string and stack instructions have implicit operands that the decoder may list
            // although the row passes none, hence the mnemonic-only comparison.
            cases.push_back({0x100 + member, {}, names[member], 0, true});
        }
    }
    cases.push_back({0x200, {}, "aad", 0, true});
    cases.push_back({0x201, {}, "aam", 0, true});
    cases.push_back({0x202, {}, "clts", 0, true});
    cases.push_back({0x203, {}, "invd", 0, true});
    cases.push_back({0x204, {}, "wbinvd", 0, true});
    cases.push_back({0x205, {}, "emms", 0, true});
    CheckAll(cases);
}

// The three prefix members only decode together with the instruction they modify.
TEST(AssemblerDecode, PrefixMembers)
{
    // Separate from DecodeCase because a prefix and the instruction it applies to are assembled by
    // two calls but decoded as one.
    struct PrefixCase
    {
        int32_t prefix;
        int32_t id;
        std::vector<CAsmOperand> ops;
        const char* mnemonic;
    };
    // The lock row uses a memory destination, since the processor accepts that prefix only on
    // instructions that write memory.
    const PrefixCase cases[] = {
        {0x12B, 0x300, {M(AsmEBX, 0, 4), R(AsmEAX)}, "lock add"},
        {0x12C, 0x122, {}, "repne scasb"},
        {0x12D, 0x118, {}, "rep movsd"},
    };
    // A plain handle without operand detail is enough here: only the mnemonic and the size are
    // read.
    csh handle;
    ASSERT_EQ(cs_open(CS_ARCH_X86, CS_MODE_32, &handle), CS_ERR_OK);
    for (const PrefixCase& c : cases) {
        CAssembler a;
        ASSERT_EQ(a.Assemble(c.prefix), 1);
        // Appended to the same assembler, right behind the prefix byte, so that the decoder sees
        // them together.
        ASSERT_GT(a.Assemble(c.id, static_cast<int>(c.ops.size()), c.ops.data()), 0);
        cs_insn* insn = nullptr;
        ASSERT_EQ(cs_disasm(handle, a.GetCode().data(), a.GetSize(), Address, 0, &insn), 1u);
        EXPECT_EQ(insn[0].mnemonic, std::string(c.mnemonic));
        // The size covers the prefix too; a prefix decoded apart from its instruction would fail
        // here or at the count above.
        EXPECT_EQ(insn[0].size, a.GetSize());
        cs_free(insn, 1);
    }
    cs_close(&handle);
}

TEST(AssemblerDecode, ArithmeticGroup)
{
    // The order is that of the processor's arithmetic group, add being 0 and cmp 7, and it doubles
    // as the member number in 0x300 + op.
    const char* const names[8] = {"add", "or", "adc", "sbb", "and", "sub", "xor", "cmp"};
    std::vector<DecodeCase> cases;
    for (int op = 0; op < 8; ++op) {
        const int32_t id = 0x300 + op;
        const std::string name = names[op];
        // Seventeen operand forms for each of eight operations, 136 rows in all. They pair
        // accumulator and other registers with immediates on both sides of the signed-byte limit,
        // such as 100 and 1000, and then go through register and memory in both directions. Adding
        // op to the shape gives each operation a different set of addresses: for op 5, op + 2 is 7
        // and selects shape 1.
        const std::vector<std::vector<CAsmOperand>> forms = {
            {R(AsmAL), I(5)},         {R(AsmAX), I(300)},          {R(AsmEAX), I(100000)},
            {R(AsmEAX), I(-1)},       {R(AsmBL), I(-3)},           {Mem(1, op), I(7)},
            {R(AsmCX), I(-2)},        {Mem(2, op + 1), I(1000)},   {R(AsmEDX), I(100)},
            {Mem(4, op + 2), I32(1)}, {R(AsmBH), R(AsmDL)},        {Mem(2, op + 3), R(AsmSI)},
            {R(AsmEDI), R(AsmEBP)},   {R(AsmAH), Mem(1, op + 4)},  {R(AsmDX), Mem(2, op + 5)},
            {R(AsmECX), Mem(4, op)},  {Mem(4, op + 1), R(AsmESP)},
        };
        for (const auto& ops : forms) {
            cases.push_back({id, ops, name});
        }
    }
    CheckAll(cases);
}

TEST(AssemblerDecode, RegisterFromRmAndBitTests)
{
    std::vector<DecodeCase> cases = {
        {0x400, {Mem(2, 1), R(AsmDX)}, "arpl"}, {0x400, {R(AsmAX), R(AsmCX)}, "arpl"},
        {0x604, {R(AsmSI), Mem(2, 3)}, "lea"},  {0x604, {R(AsmEAX), Mem(4, 1)}, "lea"},
        {0x604, {R(AsmEDI), Mem(4, 5)}, "lea"},
    };
    // These take a 16-bit register or memory operand, so no wider size appears.
    const char* const system[] = {"str", "ltr", "verr", "verw", "lmsw"};
    for (int k = 0; k < 5; ++k) {
        cases.push_back({0x500 + k, {R(AsmBX)}, system[k]});
        cases.push_back({0x500 + k, {Mem(2, k)}, system[k]});
    }
    const char* const fromRm[] = {"lar", "lsl", "bsf", "bsr"};
    for (int k = 0; k < 4; ++k) {
        cases.push_back({0x600 + k, {R(AsmCX), R(AsmDX)}, fromRm[k]});
        cases.push_back({0x600 + k, {R(AsmCX), Mem(2, k)}, fromRm[k]});
        cases.push_back({0x600 + k, {R(AsmESI), R(AsmEBX)}, fromRm[k]});
        // The decoder shows the access-rights load's memory as the 16-bit selector it reads.
        cases.push_back({0x600 + k, {R(AsmESI), Mem(4, k + 2)}, fromRm[k], k == 0 ? 2 : 0});
    }
    // Bit numbers 15 and 31 are the highest within a 16-bit and a 32-bit operand. Each instruction
    // takes its bit number either from an immediate or from a register as wide as the operand.
    const char* const bitTests[] = {"bt", "bts", "btr", "btc"};
    for (int k = 0; k < 4; ++k) {
        cases.push_back({0x700 + k, {R(AsmAX), I(5)}, bitTests[k]});
        cases.push_back({0x700 + k, {Mem(2, k), I(15)}, bitTests[k]});
        cases.push_back({0x700 + k, {Mem(4, k + 1), I(31)}, bitTests[k]});
        cases.push_back({0x700 + k, {R(AsmEDX), I(3)}, bitTests[k]});
        cases.push_back({0x700 + k, {Mem(2, k + 2), R(AsmBX)}, bitTests[k]});
        cases.push_back({0x700 + k, {R(AsmDI), R(AsmBP)}, bitTests[k]});
        cases.push_back({0x700 + k, {Mem(4, k + 3), R(AsmECX)}, bitTests[k]});
        cases.push_back({0x700 + k, {R(AsmEAX), R(AsmEDX)}, bitTests[k]});
    }
    // Member 0x801 only; 0x800 is absent here and is also left out of the decoding step in the
    // random test.
    cases.push_back({0x801, {R(AsmCL), R(AsmAH)}, "xadd"});
    cases.push_back({0x801, {Mem(1, 4), R(AsmBL)}, "xadd"});
    cases.push_back({0x801, {Mem(2, 5), R(AsmSI)}, "xadd"});
    cases.push_back({0x801, {R(AsmEBX), R(AsmEDI)}, "xadd"});
    CheckAll(cases);
}

TEST(AssemblerDecode, UnaryMultiplyAndIncrement)
{
    std::vector<DecodeCase> cases;
    // The 16-bit and 32-bit register rows have one-byte encodings in 32-bit mode; the byte
    // register and the memory rows need the general r/m form.
    const char* const incDec[] = {"inc", "dec"};
    for (int k = 0; k < 2; ++k) {
        cases.push_back({0x900 + k, {R(AsmDI)}, incDec[k]});
        cases.push_back({0x900 + k, {R(AsmECX)}, incDec[k]});
        cases.push_back({0x900 + k, {R(AsmDH)}, incDec[k]});
        cases.push_back({0x900 + k, {Mem(1, k)}, incDec[k]});
        cases.push_back({0x900 + k, {Mem(2, k + 1)}, incDec[k]});
        cases.push_back({0x900 + k, {Mem(4, k + 2)}, incDec[k]});
    }
    // Signed multiply is missing from this list because it has a family of its own, with
    // two-operand and three-operand forms.
    const char* const unary[] = {"not", "neg", "mul", "div", "idiv"};
    for (int k = 0; k < 5; ++k) {
        cases.push_back({0xA00 + k, {R(AsmCH)}, unary[k]});
        cases.push_back({0xA00 + k, {Mem(1, k)}, unary[k]});
        cases.push_back({0xA00 + k, {R(AsmSP)}, unary[k]});
        cases.push_back({0xA00 + k, {Mem(2, k + 1)}, unary[k]});
        cases.push_back({0xA00 + k, {R(AsmEBX)}, unary[k]});
        cases.push_back({0xA00 + k, {Mem(4, k + 2)}, unary[k]});
    }
    // One operand multiplies the accumulator, two multiply into a register, and three add an
    // immediate. The immediates 10 and -7 fit a signed byte, while 1000 and 100000 do not.
    const std::vector<std::vector<CAsmOperand>> imul = {
        {R(AsmBL)},
        {Mem(1, 3)},
        {R(AsmCX)},
        {Mem(2, 4)},
        {R(AsmEDX)},
        {Mem(4, 5)},
        {R(AsmAX), R(AsmBX)},
        {R(AsmAX), Mem(2, 0)},
        {R(AsmEBP), R(AsmESI)},
        {R(AsmEBP), Mem(4, 1)},
        {R(AsmEAX), R(AsmECX), I(10)},
        {R(AsmSI), Mem(2, 2), I(-7)},
        {R(AsmDI), R(AsmCX), I(1000)},
        {R(AsmECX), Mem(4, 3), I(100000)},
        {R(AsmEDX), R(AsmEBX), I32(3)},
    };
    for (const auto& ops : imul) {
        cases.push_back({0xD00, ops, "imul"});
    }
    // The two-operand immediate forms name the register twice; the decoder lists it twice.
    cases.push_back({0xD00, {R(AsmCX), I(100)}, "imul", 0, true});
    cases.push_back({0xD00, {R(AsmEAX), I(10)}, "imul", 0, true});
    cases.push_back({0xD00, {R(AsmDX), I(1000)}, "imul", 0, true});
    cases.push_back({0xD00, {R(AsmESI), I32(5)}, "imul", 0, true});
    cases.push_back({0xC00, {R(AsmEBX)}, "bswap"});
    cases.push_back({0xB00, {I(16), I(0)}, "enter"});
    // The first field is 16 bits wide, so -2 is stored as FFFE and has to be compared within the
    // field's width.
    cases.push_back({0xB01, {I(-2), I(3)}, "enter"});
    CheckAll(cases);
}

TEST(AssemblerDecode, PortsAndInterrupts)
{
    // For "in" the accumulator comes first and the port second, and "out" is the reverse; the port
    // is an immediate byte or DX. Interrupts 3 and 4 are expected as the dedicated instructions
    // "int3" and "into", which show no number, so those rows compare the mnemonic only. Interrupt
    // -128 is the byte 80.
    std::vector<DecodeCase> cases = {
        {0xE00, {R(AsmAL), I(0x60)}, "in"},   {0xE00, {R(AsmAX), I(0x61)}, "in"},
        {0xE00, {R(AsmEAX), I(0x62)}, "in"},  {0xE00, {R(AsmAL), R(AsmDX)}, "in"},
        {0xE00, {R(AsmAX), R(AsmDX)}, "in"},  {0xE00, {R(AsmEAX), R(AsmDX)}, "in"},
        {0xF00, {I(0x60), R(AsmAL)}, "out"},  {0xF00, {I(0x61), R(AsmAX)}, "out"},
        {0xF00, {I(0x62), R(AsmEAX)}, "out"}, {0xF00, {R(AsmDX), R(AsmAL)}, "out"},
        {0xF00, {R(AsmDX), R(AsmAX)}, "out"}, {0xF00, {R(AsmDX), R(AsmEAX)}, "out"},
        {0x1000, {I(0x21)}, "int"},           {0x1000, {I(-128)}, "int"},
        {0x1000, {I(3)}, "int3", 0, true},    {0x1000, {I(4)}, "into", 0, true},
    };
    CheckAll(cases);
}

TEST(AssemblerDecode, Branches)
{
    std::vector<DecodeCase> cases;
    for (int cc = 0; cc < 16; ++cc) {
        const std::string name = std::string("j") + ConditionSuffix[cc];
        // The distances are relative to the end of the instruction, not to its start. -100 fits a
        // signed byte, 1000 needs more than a byte, and -100000 more than 16 bits.
        cases.push_back({0x1100 + cc, {I(-100)}, name});
        cases.push_back({0x1100 + cc, {I(1000)}, name});
        cases.push_back({0x1100 + cc, {I(-100000)}, name});
        cases.push_back({0x1100 + cc, {I32(4)}, name});
    }
    // 66 does not turn E3 into a CX test (that would take 67), so both members decode as the ECX test.
    cases.push_back({0x1200, {I(10)}, "jecxz"});
    cases.push_back({0x1201, {I(-10)}, "jecxz"});
    cases.push_back({0x1300, {I(-300)}, "call"});
    cases.push_back({0x1300, {I(0x123456)}, "call"});
    cases.push_back({0x1300, {I32(0)}, "call"});
    cases.push_back({0x1300, {R(AsmBX)}, "call"});
    cases.push_back({0x1300, {Mem(2, 2)}, "call"});
    cases.push_back({0x1300, {R(AsmEAX)}, "call"});
    cases.push_back({0x1300, {Mem(4, 5)}, "call"});
    // 127 is the largest forward distance in a signed byte, and -32768 and 32768 lie on either
    // side of the signed 16-bit limit.
    cases.push_back({0x1400, {I(127)}, "jmp"});
    cases.push_back({0x1400, {I(-32768)}, "jmp"});
    cases.push_back({0x1400, {I(32768)}, "jmp"});
    cases.push_back({0x1400, {I32(-5)}, "jmp"});
    cases.push_back({0x1400, {R(AsmSI)}, "jmp"});
    cases.push_back({0x1400, {Mem(2, 3)}, "jmp"});
    cases.push_back({0x1400, {R(AsmEDI)}, "jmp"});
    cases.push_back({0x1400, {Mem(4, 1)}, "jmp"});
    // The loop instructions have only a byte displacement, so -128 is the farthest they reach
    // backwards.
    cases.push_back({0x1500, {I(-5)}, "loopne"});
    cases.push_back({0x1501, {I(5)}, "loope"});
    cases.push_back({0x1502, {I(-128)}, "loop"});
    CheckAll(cases);
}

TEST(AssemblerDecode, Moves)
{
    std::vector<DecodeCase> cases;
    // The absolute rows with AL, AX and EAX can use the processor's short accumulator encodings,
    // while the last two, with ECX and EDX, must take the general form. The decoder shows both as
    // memory without a base, so one comparison serves them all.
    const std::vector<std::vector<CAsmOperand>> mov = {
        {R(AsmAL), A(0x401000, 1)},  {R(AsmAX), A(0x401002, 2)}, {R(AsmEAX), A(0x401004, 4)},
        {A(0x401000, 1), R(AsmAL)},  {A(0x401002, 2), R(AsmAX)}, {A(0x401004, 4), R(AsmEAX)},
        {R(AsmDH), I(-5)},           {R(AsmBP), I(0x1234)},      {R(AsmESI), I(-100000)},
        {R(AsmEDI), I32(1)},         {Mem(1, 0), I(9)},          {Mem(2, 1), I(-300)},
        {Mem(4, 2), I(0x12345678)},  {Mem(4, 3), I32(0)},        {Mem(1, 4), R(AsmCH)},
        {R(AsmBL), R(AsmAH)},        {Mem(2, 5), R(AsmDI)},      {R(AsmCX), R(AsmSP)},
        {Mem(4, 0), R(AsmEBP)},      {R(AsmECX), R(AsmEDX)},     {R(AsmDL), Mem(1, 1)},
        {R(AsmBX), Mem(2, 2)},       {R(AsmEBX), Mem(4, 3)},     {R(AsmECX), A(0x401000, 4)},
        {A(0x401000, 4), R(AsmEDX)},
    };
    for (const auto& ops : mov) {
        cases.push_back({0x1600, ops, "mov"});
    }
    // The source is narrower than the destination: byte to word, byte to doubleword, then word to
    // doubleword. The memory size is therefore that of the source.
    const char* const extend[] = {"movzx", "movsx"};
    for (int k = 0; k < 2; ++k) {
        cases.push_back({0x1700 + k, {R(AsmAX), R(AsmBL)}, extend[k]});
        cases.push_back({0x1700 + k, {R(AsmSI), Mem(1, k)}, extend[k]});
        cases.push_back({0x1700 + k, {R(AsmEAX), R(AsmCH)}, extend[k]});
        cases.push_back({0x1700 + k, {R(AsmEDX), Mem(1, k + 1)}, extend[k]});
        cases.push_back({0x1700 + k, {R(AsmECX), R(AsmDI)}, extend[k]});
        cases.push_back({0x1700 + k, {R(AsmEBP), Mem(2, k + 2)}, extend[k]});
    }
    // The condition number also picks the memory shape, so the sixteen conditions pass through all
    // six shapes. The set instructions write a single byte and have only byte operands.
    for (int cc = 0; cc < 16; ++cc) {
        const std::string cmov = std::string("cmov") + ConditionSuffix[cc];
        cases.push_back({0x2100 + cc, {R(AsmAX), R(AsmDX)}, cmov});
        cases.push_back({0x2100 + cc, {R(AsmBX), Mem(2, cc)}, cmov});
        cases.push_back({0x2100 + cc, {R(AsmESI), R(AsmEDI)}, cmov});
        cases.push_back({0x2100 + cc, {R(AsmEAX), Mem(4, cc + 1)}, cmov});
        const std::string set = std::string("set") + ConditionSuffix[cc];
        cases.push_back({0x1C00 + cc, {R(AsmBH)}, set});
        cases.push_back({0x1C00 + cc, {Mem(1, cc)}, set});
    }
    CheckAll(cases);
}

TEST(AssemblerDecode, StackAndReturn)
{
    // The address -4 is FFFFFFFC, which checks that an address with its top bit set keeps its sign
    // in the comparison. A return with 0 bytes is compared by mnemonic alone, so it may decode as
    // the plain return; -4 is held in a 16-bit field as FFFC.
    std::vector<DecodeCase> cases = {
        {0x1800, {A(0x401000, 2)}, "pop"},
        {0x1800, {A(0x401000, 4)}, "pop"},
        {0x1800, {R(AsmBX)}, "pop"},
        {0x1800, {R(AsmEBP)}, "pop"},
        {0x1900, {A(0x401000, 2)}, "push"},
        {0x1900, {A(-4, 4)}, "push"},
        {0x1900, {R(AsmCX)}, "push"},
        {0x1900, {R(AsmESP)}, "push"},
        {0x1900, {I(-1)}, "push"},
        {0x1900, {I(-1000)}, "push"},
        {0x1900, {I(-100000)}, "push"},
        {0x1900, {I32(7)}, "push"},
        {0x1B00, {}, "ret"},
        {0x1B01, {}, "retf"},
        {0x1B00, {I(0)}, "ret", 0, true},
        {0x1B00, {I(12)}, "ret"},
        {0x1B01, {I(0)}, "retf", 0, true},
        {0x1B01, {I(-4)}, "retf"},
    };
    CheckAll(cases);
}

TEST(AssemblerDecode, Shifts)
{
    // The position is the member number, not the processor's group digit: sar is member 6 here,
    // but digit 7 in the instruction.
    const char* const names[] = {"rol", "ror", "rcl", "rcr", "shl", "shr", "sar"};
    std::vector<DecodeCase> cases;
    for (int k = 0; k < 7; ++k) {
        // Three ways to give the count: 1, which has an opcode of its own, the CL register, and an
        // immediate byte. The -1 row stores the byte FF.
        const std::vector<std::vector<CAsmOperand>> forms = {
            {R(AsmAL), I(1)},          {Mem(2, k), I(1)},    {R(AsmEDX), I(1)},
            {Mem(1, k + 1), R(AsmCL)}, {R(AsmSI), R(AsmCL)}, {Mem(4, k + 2), R(AsmCL)},
            {R(AsmBH), I(3)},          {R(AsmDI), I(15)},    {Mem(4, k + 3), I(-1)},
        };
        for (const auto& ops : forms) {
            cases.push_back({0x1A00 + k, ops, names[k]});
        }
    }
    // Double shifts take a third operand, the count, as an immediate or in CL.
    const char* const doubles[] = {"shld", "shrd"};
    for (int k = 0; k < 2; ++k) {
        cases.push_back({0x1D00 + k, {R(AsmAX), R(AsmBX), I(4)}, doubles[k]});
        cases.push_back({0x1D00 + k, {Mem(4, k), R(AsmECX), I(31)}, doubles[k]});
        cases.push_back({0x1D00 + k, {Mem(2, k + 1), R(AsmDX), R(AsmCL)}, doubles[k]});
        cases.push_back({0x1D00 + k, {R(AsmESI), R(AsmEDI), R(AsmCL)}, doubles[k]});
    }
    CheckAll(cases);
}

TEST(AssemblerDecode, TestAndExchange)
{
    // Immediates cover the accumulator and general forms. Only register-then-memory rows are
    // marked swapped; pairs of registers and memory-then-register rows are listed by the decoder
    // as they were passed.
    std::vector<DecodeCase> cases = {
        {0x1E00, {R(AsmAL), I(-1)}, "test"},
        {0x1E00, {R(AsmAX), I(0x100)}, "test"},
        {0x1E00, {R(AsmEAX), I(1)}, "test"},
        {0x1E00, {Mem(1, 0), I(0x40)}, "test"},
        {0x1E00, {R(AsmCX), I(-2)}, "test"},
        {0x1E00, {Mem(4, 1), I(0x10000)}, "test"},
        {0x1E00, {Mem(1, 2), R(AsmDL)}, "test"},
        {0x1E00, {R(AsmBX), R(AsmSI)}, "test"},
        {0x1E00, {Mem(4, 3), R(AsmEBP)}, "test"},
        // (register, r/m) shares the opcode of (r/m, register): the decoder lists the r/m first.
        {0x1E00, {R(AsmCH), Mem(1, 4)}, "test", 0, false, true},
        {0x1E00, {R(AsmDI), Mem(2, 5)}, "test", 0, false, true},
        {0x1E00, {R(AsmEDX), Mem(4, 0)}, "test", 0, false, true},
        {0x1F00, {R(AsmBL), R(AsmAH)}, "xchg"},
        {0x1F00, {Mem(1, 1), R(AsmCL)}, "xchg"},
        {0x1F00, {Mem(2, 2), R(AsmBP)}, "xchg"},
        {0x1F00, {Mem(4, 3), R(AsmEDI)}, "xchg"},
        {0x1F00, {R(AsmDL), Mem(1, 4)}, "xchg", 0, false, true},
        {0x1F00, {R(AsmSI), Mem(2, 5)}, "xchg", 0, false, true},
        {0x1F00, {R(AsmEBX), Mem(4, 0)}, "xchg", 0, false, true},
        {0x1F00, {R(AsmESI), R(AsmEDI)}, "xchg"},
    };
    // The one-byte accumulator forms name the other register.
    for (const auto& ops : std::vector<std::vector<CAsmOperand>>{
             {R(AsmAX), R(AsmCX)}, {R(AsmEAX), R(AsmEDI)}, {R(AsmBX), R(AsmAX)}, {R(AsmESP), R(AsmEAX)}}) {
        cases.push_back({0x1F00, ops, "xchg", 0, true});
    }
    CheckAll(cases);
}

TEST(AssemblerDecode, Mmx)
{
    std::vector<DecodeCase> cases;
    // The memory operand is declared with 4 bytes but the decoder reports 8, hence the size
    // override in the memory rows throughout this test.
    const char* const unpack[] = {"punpcklbw", "punpcklwd", "punpckldq"};
    for (int k = 0; k < 3; ++k) {
        cases.push_back({0x2200 + k, {R(AsmMM0), R(AsmMM7)}, unpack[k]});
        cases.push_back({0x2200 + k, {R(AsmMM3), Mem(4, k)}, unpack[k], 8});
    }
    const char* const ops[] = {
        "packsswb", "pcmpgtb", "pcmpgtw", "pcmpgtd", "packuswb", "punpckhbw", "punpckhwd", "punpckhdq", "packssdw",
        "pcmpeqb",  "pcmpeqw", "pcmpeqd", "pmullw",  "psubusb",  "psubusw",   "pand",      "paddusb",   "paddusw",
        "pandn",    "pmulhw",  "psubsb",  "psubsw",  "por",      "paddsb",    "paddsw",    "pxor",      "pmaddwd",
        "psubb",    "psubw",   "psubd",   "paddb",   "paddw",    "paddd",
    };
    // The counter reaches 32 and Mem() wraps it, so the memory rows keep cycling through the six
    // shapes.
    for (int k = 0; k < 33; ++k) {
        cases.push_back({0x2300 + k, {R(AsmMM1), R(AsmMM2)}, ops[k]});
        cases.push_back({0x2300 + k, {R(AsmMM6), Mem(4, k)}, ops[k], 8});
    }
    cases.push_back({0x2400, {R(AsmMM1), R(AsmMM5)}, "movq"});
    cases.push_back({0x2400, {R(AsmMM2), Mem(4, 1)}, "movq", 8});
    cases.push_back({0x2400, {Mem(4, 2), R(AsmMM4)}, "movq", 8});
    // This move is 32 bits wide, so the declared size of 4 already agrees and no override is
    // needed.
    cases.push_back({0x2500, {R(AsmMM0), R(AsmEDX)}, "movd"});
    cases.push_back({0x2500, {R(AsmMM7), Mem(4, 3)}, "movd"});
    cases.push_back({0x2500, {R(AsmEBX), R(AsmMM3)}, "movd"});
    cases.push_back({0x2500, {Mem(4, 4), R(AsmMM2)}, "movd"});
    const char* const shifts[] = {"psrlw", "psrld", "psrlq", "psraw", "psrad", "psllw", "pslld", "psllq"};
    for (int k = 0; k < 8; ++k) {
        cases.push_back({0x2600 + k, {R(AsmMM2), R(AsmMM3)}, shifts[k]});
        cases.push_back({0x2600 + k, {R(AsmMM4), Mem(4, k)}, shifts[k], 8});
        cases.push_back({0x2600 + k, {R(AsmMM5), I(7)}, shifts[k]});
    }
    CheckAll(cases);
}

// Every memory shape the r/m encoder knows, on one instruction, including the kind that forces a 32-bit
// displacement and the indexed form without a base.
TEST(AssemblerDecode, MemoryShapes)
{
    // The values sit where the encoding changes: 127 and -128 fit a byte displacement, 128 does
    // not. EBP without a displacement still needs one, because its short form means an absolute
    // address, and ESP needs a SIB byte. In the rows with base 0 the register must come back as an
    // index, since Same() tells base and index apart.
    const std::vector<CAsmOperand> shapes = {
        M(0, 0x12345678, 4),
        M(AsmEAX, 0, 4),
        M(AsmEAX, 127, 4),
        M(AsmEAX, -128, 4),
        M(AsmEAX, 128, 4),
        M(AsmESP, 0, 4),
        M(AsmESP, -1, 4),
        M(AsmESP, 0x7FFFFFFF, 4),
        M(AsmEBP, 0, 4),
        M(AsmEBP, 100, 4),
        M(AsmEBP, -1000, 4),
        AsmMemDisp32(AsmECX, 0, 4),
        AsmMemDisp32(AsmESP, 4, 4),
        AsmMemDisp32(0, 8, 4),
        MX(AsmEDX, AsmEBX, 1, 0, 4),
        MX(AsmEBP, AsmEDI, 2, 0, 4),
        MX(AsmESP, AsmEAX, 4, 1, 4),
        MX(AsmESI, AsmEBP, 8, -200, 4),
        MX(0, AsmECX, 4, 0, 4),
        MX(0, AsmEAX, 1, -4, 4),
        CAsmOperand{AsmMemoryDisp32, AsmEBX, AsmESI, 2, 0, 4},
    };
    std::vector<DecodeCase> cases;
    for (const CAsmOperand& m : shapes) {
        // Loading and storing test both directions. ECX and EDX are used because the accumulator
        // could take a short absolute encoding and bypass the r/m encoder.
        cases.push_back({0x1600, {R(AsmECX), m}, "mov"});
        cases.push_back({0x1600, {m, R(AsmEDX)}, "mov"});
    }
    CheckAll(cases);
}

// Random ids and operand records, mostly malformed: every call either appends one whole instruction that the
// decoder reads back at exactly the returned length, or appends nothing.
TEST(AssemblerDecode, RandomOperandsAppendWholeInstructionsOrNothing)
{
    // Besides real registers there are 24, 40, 72 and 136, each just past the eight registers of
    // its class, as well as 0 for none and -1.
    const int32_t registers[] = {0,      AsmAL,  AsmBH,  24, AsmAX,  AsmSP,  40,  AsmEAX,
                                 AsmESP, AsmEBP, AsmEDI, 72, AsmMM0, AsmMM7, 136, -1};
    // Chosen around the signed-byte and signed 16-bit limits, where the choice of field width
    // changes.
    const int32_t values[] = {0, 1, -1, 3, 4, 127, 128, -128, -129, 255, 32767, 32768, -32769, 0x12345678};
    const int32_t scales[] = {0, 1, 2, 3, 4, 8};
    const int32_t sizes[] = {0, 1, 2, 3, 4, 8};
    // The fixed seed makes a failure come back on the next run.
    std::mt19937 rng(12345);
    // The list is taken by reference so that it stays an array; passed as a pointer, the sizeof
    // division would no longer give its length.
    auto pick = [&rng](const auto& list) { return list[rng() % (sizeof(list) / sizeof(list[0]))]; };
    auto randomOperand = [&]() {
        CAsmOperand op;
        op.kind = static_cast<int32_t>(rng() % 6);
        op.reg = pick(registers);
        op.index = rng() % 3 == 0 ? pick(registers) : 0;
        op.scale = pick(scales);
        op.value = pick(values);
        // Three register operands in four get the size that belongs to their code. With sizes
        // drawn freely, far fewer operands would fit together and most calls would end in a
        // refusal.
        op.size = op.kind == AsmRegister && rng() % 4 != 0 ? AsmReg(op.reg).size : pick(sizes);
        return op;
    };

    Decoder decoder;
    ASSERT_TRUE(decoder.Ok());
    csh handle;
    ASSERT_EQ(cs_open(CS_ARCH_X86, CS_MODE_32, &handle), CS_ERR_OK);
    int accepted = 0;
    for (int round = 0; round < 200000; ++round) {
        // Families run from 0 to 40, past both ends of the 1 to 38 used in the tables above. Three
        // ids in four have a member below 40, where most valid members lie; the rest range over
        // the whole byte.
        const int32_t id = static_cast<int32_t>((rng() % 41) << 8 | (rng() % 4 == 0 ? rng() % 256 : rng() % 40));
        const int count = static_cast<int>(rng() % 5);
        // Four operands are always built, so that each count from 0 to 4 is backed by real
        // elements.
        const CAsmOperand ops[4] = {randomOperand(), randomOperand(), randomOperand(), randomOperand()};
        CAssembler a;
        // A one-byte nop goes in first, so that a refused call can be seen to leave existing code
        // alone.
        a.Assemble(0x10B);
        const int n = a.Assemble(id, count, ops);
        // Covers both outcomes: a refusal returns 0 and the size stays 1, while an accepted call
        // grows the code by exactly the returned length.
        ASSERT_EQ(a.GetSize(), 1u + static_cast<size_t>(n)) << std::hex << id;
        ASSERT_EQ(a.GetCode()[0], 0x90);
        if (n == 0) {
            continue;
        }
        ++accepted;
        // 15 bytes is the processor's limit for one instruction.
        ASSERT_LE(n, 15);
        // Bytes that no current processor decodes, or prefixes alone: pinned by bytes elsewhere.
        const int family = id >> 8;
        // These have already been counted as accepted and passed the size checks; only the
        // decoding is left out.
        if (id == 0x800 || family == 32 || (id >= 0x12B && id <= 0x12D)) {
            continue;
        }
        cs_insn* insn = nullptr;
        // Starts one byte in, to skip the nop.
        const size_t decoded = cs_disasm(handle, a.GetCode().data() + 1, static_cast<size_t>(n), Address, 0, &insn);
        EXPECT_EQ(decoded, 1u) << "id " << std::hex << id;
        if (decoded > 0) {
            EXPECT_EQ(insn[0].size, static_cast<size_t>(n)) << "id " << std::hex << id << " " << insn[0].mnemonic;
            cs_free(insn, decoded);
        }
    }
    cs_close(&handle);
    EXPECT_GT(accepted, 2000); // the sweep must reach the encoders, not only the refusals
}

} // namespace
