// Builds compiled script modules (*.eco) from assembled code, for tests and tools: labels with 32-bit branches
// and calls, static data with texts and command description records, relocations and native fix-ups recorded as
// the module file lays them out, and the state, event and function handler tables.
#pragma once

#include "script/assembler.h"
#include "script/script_image.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CModuleBuilder
{
public:
    using Label = int;

    // The code starts with one breakpoint byte: offset 0 means "no handler" in the event and function tables, so
    // no handler may start there, and a stray call to it stops at once.
    CModuleBuilder();

    // ---- code ----
    Label NewLabel();
    // Binds the label to the current code offset; false (and an error) when it is unknown or bound already.
    bool Bind(Label label);
    uint32_t GetCodeOffset() const { return static_cast<uint32_t>(m_code.size()); }

    // One instruction through the assembler; returns its length, 0 when refused (an error is recorded).
    int Emit(int32_t id);
    int Emit(int32_t id, const CAsmOperand& a);
    int Emit(int32_t id, const CAsmOperand& a, const CAsmOperand& b);
    int Emit(int32_t id, const CAsmOperand& a, const CAsmOperand& b, const CAsmOperand& c);
    int Emit(int32_t id, int operandCount, const CAsmOperand* operands);

    // An instruction whose operand number dataOperand holds a static-data offset that linking relocates. That
    // operand must be a 32-bit immediate (kind 3) or a memory operand with a 32-bit displacement, no other operand
    // may be an immediate, and its 32 bits must end the instruction; otherwise the instruction is refused.
    int EmitDataRef(int32_t id, int dataOperand, int operandCount, const CAsmOperand* operands);
    int LoadDataAddress(int32_t reg32, uint32_t dataOffset); // MOV reg32, data + offset
    int PushDataAddress(uint32_t dataOffset);                // PUSH data + offset

    // PUSH of a 32-bit constant: the assembler writes 16-bit pushes for values that fit 16 bits, which would
    // unbalance the stack of a 32-bit handler.
    int Push(int32_t value);

    // Relative branches and calls, always with a 32-bit displacement patched by Finish.
    int Jump(Label target);
    int JumpIf(int condition, Label target);
    int Call(Label target);
    // CALL to native index; linking points the operand at the native.
    int CallNative(uint32_t nativeIndex);

    // ---- static data ----
    uint32_t GetDataSize() const { return static_cast<uint32_t>(m_data.size()); }
    uint32_t AddData(const void* bytes, size_t size);
    uint32_t AddDword(uint32_t value);
    // Pads the data block with zero bytes to a multiple of the alignment.
    void AlignData(uint32_t alignment);
    // A text: a 32-bit word (its length; never read by the game) followed by the characters and a zero byte.
    // Returns the offset of the word, which is how the module names the text.
    uint32_t AddText(const std::string& text);
    // A command description record; its texts are those of states 0 to n-1 and then the command text (a command
    // without states has only the command text). Returns the record's offset, aligned to 4.
    uint32_t AddDescription(uint32_t stateVariable, uint32_t value, uint32_t flags, uint32_t labelText,
                            const std::vector<uint32_t>& stateTexts, uint32_t commandText);

    // ---- tables ----
    void SetInstanceSize(uint32_t size) { m_instanceSize = size; }
    // Adds the next state handler; returns its state number.
    uint32_t AddState(Label handler);
    // Every event with a handler needs a description record. Given as the description, this asks Finish for one
    // shared record of a command without states and with empty texts, added after the module's own data.
    static constexpr uint32_t DefaultDescription = 0xFFFFFFFF;

    // Sets event row n (the table grows to n + 1 rows; rows in between have no handler).
    void SetEvent(uint32_t event, Label handler, uint32_t description = DefaultDescription,
                  std::array<uint32_t, 3> reserved = {});
    // A row without a handler that still carries its other four words.
    void SetEventRow(uint32_t event, const SScriptEventRow& row);
    // The table setters refuse (recording an error) more than 65,536 rows.
    bool SetEventCount(uint64_t count);
    void SetFunction(uint32_t function, Label handler);
    bool SetFunctionCount(uint64_t count);

    // Resolves labels and fills the image; false (image untouched) when a label is unbound or an earlier call
    // failed.
    bool Finish(CScriptImage& out);

    // The module file's bytes, and the file itself (complete or not at all).
    static std::vector<uint8_t> WriteEco(const CScriptImage& image);
    static bool WriteEcoFile(const CScriptImage& image, const std::string& path);

    // The first problem met while building; empty while all is well.
    const std::string& GetError() const { return m_error; }

private:
    struct LabelPatch
    {
        uint32_t operandOffset; // the rel32 field
        Label label;
    };
    struct EventEntry
    {
        Label handler = -1; // -1: no handler
        SScriptEventRow row;
    };

    int Append(const CAssembler& assembler, int length);
    int EmitBranch(int32_t id, Label target);
    bool IsLabel(Label label) const { return label >= 0 && static_cast<size_t>(label) < m_labels.size(); }
    void Fail(const std::string& message);
    bool Resolve(Label label, uint32_t& offset);

    std::vector<uint8_t> m_code;
    std::vector<uint8_t> m_data;
    std::vector<int64_t> m_labels; // bound offset, or -1
    std::vector<LabelPatch> m_patches;
    std::vector<uint32_t> m_relocations;
    std::vector<SScriptNativeFixup> m_fixups;
    std::vector<Label> m_states;
    std::vector<EventEntry> m_events;
    std::vector<Label> m_functions; // -1: no handler
    uint32_t m_instanceSize = 0;
    std::string m_error;
};
