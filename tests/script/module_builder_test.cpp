// The module builder: label patching, data references, native fix-ups, tables and the module file's bytes.
#include "script/module_builder.h"

#include "foundation/memory_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace module_builder_test {

// Each test drives a fresh CModuleBuilder through label, emit, data and table calls, closes it
// with Finish, and compares the image with offsets worked out by hand. Code offsets count from 1,
// because the builder puts one breakpoint byte in front of the first instruction. U32At picks
// little-endian words out of code, static data or file bytes, and EcoReader and ReadBack use it to
// parse what WriteEco produced. The failure tests go on past a refused call to Finish, since a
// builder that has met an error must not deliver a module.
std::array<uint32_t, 3> Reserved(const SScriptEventRow& row)
{
    return {row.reserved[0], row.reserved[1], row.reserved[2]};
}

// Assembles the word from single bytes, lowest first, so it needs neither alignment nor a
// little-endian host: bytes 45 43 4F 00 give 0x004F4345. The offset is not checked here, so
// callers make sure that four bytes exist from it on.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        v |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
    }
    return v;
}

// Reads the module file back word by word, independently of the builder's writer.
struct EcoReader
{
    // A reference, not a copy: the vector handed in must outlive the reader.
    const std::vector<uint8_t>& bytes;
    size_t pos = 0;

    // A read past the end records a test failure, returns 0 and leaves pos where it was. The
    // explicit check is needed as well, because EXPECT_LE does not leave the function and U32At
    // would index out of the vector.
    uint32_t Word()
    {
        EXPECT_LE(pos + 4, bytes.size());
        if (pos + 4 > bytes.size()) {
            return 0;
        }
        const uint32_t v = U32At(bytes, pos);
        pos += 4;
        return v;
    }
    // Same rule as Word: a block that does not fit is reported and comes back empty without moving
    // pos. A length of 0 is valid and also gives an empty vector.
    std::vector<uint8_t> Bytes(uint32_t n)
    {
        EXPECT_LE(pos + n, bytes.size());
        if (pos + n > bytes.size()) {
            return {};
        }
        std::vector<uint8_t> out(bytes.begin() + static_cast<long>(pos), bytes.begin() + static_cast<long>(pos + n));
        pos += n;
        return out;
    }
};

// Consumes the fields strictly in file order; each list is preceded by its count and each byte
// block by its size. Nothing in the file names a field, so a writer that swapped two of them would
// surface as a mismatch in the comparison with the original image.
CScriptImage ReadBack(const std::vector<uint8_t>& bytes)
{
    EcoReader r{bytes};
    CScriptImage m;
    // The bytes 'E', 'C', 'O', 0 read as one little-endian word.
    EXPECT_EQ(r.Word(), 0x004F4345u);
    EXPECT_EQ(r.Word(), 1u);
    m.instanceSize = r.Word();
    // The inner call runs first, so the size word is taken before the block it measures.
    m.staticData = r.Bytes(r.Word());
    for (uint32_t n = r.Word(), i = 0; i < n; ++i) {
        m.relocations.push_back(r.Word());
    }
    for (uint32_t n = r.Word(), i = 0; i < n; ++i) {
        const uint32_t offset = r.Word();
        m.nativeFixups.push_back({offset, r.Word()});
    }
    for (uint32_t n = r.Word(), i = 0; i < n; ++i) {
        m.stateHandlers.push_back(r.Word());
    }
    for (uint32_t n = r.Word(), i = 0; i < n; ++i) {
        SScriptEventRow row;
        row.handler = r.Word();
        row.description = r.Word();
        for (uint32_t& word : row.reserved) {
            word = r.Word();
        }
        m.eventRows.push_back(row);
    }
    for (uint32_t n = r.Word(), i = 0; i < n; ++i) {
        m.functionHandlers.push_back(r.Word());
    }
    m.code = r.Bytes(r.Word());
    // Catches surplus bytes at the end, which the field comparison alone would not notice.
    EXPECT_EQ(r.pos, bytes.size()) << "nothing may follow the code";
    return m;
}

// The ten words are the signature, the word 1, the instance size, the data size, five list counts
// (relocations, native fix-ups, states, events, functions) and the code size. Even empty parts
// write their count, which makes 40 bytes.
TEST(ModuleBuilder, EmptyModuleIsTenWords)
{
    const std::vector<uint8_t> bytes = CModuleBuilder::WriteEco(CScriptImage{});
    ASSERT_EQ(bytes.size(), 40u);
    EXPECT_EQ(std::memcmp(bytes.data(), "ECO\0", 4), 0);
    EXPECT_EQ(U32At(bytes, 4), 1u);
    for (size_t offset = 8; offset < 40; offset += 4) {
        EXPECT_EQ(U32At(bytes, offset), 0u) << offset;
    }
}

// Offset 0 is taken by the 0xCC byte before anything is emitted, which leaves 0 free to mean "no
// handler" in the tables.
TEST(ModuleBuilder, CodeStartsWithABreakpointSoNoHandlerSitsAtZero)
{
    CModuleBuilder b;
    EXPECT_EQ(b.GetCodeOffset(), 1u);
    CScriptImage m;
    ASSERT_TRUE(b.Finish(m));
    EXPECT_EQ(m.code, std::vector<uint8_t>{0xCC});
}

// Covers two forward references, done and sub, whose distance is unknown when the branch is
// emitted, and one backward reference, top. The branches have the 32-bit form, so filling in a
// distance later moves no code.
TEST(ModuleBuilder, BranchesAndCallsReachTheirLabels)
{
    CModuleBuilder b;
    const auto top = b.NewLabel();
    const auto done = b.NewLabel();
    const auto sub = b.NewLabel();
    ASSERT_TRUE(b.Bind(top));                    // offset 1
    b.Emit(AsmIdCmp, AsmReg(AsmEAX), AsmImm(0)); // 1: 3D 00 00 00 00
    b.JumpIf(AsmCondE, done);                    // 6: 0F 84 rel32
    b.Call(sub);                                 // 12: E8 rel32
    b.Jump(top);                                 // 17: E9 rel32
    ASSERT_TRUE(b.Bind(done));                   // 22
    b.Emit(AsmIdRet);                            // 22: C3
    ASSERT_TRUE(b.Bind(sub));                    // 23
    b.Emit(AsmIdRet, AsmImm(4));                 // 23: C2 04 00
    CScriptImage m;
    ASSERT_TRUE(b.Finish(m)) << b.GetError();
    ASSERT_EQ(m.code.size(), 26u);
    EXPECT_EQ(m.code[6], 0x0F);
    EXPECT_EQ(m.code[7], 0x84);
    // A distance counts from the end of its instruction: the jump at 6 is six bytes long and ends
    // at 12, so reaching 22 takes 10.
    EXPECT_EQ(static_cast<int32_t>(U32At(m.code, 8)), 22 - 12);
    EXPECT_EQ(m.code[12], 0xE8);
    EXPECT_EQ(static_cast<int32_t>(U32At(m.code, 13)), 23 - 17);
    EXPECT_EQ(m.code[17], 0xE9);
    // Backward distances are negative: the jump ends at 22 and its target is 1, giving -21.
    EXPECT_EQ(static_cast<int32_t>(U32At(m.code, 18)), 1 - 22);
    // Distances inside the module stay right wherever the code is loaded, so they must leave no
    // entry for linking to adjust.
    EXPECT_TRUE(m.relocations.empty());
    EXPECT_TRUE(m.nativeFixups.empty());
}

// The distance to a native depends on where the code is loaded, so the builder records the place
// and the index and leaves the operand to linking. The returned 5 is the length of the call
// instruction.
TEST(ModuleBuilder, NativeCallsBecomeFixups)
{
    CModuleBuilder b;
    b.Emit(AsmIdPush, AsmImm(7));     // 1: 6A 07
    EXPECT_EQ(b.CallNative(1239), 5); // 3: E8 00 00 00 00
    EXPECT_EQ(b.CallNative(0), 5);    // 8
    CScriptImage m;
    ASSERT_TRUE(b.Finish(m));
    ASSERT_EQ(m.nativeFixups.size(), 2u);
    // Points at the operand, one byte past the E8: the calls at 3 and 8 give 4 and 9.
    EXPECT_EQ(m.nativeFixups[0].codeOffset, 4u);
    EXPECT_EQ(m.nativeFixups[0].nativeIndex, 1239u);
    EXPECT_EQ(m.nativeFixups[1].codeOffset, 9u);
    EXPECT_EQ(m.code[3], 0xE8);
    // Must stay 0, because linking adds the distance to the word already there.
    EXPECT_EQ(U32At(m.code, 4), 0u);
}

// The stack is counted in 32-bit words, so a 16-bit push would shift every later argument. Values
// that fit a signed byte take the two-byte form and the rest take five bytes.
TEST(ModuleBuilder, PushesAreAlways32Bit)
{
    CModuleBuilder b;
    EXPECT_EQ(b.Push(-1), 2);   // 6A FF, sign-extended to 32 bits
    EXPECT_EQ(b.Push(1000), 5); // 68 E8 03 00 00, not 66 68 E8 03
    // One below the signed byte range of -128 to 127, so the short form no longer fits; the
    // operand is 0xFFFFFF7F, lowest byte first.
    EXPECT_EQ(b.Push(-129), 5);
    CScriptImage m;
    ASSERT_TRUE(b.Finish(m));
    EXPECT_EQ(m.code, (std::vector<uint8_t>{0xCC, 0x6A, 0xFF, 0x68, 0xE8, 0x03, 0, 0, 0x68, 0x7F, 0xFF, 0xFF, 0xFF}));
}

// Each of the four forms must end in a full 32-bit address and record where that address starts.
// Before linking the word holds the offset within the static data, to which the block's address is
// added.
TEST(ModuleBuilder, DataReferencesAreRelocated)
{
    CModuleBuilder b;
    const uint32_t pad = b.AddDword(0xDEADBEEF);
    const uint32_t text = b.AddText("hello");
    EXPECT_EQ(pad, 0u);
    EXPECT_EQ(text, 4u);
    EXPECT_EQ(b.LoadDataAddress(AsmECX, text), 5); // 1: B9 04 00 00 00
    EXPECT_EQ(b.PushDataAddress(text), 5);         // 6: 68 04 00 00 00
    const CAsmOperand load[2] = {AsmReg(AsmEDX), AsmAbs(static_cast<int32_t>(pad), 4)};
    EXPECT_EQ(b.EmitDataRef(AsmIdMov, 1, 2, load), 6); // 11: 8B 15 00 00 00 00
    // An 8 would fit a one-byte displacement, so the 32-bit form is requested explicitly to leave
    // room for a whole address.
    const CAsmOperand store[2] = {AsmMemDisp32(AsmEBX, 8, 4), AsmReg(AsmEAX)};
    EXPECT_EQ(b.EmitDataRef(AsmIdMov, 0, 2, store), 6); // 17: 89 83 08 00 00 00
    CScriptImage m;
    ASSERT_TRUE(b.Finish(m)) << b.GetError();
    // Operand positions, not instruction starts: 1 + 1, 6 + 1, 11 + 2 and 17 + 2, since the two
    // moves have an opcode and a further byte ahead of the address.
    EXPECT_EQ(m.relocations, (std::vector<uint32_t>{2, 7, 13, 19}));
    EXPECT_EQ(m.code[1], 0xB9);
    EXPECT_EQ(m.code[6], 0x68);
    EXPECT_EQ(U32At(m.code, 19), 8u);
    // The text: its length word, the characters, a zero byte.
    ASSERT_EQ(m.staticData.size(), 4u + 4u + 6u);
    EXPECT_EQ(U32At(m.staticData, 4), 5u);
    EXPECT_STREQ(reinterpret_cast<const char*>(m.staticData.data() + 8), "hello");
}

// A data reference whose address is not the last four bytes of the instruction would be relocated at the wrong
// place; such instructions are refused whole.
TEST(ModuleBuilder, DataReferencesThatCannotBeRelocatedAreRefused)
{
    struct Case
    {
        const char* what;
        int32_t id;
        int dataOperand;
        std::vector<CAsmOperand> ops;
    };
    const Case cases[] = {
        {"immediate follows the address", AsmIdMov, 0, {AsmAbs(8, 4), AsmImm32(5)}},
        {"narrow immediate", AsmIdPush, 0, {AsmImm(8)}},
        {"short displacement", AsmIdMov, 1, {AsmReg(AsmEAX), AsmMem(AsmEBX, 8, 4)}},
        {"a register is no data operand", AsmIdMov, 0, {AsmReg(AsmEAX), AsmImm32(8)}},
        {"operand number out of range", AsmIdPush, 1, {AsmImm32(8)}},
        {"instruction refused", AsmIdMov, 1, {AsmReg(AsmAL), AsmImm32(8)}},
    };
    for (const Case& c : cases) {
        CModuleBuilder b;
        // The return value is the emitted length, so 0 means refused.
        EXPECT_EQ(b.EmitDataRef(c.id, c.dataOperand, static_cast<int>(c.ops.size()), c.ops.data()), 0) << c.what;
        // Still at 1, so no part of the refused instruction was left in the code.
        EXPECT_EQ(b.GetCodeOffset(), 1u) << c.what;
        EXPECT_FALSE(b.GetError().empty()) << c.what;
        CScriptImage m;
        EXPECT_FALSE(b.Finish(m)) << c.what;
    }
}

// A record is a row of words: the number of states, the three given numbers, the label's offset,
// one offset per state, then the command's offset. Its size therefore depends on the states: 4 + 1
// + 2 + 1 = 8 words with two of them, 6 with none.
TEST(ModuleBuilder, DescriptionRecordLayout)
{
    CModuleBuilder b;
    b.AddData("x", 1); // the record must still start on a word boundary
    const uint32_t label = b.AddText("translateLabel");
    const uint32_t on = b.AddText("On");
    const uint32_t off = b.AddText("Off");
    const uint32_t command = b.AddText("Toggle");
    // The states are passed as off, on although On was added first, so the check below shows that
    // the record keeps the order of the list and not that of the offsets.
    const uint32_t withStates = b.AddDescription(16, 42, 3, label, {off, on}, command);
    const uint32_t stateless = b.AddDescription(0, 0, 0, label, {}, command);
    CScriptImage m;
    ASSERT_TRUE(b.Finish(m));
    EXPECT_EQ(label % 4, 0u);
    EXPECT_EQ(withStates % 4, 0u);
    const std::vector<uint32_t> expected = {2, 16, 42, 3, label, off, on, command};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(U32At(m.staticData, withStates + 4 * i), expected[i]) << i;
    }
    // The first record is eight whole words, so the next one follows with no padding.
    EXPECT_EQ(stateless, withStates + 4 * 8);
    const std::vector<uint32_t> expectedStateless = {0, 0, 0, 0, label, command};
    for (size_t i = 0; i < expectedStateless.size(); ++i) {
        EXPECT_EQ(U32At(m.staticData, stateless + 4 * i), expectedStateless[i]) << i;
    }
    EXPECT_EQ(m.staticData.size(), stateless + 4 * 6);
    EXPECT_STREQ(reinterpret_cast<const char*>(m.staticData.data() + command + 4), "Toggle");
}

// Each RET with an operand takes three bytes, so destroy lies at 1, serialize at 4, order and
// state at 7, and function at 10. The tables are set sparsely to show how gaps are filled, and the
// finished image then goes through the file format and back.
TEST(ModuleBuilder, HandlerTables)
{
    CModuleBuilder b;
    const auto destroy = b.NewLabel();
    const auto serialize = b.NewLabel();
    const auto order = b.NewLabel();
    const auto state = b.NewLabel();
    const auto function = b.NewLabel();
    b.SetInstanceSize(24);
    b.Bind(destroy);
    b.Emit(AsmIdRet, AsmImm(4));
    b.Bind(serialize);
    b.Emit(AsmIdRet, AsmImm(4));
    b.Bind(order);
    b.Bind(state); // two labels may share an offset
    b.Emit(AsmIdRet, AsmImm(8));
    b.Bind(function);
    b.Emit(AsmIdRet, AsmImm(12));
    const uint32_t record = b.AddDescription(0, 0, 0, 0, {}, b.AddText("Go"));
    b.SetEvent(0, destroy);
    b.SetEvent(1, serialize, CModuleBuilder::DefaultDescription, {1, 2, 3});
    b.SetEvent(7, order, record, {0xFFFFFFFF, 0, 0x80000000});
    b.SetEventRow(3, SScriptEventRow{0, 0x44, {5, 6, 7}}); // no handler, the other words kept
    EXPECT_EQ(b.AddState(state), 0u);
    // The label already serves event 0; one piece of code may stand in several tables.
    EXPECT_EQ(b.AddState(destroy), 1u);
    b.SetFunction(2, function);
    b.SetFunctionCount(4);
    CScriptImage m;
    ASSERT_TRUE(b.Finish(m)) << b.GetError();
    EXPECT_EQ(m.instanceSize, 24u);
    // The highest event number set is 7, so the table has eight rows, unset ones included.
    ASSERT_EQ(m.eventRows.size(), 8u);
    EXPECT_EQ(m.eventRows[0].handler, 1u);
    EXPECT_EQ(m.eventRows[1].handler, 4u);
    EXPECT_EQ(Reserved(m.eventRows[1]), (std::array<uint32_t, 3>{1, 2, 3}));
    // Events 0 and 1 share one stateless record with empty texts, added after the module's own data.
    const uint32_t shared = m.eventRows[0].description;
    EXPECT_EQ(m.eventRows[1].description, shared);
    // The default record is only added by Finish, so it lies behind the record made above and
    // moves no offset handed out earlier.
    EXPECT_GT(shared, record);
    ASSERT_EQ(m.staticData.size(), shared + 24u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(U32At(m.staticData, shared + 4 * i), 0u);
    }
    const uint32_t emptyText = U32At(m.staticData, shared + 16);
    EXPECT_EQ(U32At(m.staticData, shared + 20), emptyText);
    // Past the length word of an empty text comes its closing zero at once.
    EXPECT_EQ(m.staticData[emptyText + 4], 0);
    EXPECT_EQ(m.eventRows[2].handler, 0u);
    EXPECT_EQ(m.eventRows[3].handler, 0u);
    EXPECT_EQ(m.eventRows[3].description, 0x44u);
    EXPECT_EQ(Reserved(m.eventRows[3]), (std::array<uint32_t, 3>{5, 6, 7}));
    EXPECT_EQ(m.eventRows[7].handler, 7u);
    EXPECT_EQ(m.eventRows[7].description, record);
    EXPECT_EQ(Reserved(m.eventRows[7]), (std::array<uint32_t, 3>{0xFFFFFFFF, 0, 0x80000000}));
    EXPECT_EQ(m.stateHandlers, (std::vector<uint32_t>{7, 1}));
    // Only function 2 was set; the count of 4 extends the table beyond it, and the unset entries
    // hold 0.
    EXPECT_EQ(m.functionHandlers, (std::vector<uint32_t>{0, 0, 10, 0}));

    // The file holds every field in order (read here word by word), and the image reader gives the same image
    // back, reserved words included; writing that again gives the same bytes.
    const std::vector<uint8_t> bytes = CModuleBuilder::WriteEco(m);
    EXPECT_TRUE(ReadBack(bytes) == m);
    CScriptImage read;
    // The stream takes the address of a non-const pointer and of the size, so both need variables
    // that outlive it. The vector remains the owner of the bytes.
    void* block = const_cast<uint8_t*>(bytes.data());
    int32_t size = static_cast<int32_t>(bytes.size());
    {
        CMemoryStream stream(&block, &size, kStreamRead);
        std::string error;
        ASSERT_TRUE(read.ReadImage(stream, error)) << error;
    }
    EXPECT_TRUE(read == m);
    EXPECT_EQ(CModuleBuilder::WriteEco(read), bytes);
    std::string problem;
    EXPECT_TRUE(m.Validate(kScriptNativeCount, problem)) << problem;
}

// Each block uses its own builder, because one error is enough to fail Finish and would hide
// whether the next one is noticed.
TEST(ModuleBuilder, ErrorsFailTheModule)
{
    {
        CModuleBuilder b;
        // A jump to an unbound label is legal when emitted, as it may be a forward reference; only
        // Finish can tell that the label never came.
        b.Jump(b.NewLabel()); // never bound
        CScriptImage m;
        EXPECT_FALSE(b.Finish(m));
        EXPECT_NE(b.GetError().find("not bound"), std::string::npos);
    }
    {
        CModuleBuilder b;
        EXPECT_EQ(b.Emit(AsmIdMov, AsmReg(AsmEAX)), 0); // MOV with one operand
        EXPECT_EQ(b.GetCodeOffset(), 1u);
        CScriptImage m;
        EXPECT_FALSE(b.Finish(m));
    }
    {
        CModuleBuilder b;
        const auto label = b.NewLabel();
        EXPECT_TRUE(b.Bind(label));
        // A label keeps its first offset; binding it again is refused, since branches could
        // otherwise mean either place.
        EXPECT_FALSE(b.Bind(label));
        EXPECT_FALSE(b.Bind(99));
        EXPECT_EQ(b.Jump(99), 0);
        // Condition codes run from 0 to 15, so 16 is the first invalid one; the label itself is
        // bound and not the cause.
        EXPECT_EQ(b.JumpIf(16, label), 0);
        CScriptImage m;
        EXPECT_FALSE(b.Finish(m));
    }
    {
        CModuleBuilder b;
        // A table entry needs a bound label just as a branch does.
        b.SetEvent(0, b.NewLabel());
        CScriptImage m;
        EXPECT_FALSE(b.Finish(m));
    }
    // Table numbers beyond any module's tables fail the module instead of wrapping or allocating them.
    for (int which = 0; which < 3; ++which) {
        CModuleBuilder b;
        const auto label = b.NewLabel();
        b.Bind(label);
        b.Emit(AsmIdRet, AsmImm(4));
        if (which == 0) {
            // One more than this number wraps to 0 in 32 bits, so computing the table size from it
            // would give an empty table.
            b.SetEvent(0xFFFFFFFF, label);
        } else if (which == 1) {
            b.SetEventRow(0xFFFFFFFF, SScriptEventRow{});
        } else {
            b.SetFunction(0x10000, label);
        }
        CScriptImage m;
        EXPECT_FALSE(b.Finish(m)) << which;
        EXPECT_NE(b.GetError().find("table of"), std::string::npos) << b.GetError();
    }
}

TEST(ModuleBuilder, WritesAFile)
{
    CModuleBuilder b;
    // The event is set before its label is bound, which is allowed because offsets are looked up
    // when the module is finished.
    b.SetEvent(0, b.NewLabel());
    CScriptImage m;
    // Relies on the first label of a builder having the number 0.
    b.Bind(0);
    b.Emit(AsmIdRet, AsmImm(4));
    ASSERT_TRUE(b.Finish(m));
    // The process number keeps test runs going on side by side from sharing a file.
    const std::string path = ::testing::TempDir() + "module_builder_test_" + std::to_string(::getpid()) + ".eco";
    ASSERT_TRUE(CModuleBuilder::WriteEcoFile(m, path));
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    uint8_t buf[256];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        bytes.insert(bytes.end(), buf, buf + n);
    }
    std::fclose(f);
    // Removed before the comparison, so that a mismatch leaves no file behind.
    std::remove(path.c_str());
    EXPECT_EQ(bytes, CModuleBuilder::WriteEco(m));
}

} // namespace
