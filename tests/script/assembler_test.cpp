// Exact bytes of the assembler's encodings, its refusals and the promise that a refusal appends nothing.
#include "script/assembler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace assembler_test {

// Prints two upper-case hex digits for each byte with single spaces between, so n bytes give 3n -
// 1 characters and an empty buffer gives an empty string. GoldenBytes counts the bytes back from
// that length.
std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string out;
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, i == 0 ? "%02X" : " %02X", bytes[i]);
        out += buf;
    }
    return out;
}

CAsmOperand R(int32_t code)
{
    return AsmReg(code);
}
// An immediate whose width the assembler may choose by value: push 1 becomes 6A 01, push 1000 the
// 16-bit form 66 68 E8 03.
CAsmOperand I(int32_t v)
{
    return AsmImm(v);
}
// An immediate that asks for the 32-bit form, called the imm32 kind or kind-3 in the case names.
// push 1 becomes 68 01 00 00 00 instead of 6A 01, and a shift count of this kind is refused.
CAsmOperand I32(int32_t v)
{
    return AsmImm32(v);
}
CAsmOperand M(int32_t base, int32_t disp, int32_t size = 4)
{
    return AsmMem(base, disp, size);
}
// Keeps a four-byte displacement where M would need none: [ebx] becomes 83 00 00 00 00 here, while
// call [ebx] through M is just FF 13.
CAsmOperand M32(int32_t base, int32_t disp, int32_t size = 4)
{
    return AsmMemDisp32(base, disp, size);
}
// A base of 0 means no base register, which costs a four-byte displacement: [esi*4+10h] becomes 04
// B5 10 00 00 00.
CAsmOperand MX(int32_t base, int32_t index, int32_t scale, int32_t disp, int32_t size = 4)
{
    return AsmMemIndexed(base, index, scale, disp, size);
}
CAsmOperand A(int32_t address, int32_t size = 4)
{
    return AsmAbs(address, size);
}

struct GoldenCase
{
    const char* what;
    int32_t id;
    std::vector<CAsmOperand> ops;
    const char* bytes; // expected hex, "" for a refusal
};

// Uses a fresh CAssembler so that the text holds this one instruction. The assembler's own count
// comes back through returned, to be compared with what was really written.
std::string AssembleHex(const GoldenCase& c, int& returned)
{
    CAssembler a;
    returned = a.Assemble(c.id, static_cast<int>(c.ops.size()), c.ops.data());
    return Hex(a.GetCode());
}

// The second byte of an id is the family and the low byte the member. In the arithmetic family the
// member also reaches the reg field: cmp is 0x307, so [ebx+8] gets ModRM 7B, which is mod 1, reg
// 7, rm 3. Branches with a plain immediate take the shortest signed width they have a form for:
// jmp 5 fits rel8, jmp 200 is past 127 and becomes rel16 with a 66 prefix, jmp 100000 needs rel32.
// call has no rel8 form, so call 5 starts at rel16.
const GoldenCase GoldenCases[] = {
    // Arithmetic: the accumulator forms win, even for small immediates on EAX.
    {"add eax, 1", 0x300, {R(AsmEAX), I(1)}, "05 01 00 00 00"},
    {"add ecx, 1", 0x300, {R(AsmECX), I(1)}, "83 C1 01"},
    {"add ax, 1", 0x300, {R(AsmAX), I(1)}, "66 05 01 00"},
    {"add eax, imm32 kind", 0x300, {R(AsmEAX), I32(1)}, "05 01 00 00 00"},
    {"add ecx, imm32 kind", 0x300, {R(AsmECX), I32(1)}, "81 C1 01 00 00 00"},
    {"cmp [ebx+8], -1", 0x307, {M(AsmEBX, 8), I(-1)}, "83 7B 08 FF"},
    {"sub cx, 300", 0x305, {R(AsmCX), I(300)}, "66 81 E9 2C 01"},
    {"xor edx, ebx", 0x306, {R(AsmEDX), R(AsmEBX)}, "31 DA"},
    {"or cl, [esi]", 0x301, {R(AsmCL), M(AsmESI, 0, 1)}, "0A 0E"},
    // Memory forms.
    {"mov eax, [ebp]", 0x1600, {R(AsmEAX), M(AsmEBP, 0)}, "8B 45 00"},
    {"mov eax, [esp]", 0x1600, {R(AsmEAX), M(AsmESP, 0)}, "8B 04 24"},
    {"mov eax, [esp+4]", 0x1600, {R(AsmEAX), M(AsmESP, 4)}, "8B 44 24 04"},
    {"mov eax, [esp+200h]", 0x1600, {R(AsmEAX), M(AsmESP, 0x200)}, "8B 84 24 00 02 00 00"},
    {"mov eax, [ebx] disp32", 0x1600, {R(AsmEAX), M32(AsmEBX, 0)}, "8B 83 00 00 00 00"},
    {"mov eax, [ebx+esi*4+1000h]", 0x1600, {R(AsmEAX), MX(AsmEBX, AsmESI, 4, 0x1000)}, "8B 84 B3 00 10 00 00"},
    {"mov eax, [ebx+esi*2]", 0x1600, {R(AsmEAX), MX(AsmEBX, AsmESI, 2, 0)}, "8B 04 73"},
    {"mov eax, [ebp+esi*8]", 0x1600, {R(AsmEAX), MX(AsmEBP, AsmESI, 8, 0)}, "8B 44 F5 00"},
    {"mov eax, [ecx+edi-4]", 0x1600, {R(AsmEAX), MX(AsmECX, AsmEDI, 1, -4)}, "8B 44 39 FC"},
    {"mov eax, [esi*4+10h] (no base)", 0x1600, {R(AsmEAX), MX(0, AsmESI, 4, 0x10)}, "8B 04 B5 10 00 00 00"},
    {"mov ecx, [401000h]", 0x1600, {R(AsmECX), A(0x401000)}, "8B 0D 00 10 40 00"},
    {"mov eax, [401000h]", 0x1600, {R(AsmEAX), A(0x401000)}, "A1 00 10 40 00"},
    {"mov [401000h], ax", 0x1600, {A(0x401000, 2), R(AsmAX)}, "66 A3 00 10 40 00"},
    {"mov al, [401000h]", 0x1600, {R(AsmAL), A(0x401000, 1)}, "A0 00 10 40 00"},
    {"mov ecx, 12345678h", 0x1600, {R(AsmECX), I(0x12345678)}, "B9 78 56 34 12"},
    {"mov dword [eax], 5", 0x1600, {M(AsmEAX, 0), I(5)}, "C7 00 05 00 00 00"},
    {"mov byte [eax], 5", 0x1600, {M(AsmEAX, 0, 1), I(5)}, "C6 00 05"},
    {"mov [edi+8], ecx", 0x1600, {M(AsmEDI, 8), R(AsmECX)}, "89 4F 08"},
    // Interrupts.
    {"int 3", 0x1000, {I(3)}, "CC"},
    {"int 4", 0x1000, {I(4)}, "CE"},
    {"int 21h", 0x1000, {I(0x21)}, "CD 21"},
    // Branches: the displacement is written as given.
    {"jmp rel8", 0x1400, {I(5)}, "EB 05"},
    {"jmp 200 (rel16)", 0x1400, {I(200)}, "66 E9 C8 00"},
    {"jmp 100000", 0x1400, {I(100000)}, "E9 A0 86 01 00"},
    {"jmp 5 imm32 kind", 0x1400, {I32(5)}, "E9 05 00 00 00"},
    {"jmp eax", 0x1400, {R(AsmEAX)}, "FF E0"},
    {"call 5", 0x1300, {I(5)}, "66 E8 05 00"},
    {"call imm32 kind", 0x1300, {I32(-5)}, "E8 FB FF FF FF"},
    {"call [ebx]", 0x1300, {M(AsmEBX, 0)}, "FF 13"},
    {"je rel8", 0x1104, {I(-2)}, "74 FE"},
    {"jg rel32", 0x110F, {I32(0x100)}, "0F 8F 00 01 00 00"},
    {"jne rel16", 0x1105, {I(0x1234)}, "66 0F 85 34 12"},
    {"jcxz", 0x1200, {I(3)}, "66 E3 03"},
    {"jecxz", 0x1201, {I(3)}, "E3 03"},
    {"loop", 0x1502, {I(-3)}, "E2 FD"},
    // Stack.
    {"push 1", 0x1900, {I(1)}, "6A 01"},
    {"push 1000", 0x1900, {I(1000)}, "66 68 E8 03"},
    {"push 100000", 0x1900, {I(100000)}, "68 A0 86 01 00"},
    {"push imm32 kind", 0x1900, {I32(1)}, "68 01 00 00 00"},
    {"push [401000h]", 0x1900, {A(0x401000)}, "FF 35 00 10 40 00"},
    {"push ebp", 0x1900, {R(AsmEBP)}, "55"},
    {"push si", 0x1900, {R(AsmSI)}, "66 56"},
    {"pop edi", 0x1800, {R(AsmEDI)}, "5F"},
    {"pop word [401000h]", 0x1800, {A(0x401000, 2)}, "66 8F 05 00 10 40 00"},
    {"ret", 0x1B00, {}, "C3"},
    {"ret 0", 0x1B00, {I(0)}, "C3"},
    {"ret 8", 0x1B00, {I(8)}, "C2 08 00"},
    {"retf 8", 0x1B01, {I(8)}, "CA 08 00"},
    {"retf", 0x1B01, {}, "CB"},
    {"enter 16, 0", 0xB00, {I(16), I(0)}, "66 C8 10 00 00"},
    {"enter (B01)", 0xB01, {I(16), I(1)}, "66 C8 10 00 01"},
    // Exchange.
    {"xchg eax, ecx", 0x1F00, {R(AsmEAX), R(AsmECX)}, "91"},
    {"xchg ecx, eax", 0x1F00, {R(AsmECX), R(AsmEAX)}, "91"},
    {"xchg eax, eax", 0x1F00, {R(AsmEAX), R(AsmEAX)}, "90"},
    {"xchg ax, dx", 0x1F00, {R(AsmAX), R(AsmDX)}, "66 92"},
    {"xchg bl, cl", 0x1F00, {R(AsmBL), R(AsmCL)}, "86 CB"},
    // Shifts.
    {"shl eax, 1", 0x1A04, {R(AsmEAX), I(1)}, "D1 E0"},
    {"shl eax, cl", 0x1A04, {R(AsmEAX), R(AsmCL)}, "D3 E0"},
    {"shl eax, 4", 0x1A04, {R(AsmEAX), I(4)}, "C1 E0 04"},
    {"sar eax, 2", 0x1A06, {R(AsmEAX), I(2)}, "C1 F8 02"},
    {"rol byte [eax], 1", 0x1A00, {M(AsmEAX, 0, 1), I(1)}, "D0 00"},
    {"bt eax, 3", 0x700, {R(AsmEAX), I(3)}, "0F BA E0 03"},
    {"btc [eax], cx", 0x703, {M(AsmEAX, 0, 2), R(AsmCX)}, "66 0F BB 08"},
    {"psrlw mm1, 2", 0x2600, {R(AsmMM1), I(2)}, "0F 71 D1 02"},
    {"shld eax, ecx, 3", 0x1D00, {R(AsmEAX), R(AsmECX), I(3)}, "0F A4 C8 03"},
    {"shrd eax, ecx, cl", 0x1D01, {R(AsmEAX), R(AsmECX), R(AsmCL)}, "0F AD C8"},
    // Multiply.
    {"imul eax, ecx, 10", 0xD00, {R(AsmEAX), R(AsmECX), I(10)}, "6B C1 0A"},
    {"imul eax, 10", 0xD00, {R(AsmEAX), I(10)}, "6B C0 0A"},
    {"imul eax, 1000", 0xD00, {R(AsmEAX), I(1000)}, "69 C0 E8 03 00 00"},
    {"imul ecx", 0xD00, {R(AsmECX)}, "F7 E9"},
    // One-byte and two-byte members.
    {"movsw", 0x117, {}, "66 A5"},
    {"cwde", 0x10C, {}, "98"},
    {"cbw", 0x10D, {}, "66 98"},
    {"std", 0x135, {}, "FD"},
    {"aad", 0x200, {}, "D5 0A"},
    {"emms", 0x205, {}, "0F 77"},
    // The encodings chosen for the families whose bytes were left open.
    {"str ax", 0x500, {R(AsmAX)}, "66 0F 00 C8"},
    {"lmsw [eax]", 0x504, {M(AsmEAX, 0, 2)}, "66 0F 01 30"},
    {"movzx eax, cl", 0x1700, {R(AsmEAX), R(AsmCL)}, "0F B6 C1"},
    {"movzx ax, byte [esi]", 0x1700, {R(AsmAX), M(AsmESI, 0, 1)}, "66 0F B6 06"},
    {"movsx eax, word [esi+2]", 0x1701, {R(AsmEAX), M(AsmESI, 2, 2)}, "0F BF 46 02"},
    {"sete al", 0x1C04, {R(AsmAL)}, "0F 94 C0"},
    {"setg byte [ebx]", 0x1C0F, {M(AsmEBX, 0, 1)}, "0F 9F 03"},
    // The compare-and-exchange pair keeps the A6/A7 opcodes.
    {"cmpxchg (A7)", 0x800, {R(AsmECX), R(AsmEDX)}, "0F A7 D1"},
    {"cmpxchg byte (A6)", 0x800, {M(AsmEBX, 0, 1), R(AsmAL)}, "0F A6 03"},
    {"cmpxchg word (A7)", 0x800, {M(AsmEBX, 4, 2), R(AsmSI)}, "66 0F A7 73 04"},
    // The 0F 10-13 move pair, in all six forms.
    {"move 0F 10", 0x2000, {M(AsmEAX, 0, 1), R(AsmCL)}, "0F 10 08"},
    {"move 0F 11 word", 0x2000, {M(AsmEAX, 0, 2), R(AsmCX)}, "66 0F 11 08"},
    {"move 0F 11", 0x2000, {R(AsmEDX), R(AsmECX)}, "0F 11 CA"},
    {"move 0F 12", 0x2000, {R(AsmCL), M(AsmEAX, 0, 1)}, "0F 12 08"},
    {"move 0F 13 word", 0x2000, {R(AsmCX), M(AsmEAX, 0, 2)}, "66 0F 13 08"},
    {"move 0F 13", 0x2000, {R(AsmECX), M(AsmEAX, 0, 4)}, "0F 13 08"},
    {"xadd", 0x801, {M(AsmEAX, 0), R(AsmEDX)}, "0F C1 10"},
    // A family of one member takes every id of the family for it.
    {"mov under member FF", 0x16FF, {R(AsmEAX), R(AsmECX)}, "89 C8"},
    {"push under member 5", 0x1905, {I(1)}, "6A 01"},
    {"int under member 1", 0x1001, {I(3)}, "CC"},
};

TEST(Assembler, GoldenBytes)
{
    for (const GoldenCase& c : GoldenCases) {
        int returned = 0;
        const std::string hex = AssembleHex(c, returned);
        EXPECT_EQ(hex, c.bytes) << c.what;
        // Text of n bytes has 3n - 1 characters, so 14 characters give (14 + 1) / 3 = 5. An empty
        // text gives 0, which is also the count of a refusal.
        EXPECT_EQ(returned, static_cast<int>((hex.size() + 1) / 3)) << c.what;
    }
}

// Several rows sit just past a limit: 128 for a signed byte, member 0x136 after 0x135, family 39
// after 38. Others mix widths or give an operand kind the instruction has no form for. The bytes
// column is not read for these rows; the test below compares with its own NOP.
const GoldenCase RefusedCases[] = {
    {"add al, 200 (not an imm8)", 0x300, {R(AsmAL), I(200)}, ""},
    {"int 128", 0x1000, {I(128)}, ""},
    {"alu member 8", 0x308, {R(AsmEAX), I(1)}, ""},
    {"simple member one past the end", 0x136, {}, ""},
    {"arpl other id", 0x401, {R(AsmAX), R(AsmCX)}, ""},
    {"system member without an instruction", 0x505, {R(AsmAX)}, ""},
    {"family 39", 0x2700, {R(AsmEAX)}, ""},
    {"negative id", -1, {}, ""},
    {"mov with one operand", 0x1600, {R(AsmEAX)}, ""},
    {"enter with none", 0xB00, {}, ""},
    {"mov mixed widths", 0x1600, {R(AsmEAX), R(AsmCX)}, ""},
    {"mov imm to imm", 0x1600, {I(1), I(2)}, ""},
    {"mov al, 128", 0x1600, {R(AsmAL), I(128)}, ""},
    {"none operand", 0x900, {CAsmOperand{}}, ""},
    {"register of no known size", 0x300, {CAsmOperand{AsmRegister, AsmEAX, 0, 1, 0, 3}, I(1)}, ""},
    {"register code past the block's eight", 0x900, {CAsmOperand{AsmRegister, 72, 0, 1, 0, 4}}, ""},
    {"push [ebx]", 0x1900, {M(AsmEBX, 0)}, ""},
    {"pop [esi*4]", 0x1800, {MX(0, AsmESI, 4, 0)}, ""},
    {"loop with a kind-3 displacement", 0x1500, {I32(1)}, ""},
    {"jecxz rel16", 0x1201, {I(300)}, ""},
    {"ret 40000", 0x1B00, {I(40000)}, ""},
    {"shl by kind-3 count", 0x1A04, {R(AsmEAX), I32(4)}, ""},
    {"shift member 7", 0x1A07, {R(AsmEAX), I(1)}, ""},
    {"bswap ax", 0xC00, {R(AsmAX)}, ""},
    {"lea from a register", 0x604, {R(AsmEAX), R(AsmECX)}, ""},
    {"lea word memory to r32", 0x604, {R(AsmEAX), M(AsmEBX, 0, 2)}, ""},
    {"movq m8 (MMX memory is declared size 4)", 0x2400, {R(AsmMM0), M(AsmEAX, 0, 8)}, ""},
    {"mmx op member past the end", 0x2321, {R(AsmMM0), R(AsmMM1)}, ""},
    {"movsx from r32", 0x1701, {R(AsmEAX), R(AsmECX)}, ""},
    {"in from port 200", 0xE00, {R(AsmAL), I(200)}, ""},
    {"out to cl", 0xF00, {R(AsmCL), R(AsmAL)}, ""},
    {"imul3 with kind-3 into r16", 0xD00, {R(AsmAX), R(AsmCX), I32(5)}, ""},
};

TEST(Assembler, RefusalsAppendNothing)
{
    for (const GoldenCase& c : RefusedCases) {
        CAssembler a;
        ASSERT_EQ(a.Assemble(0x10B), 1); // a NOP already in the buffer must survive untouched
        EXPECT_EQ(a.Assemble(c.id, static_cast<int>(c.ops.size()), c.ops.data()), 0) << c.what;
        EXPECT_EQ(Hex(a.GetCode()), "90") << c.what;
    }
}

// Each operand count has its own handler table; a family answers only the counts it has forms for, and every
// other entry refuses whatever it is given.
TEST(Assembler, FamiliesAnswerOnlyTheOperandCountsTheyHaveFormsFor)
{
    // Indexed by operand count, with family numbers in each set. Family 13, imul, has forms for
    // one, two and three operands, family 27, the returns, for none and one. Family 0 is in no set
    // and has to refuse at each count. A form with a new operand count needs its family added
    // here.
    const std::set<int> withHandler[4] = {
        {1, 2, 27},
        {5, 9, 10, 12, 13, 16, 17, 18, 19, 20, 21, 24, 25, 27, 28},
        {3, 4, 6, 7, 8, 11, 13, 14, 15, 22, 23, 26, 30, 31, 32, 33, 34, 35, 36, 37, 38},
        {13, 29},
    };
    // Each family in the table must accept at least one combination of these, hence the mix of
    // register widths, CL as a shift count, DX as a port, an MMX register, three immediates and
    // three memory sizes. A handler that needs anything else would look like a missing one.
    const CAsmOperand samples[] = {R(AsmEAX), R(AsmAL), R(AsmAX), R(AsmCL),     R(AsmDX),        R(AsmMM0),
                                   I(1),      I(1000),  I32(1),   M(AsmEBX, 0), M(AsmEBX, 0, 2), M(AsmEBX, 0, 1)};
    constexpr int kSamples = sizeof(samples) / sizeof(samples[0]);
    for (int count = 0; count <= 3; ++count) {
        int tuples = 1;
        for (int i = 0; i < count; ++i) {
            tuples *= kSamples;
        }
        for (int family = 0; family < 39; ++family) {
            bool accepted = false;
            for (int tuple = 0; tuple < tuples && !accepted; ++tuple) {
                CAsmOperand ops[3];
                // Reads the tuple number as digits in base 12, lowest first. For two operands,
                // tuple 15 gives 15 % 12 = 3, CL, and then 15 / 12 = 1, AL.
                for (int i = 0, rest = tuple; i < count; ++i, rest /= kSamples) {
                    ops[i] = samples[rest % kSamples];
                }
                CAssembler a;
                // Member 0 stands for its family, so the samples have to suit that member.
                accepted = a.Assemble(family << 8, count, ops) > 0;
            }
            EXPECT_EQ(accepted, withHandler[count].count(family) == 1)
                << "family " << family << ", " << count << " operands";
        }
    }
}

TEST(Assembler, OperandCountAboveThreeIsRefused)
{
    CAssembler a;
    // The first three alone would be a valid imul eax, ecx, 1, so it is the count that makes this
    // a refusal.
    const CAsmOperand ops[4] = {R(AsmEAX), R(AsmECX), I(1), I(2)};
    EXPECT_EQ(a.Assemble(0xD00, 4, ops), 0);
    EXPECT_EQ(a.GetSize(), 0u);
}

// An r/m operand that the encoder refuses must refuse the whole instruction: neither the prefix and opcode nor a
// following immediate may stay behind.
TEST(Assembler, RefusedMemoryOperandLeavesNoPartialInstruction)
{
    // The first five are addresses that ModRM and SIB bytes cannot express. Number 4 in the index
    // field means no index, which rules out ESP there, and the two scale bits stand for 1, 2, 4
    // and 8.
    const CAsmOperand badOperands[] = {
        MX(AsmEBX, AsmESP, 1, 0),                     // ESP cannot be an index
        MX(AsmEBX, AsmESI, 3, 0),                     // no such scale
        MX(AsmEBX, AsmCX, 1, 0),                      // index not a 32-bit register
        M(AsmBX, 0),                                  // base not a 32-bit register
        MX(AsmAL, AsmESI, 1, 0),                      // base not a 32-bit register, with an index
        CAsmOperand{AsmRegister, AsmEAX, 0, 1, 0, 3}, // register of no known size
    };
    struct Form
    {
        int32_t id;
        bool memoryFirst;
        CAsmOperand other;
    };
    // The shapes differ in what surrounds the r/m operand: one or two opcode bytes before it, and
    // no immediate, one byte or four bytes after it. Leftovers from either side of the refusal
    // would be noticed.
    const Form forms[] = {
        {0x300, true, I(1000)},    // 81 /0 id
        {0x300, true, I(1)},       // 83 /0 ib
        {0x300, false, R(AsmEAX)}, // 03 /r
        {0x1600, true, I(7)},      // C7 /0 id
        {0x700, true, I(3)},       // 0F BA /4 ib
        {0x1A04, true, I(3)},      // C1 /4 ib
        {0xD00, false, R(AsmECX)}, // 0F AF /r
    };
    for (const CAsmOperand& bad : badOperands) {
        for (const Form& f : forms) {
            CAssembler a;
            // The leading NOP also catches a refusal that empties the whole buffer instead of
            // going back to where the instruction began.
            a.Assemble(0x10B);
            const int n = f.memoryFirst ? a.Assemble(f.id, bad, f.other) : a.Assemble(f.id, f.other, bad);
            EXPECT_EQ(n, 0) << "id " << f.id << " kind " << bad.kind << " reg " << bad.reg;
            EXPECT_EQ(Hex(a.GetCode()), "90");
        }
    }
}

TEST(Assembler, EncodeModRMRefusalsAppendNothing)
{
    CAssembler a;
    EXPECT_EQ(MX(AsmEBX, AsmESP, 1, 0).EncodeModRM(a, 0), 0);
    EXPECT_EQ(MX(AsmEBX, AsmESI, 3, 0).EncodeModRM(a, 0), 0);
    EXPECT_EQ(I(5).EncodeModRM(a, 0), 0);
    // Three bits hold 0 to 7; an 8 shifted into place would spill into the mod bits.
    EXPECT_EQ(M(AsmEAX, 0).EncodeModRM(a, 8), 0); // reg field out of range
    EXPECT_EQ(a.GetSize(), 0u);

    EXPECT_EQ(M(AsmESP, 0x100).EncodeModRM(a, 1), 6);
    // Without a base the form is mod 0, rm 5 and four displacement bytes, however small the value:
    // reg 2 gives 15, then 10 00 00 00.
    EXPECT_EQ(M(0, 0x10).EncodeBaseDisp(a, 2), 5);
    // ModRM 1C is reg 3 with rm 4, which announces a SIB byte; 58 is scale 2, index EBX, base EAX.
    EXPECT_EQ(MX(AsmEAX, AsmEBX, 2, 0).EncodeIndexed(a, 3), 2);
    EXPECT_EQ(Hex(a.GetCode()), "8C 24 00 01 00 00 15 10 00 00 00 1C 58");
}

// A register's class follows from its code, a memory operand's from its size. An MMX register and
// an immediate have to stay out of the dword class.
TEST(Assembler, OperandClasses)
{
    EXPECT_TRUE(R(AsmBH).IsByteOperand());
    EXPECT_TRUE(M(AsmEAX, 0, 1).IsByteOperand());
    EXPECT_FALSE(M(AsmEAX, 0, 2).IsByteOperand());
    EXPECT_TRUE(R(AsmDI).IsWordOperand());
    EXPECT_TRUE(M32(0, 0, 4).IsDwordOperand());
    EXPECT_FALSE(R(AsmMM0).IsDwordOperand());
    EXPECT_FALSE(I(1).IsDwordOperand());

    // The ranges are signed: 255 fits into eight bits but would be sign-extended to -1, so it is
    // no imm8. I32(1) fails by its kind, not by its value.
    EXPECT_TRUE(I(-128).IsImm8());
    EXPECT_TRUE(I(127).IsImm8());
    EXPECT_FALSE(I(128).IsImm8());
    EXPECT_FALSE(I(255).IsImm8());
    EXPECT_FALSE(I32(1).IsImm8());
    EXPECT_TRUE(I(-32768).IsImm16());
    EXPECT_FALSE(I(32768).IsImm16());
    EXPECT_FALSE(I(65535).IsImm16());
}

TEST(Assembler, EmittingOperations)
{
    CAssembler a;
    // The value is cut to its low 16 bits, 5678, and written low byte first as 78 56.
    EXPECT_EQ(a.EmitWord(0x12345678), 2);
    EXPECT_EQ(a.EmitDword(-2), 4);
    // The argument acts as a flag: 0 writes nothing, 5 writes one 66.
    EXPECT_EQ(a.EmitOperandSizePrefix(0), 0);
    EXPECT_EQ(a.EmitOperandSizePrefix(5), 1);
    // Width class 1 is the 16-bit one, so the four bytes are 66, the opcode and 34 12.
    EXPECT_EQ(a.EmitOpImm(1, 0x05, I(0x1234)), 4);
    EXPECT_EQ(a.EmitOpImm(7, 0x90, I(0x1234)), 1); // unknown width class: neither prefix nor immediate
    EXPECT_EQ(a.Emit0FOp(2, 0xA2), 2);
    EXPECT_EQ(Hex(a.GetCode()), "78 56 FE FF FF FF 66 66 05 34 12 90 0F A2");

    CAssembler b;
    // Width class 0 keeps just the low byte of 0x1FF. F9 is mod 3, reg 7, rm 1 for CL.
    EXPECT_EQ(b.EmitOpModRMImm(0, 0x80, 7, R(AsmCL), I(0x1FF)), 3);
    EXPECT_EQ(b.EmitOpModRMImm8(1, 0x83, 0, M(AsmEAX, 0, 2), I(-1)), 4);
    // These helpers keep the same promise as Assemble: an ESP index or a scale of 5 leaves not
    // even the prefix or the opcode behind.
    EXPECT_EQ(b.EmitOpModRM(1, 0x83, 0, MX(AsmEAX, AsmESP, 1, 0)), 0);
    EXPECT_EQ(b.Emit0FOpModRM(1, 0xAF, 0, MX(AsmEAX, AsmESI, 5, 0)), 0);
    EXPECT_EQ(Hex(b.GetCode()), "80 F9 FF 66 83 00 FF");
}

TEST(Assembler, TakeCodeHandsOverAndStartsAfresh)
{
    CAssembler a;
    a.Assemble(0x1B00);
    // The bytes go to the caller and the assembler begins again at size 0, so the next instruction
    // is not appended to code already handed over.
    const std::vector<uint8_t> code = a.TakeCode();
    EXPECT_EQ(Hex(code), "C3");
    EXPECT_EQ(a.GetSize(), 0u);
    a.Assemble(0x10B);
    EXPECT_EQ(Hex(a.GetCode()), "90");
}

} // namespace
