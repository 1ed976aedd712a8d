/*
 * Turns an i386 ELF object into a script image and wraps an image into a data file. CLinker runs
 * four steps in a fixed order and stops at the first error: it places the sections in one code and
 * one data block, patches the code's relocations, collects handlers and texts by symbol name, and
 * assembles the image. Each step relies on the placements and tables that earlier ones left in the
 * members. The caller's image is written only after validation; on failure the error text holds
 * the reason. A linker serves a single Link call, since its blocks and tables only grow.
 */
#include "script/eco_linker.h"

#include "foundation/data_file_header.h"
#include "script/elf_object.h"
#include "script/module_builder.h"
#include "script/script_object.h"

#include <charconv>
#include <cstring>
#include <map>

namespace {

constexpr uint32_t kMaxAlign = 4096;
constexpr uint32_t kMaxHandlers = 65536;
constexpr size_t kMaxCommandText = 255;
constexpr uint32_t kMaxBlock = 4u << 20; // code or data; real scripts stay far below

enum class EPlace : uint8_t { None, Code, Data };

// One per ELF section, at the same index; None marks a section that was not loaded.
struct SPlaced
{
    EPlace place = EPlace::None;
    uint32_t base = 0; // offset in the code or data block
};

uint32_t ReadLE(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteLE(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// The number after `prefix` in a symbol name: decimal digits only, below `limit`.
bool NumberAfter(const std::string& name, const char* prefix, uint32_t limit, uint32_t& out)
{
    const size_t length = std::strlen(prefix);
    if (name.size() <= length || name.compare(0, length, prefix) != 0)
        return false;
    const char* first = name.data() + length;
    const char* last = name.data() + name.size();
    // No leading zeros, so that each number has one spelling: eco_event_0 and eco_event_7 match,
    // eco_event_07 does not.
    if (*first == '0' && last - first > 1)
        return false;
    // The whole rest of the name must be digits, and an overflowing number fails through ec. A
    // number at or above the limit is still stored in out, so out counts only when the result is
    // true.
    const auto [end, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && end == last && out < limit;
}

// Layout and Relocate must share this test: a section skipped here gets no place, so relocations
// that patch it have to be skipped along with it.
bool Ignored(const SElfSection& s)
{
    // Unwind tables are never used by the script processor; debug and note sections are not loaded.
    return (s.flags & kElfFlagAlloc) == 0 || s.name == ".eh_frame" || s.type == kElfSectionGroup;
}

// Pads the block so that the next append starts aligned: 5 bytes at alignment 4 get three fill
// bytes. ELF uses 0 and 1 for no constraint. Code is padded with CC, the int3 instruction, and
// data with zeros.
bool Align(std::vector<uint8_t>& block, uint32_t align, uint8_t fill)
{
    if (align > kMaxAlign)
        return false;
    if (align > 1)
        while (block.size() % align != 0)
            block.push_back(fill);
    return true;
}

class CLinker
{
public:
    CLinker(const CElfObject& elf) : m_elf(elf), m_placed(elf.GetSections().size()) {}

    bool Link(CScriptImage& out, std::string& error)
    {
        return Layout(error) && Relocate(error) && Handlers(error) && Finish(out, error);
    }

private:
    bool Fail(std::string& error, const std::string& why)
    {
        error = why;
        return false;
    }

    // Pass 0 gathers code, pass 1 stored data, pass 2 zero-filled data. The checks on kind and
    // flags come before the pass filter, so an unsuitable section is reported whichever pass would
    // have taken it.
    bool Layout(std::string& error)
    {
        m_code.push_back(0xCC); // offset 0 means "no handler", so nothing may start there
        const auto& sections = m_elf.GetSections();
        // Stored data first, zero-filled sections after it.
        for (int pass = 0; pass < 3; ++pass) {
            for (uint32_t i = 0; i < sections.size(); ++i) {
                const SElfSection& s = sections[i];
                if (s.type == 0 || Ignored(s))
                    continue;
                if (s.flags & kElfFlagTls)
                    return Fail(error, "section " + s.name + " holds thread-local data, which a script cannot have");
                if (s.type != kElfSectionProgBits && s.type != kElfSectionNoBits)
                    return Fail(error, "section " + s.name + " is of a kind a script cannot load");
                const bool code = (s.flags & kElfFlagExec) != 0;
                const bool zero = s.type == kElfSectionNoBits;
                if (code && zero)
                    return Fail(error, "section " + s.name + " is executable but holds no bytes");
                // A section gets through in exactly one pass. For stored data, code and zero are
                // both false: the first test skips it in pass 0, the second in pass 2, and pass 1
                // is left.
                if ((pass == 0) != code || (pass == 2) != (!code && zero))
                    continue;
                std::vector<uint8_t>& block = code ? m_code : m_data;
                if (!Align(block, s.align, code ? 0xCC : 0))
                    return Fail(error, "section " + s.name + " asks for an alignment beyond 4096");
                if (s.size > kMaxBlock - block.size())
                    return Fail(error, "the module is too large");
                // The base is taken after the padding and before the bytes go in; symbol and
                // relocation offsets count from it.
                m_placed[i] = {code ? EPlace::Code : EPlace::Data, static_cast<uint32_t>(block.size())};
                if (zero)
                    block.resize(block.size() + s.size, 0);
                else
                    block.insert(block.end(), m_elf.GetSectionData(i), m_elf.GetSectionData(i) + s.size);
            }
        }
        return true;
    }

    // Where a defined symbol lies; false for undefined, absolute, common or unplaced symbols.
    bool Locate(const SElfSymbol& sym, EPlace& place, uint32_t& offset) const
    {
        // The reserved numbers of absolute and common symbols lie above the section count, so the
        // range test refuses them too.
        if (sym.section == kElfSymbolUndefined || sym.section >= m_placed.size())
            return false;
        const SPlaced& p = m_placed[sym.section];
        // A value equal to the size passes, since a symbol may mark the end of its section;
        // callers that need bytes behind the offset check for them.
        if (p.place == EPlace::None || sym.value > m_elf.GetSections()[sym.section].size)
            return false;
        place = p.place;
        offset = p.base + sym.value;
        return true;
    }

    // Patches the code block in place. Jumps and calls within the code are settled here, calls to
    // natives and references to data are also recorded for the image, and a relocation inside data
    // is an error.
    bool Relocate(std::string& error)
    {
        const auto& sections = m_elf.GetSections();
        const auto& symbols = m_elf.GetSymbols();
        for (const SElfSection& s : sections)
            if (s.type == kElfSectionRela && s.info < sections.size() && !Ignored(sections[s.info]))
                return Fail(error, "relocations with explicit addends (" + s.name + ") are not for i386 objects");
        for (const SElfRelocation& r : m_elf.GetRelocations()) {
            const SElfSection& target = sections[r.section];
            if (Ignored(target) || r.type == kElfRel386None)
                continue;
            const SElfSymbol& sym = symbols[r.symbol];
            // Section symbols usually have no name of their own, so messages fall back to the name
            // of the section.
            std::string what = sym.name;
            if (what.empty())
                what = sym.section < sections.size() ? sections[sym.section].name : "an unnamed symbol";
            EPlace place = EPlace::None;
            uint32_t offset = 0;
            const bool defined = Locate(sym, place, offset);
            if (m_placed[r.section].place != EPlace::Code) {
                if (defined && place == EPlace::Code)
                    return Fail(error, "a jump table or a code pointer stored in data (" + target.name + " refers to " +
                                           what + "); compile with -fno-jump-tables and keep function pointers out");
                return Fail(error, "a pointer stored in data (" + target.name + " refers to " + what +
                                       "); a script's static data cannot hold addresses");
            }
            const uint32_t at = m_placed[r.section].base + r.offset;
            // These relocations keep the addend in the field to be patched, so it has to be read
            // before the field is overwritten.
            const int32_t addend = static_cast<int32_t>(ReadLE(&m_code[at]));
            if (r.type == kElfRel386Pc32 || r.type == kElfRel386Plt32) {
                uint32_t native = 0;
                if (sym.section == kElfSymbolUndefined) {
                    if (!NumberAfter(sym.name, "eco_native_", kScriptNativeCount, native))
                        return Fail(error, "undefined symbol " + what +
                                               ": a script can call only the natives eco_native_<index> of the SDK");
                    // The displacement counts from the end of its four bytes, so a plain call
                    // carries an addend of -4. The byte before must be E8 (call) or E9 (jump, as
                    // in a tail call); at == 0 is tested first because no byte lies before it.
                    if (addend != -4 || at == 0 || (m_code[at - 1] != 0xE8 && m_code[at - 1] != 0xE9))
                        return Fail(error, "native " + what + " is used other than by a call");
                    // The field is cleared and the native's index is kept with its position; the
                    // displacement is not settled here.
                    WriteLE(&m_code[at], 0);
                    m_fixups.push_back({at, native});
                    continue;
                }
                // Code and data are separate blocks, so the distance between them is not known at
                // this point.
                if (!defined || place != EPlace::Code)
                    return Fail(error,
                                "code refers to " + what +
                                    " relative to itself; only calls and jumps within the code can (use -fno-pic)");
                // Target 0x40, field at 0x11 and addend -4 give 0x2B; the next instruction starts
                // at 0x15, and 0x15 + 0x2B is 0x40. For backward jumps the unsigned arithmetic
                // wraps to the right negative displacement.
                WriteLE(&m_code[at], offset + static_cast<uint32_t>(addend) - at);
                continue;
            }
            if (r.type == kElfRel386Abs32) {
                if (!defined)
                    return Fail(error, "code takes the address of " + what + ", which the module does not define");
                if (place == EPlace::Code)
                    return Fail(error, "code takes the address of code (" + what +
                                           "): function pointers and jump tables cannot be linked");
                // Writes an offset into the data block, not an address. Since code targets were
                // refused above, each entry of m_relocations marks a data reference. Base 0x20,
                // symbol value 4 and addend 8 give 0x2C.
                WriteLE(&m_code[at], offset + static_cast<uint32_t>(addend));
                m_relocations.push_back(at);
                continue;
            }
            return Fail(error, "relocation type " + std::to_string(r.type) + " against " + what +
                                   " is not supported (compile with -fno-pic for i386)");
        }
        // Catches common symbols that no relocation uses; one that loaded code refers to has
        // already failed above, because Locate does not find it.
        for (const SElfSymbol& sym : symbols)
            if (sym.section == kElfSymbolCommon)
                return Fail(error, "tentative definition " + sym.name + ": compile with -fno-common");
        return true;
    }

    // Sorts symbols into tables by name. Local symbols are skipped, so a static function with a
    // handler's name does not count. Rules that join two tables wait for Finish, because the
    // symbols may come in any order.
    bool Handlers(std::string& error)
    {
        std::map<uint32_t, uint32_t> states;
        for (const SElfSymbol& sym : m_elf.GetSymbols()) {
            if (sym.bind == 0 || sym.section == kElfSymbolUndefined)
                continue;
            uint32_t number = 0;
            std::map<uint32_t, uint32_t>* table = nullptr;
            if (NumberAfter(sym.name, "eco_event_", kMaxHandlers, number))
                table = &m_events;
            else if (NumberAfter(sym.name, "eco_function_", kMaxHandlers, number))
                table = &m_functions;
            else if (NumberAfter(sym.name, "eco_state_", kMaxHandlers, number))
                table = &states;
            if (NumberAfter(sym.name, "eco_command_", kMaxHandlers, number)) {
                if (!ReadCommandText(sym, number, error))
                    return false;
                continue;
            }
            if (NumberAfter(sym.name, "eco_option_variable_", kMaxHandlers, number)) {
                if (!ReadWord(sym, m_optionVariables[number], error))
                    return false;
                continue;
            }
            // NumberAfter wants digits right after the prefix, so eco_option_variable_3 cannot
            // pass as an option.
            if (NumberAfter(sym.name, "eco_option_", kMaxHandlers, number)) {
                if (!ReadOptionTexts(sym, number, error))
                    return false;
                continue;
            }
            if (sym.name == "eco_instance_size") {
                if (!ReadInstanceSize(sym, error))
                    return false;
                continue;
            }
            if (table == nullptr)
                continue;
            EPlace place = EPlace::None;
            uint32_t offset = 0;
            // The upper bound refuses a symbol at the very end of the code, which Locate lets
            // through; offset 0 is the filler byte that means no handler.
            if (!Locate(sym, place, offset) || place != EPlace::Code || offset == 0 || offset >= m_code.size())
                return Fail(error, "handler " + sym.name + " is not a function in the code");
            (*table)[number] = offset;
        }
        for (const auto& [number, offset] : states) {
            // The map runs in ascending order, so the first gap shows: with states 0, 1 and 3,
            // m_states holds two entries when 3 comes up, and 2 is reported missing.
            if (number != m_states.size())
                return Fail(error, "state handler " + std::to_string(m_states.size()) +
                                       " is missing; states are numbered from 0 without gaps");
            m_states.push_back(offset);
        }
        return true;
    }

    bool ReadWord(const SElfSymbol& sym, uint32_t& out, std::string& error)
    {
        EPlace place = EPlace::None;
        uint32_t offset = 0;
        // The offset is compared with the block size first, as the subtraction would wrap
        // otherwise.
        if (!Locate(sym, place, offset) || place != EPlace::Data || offset > m_data.size() ||
            m_data.size() - offset < 4)
            return Fail(error, sym.name + " must be a 32-bit constant in the module's data");
        out = ReadLE(&m_data[offset]);
        return true;
    }

    // An option row of the set-up screen: its label and then the texts of its states, each ending with a zero,
    // filling the symbol.
    bool ReadOptionTexts(const SElfSymbol& sym, uint32_t event, std::string& error)
    {
        EPlace place = EPlace::None;
        uint32_t offset = 0;
        if (!Locate(sym, place, offset) || place != EPlace::Data || offset > m_data.size() ||
            m_data.size() - offset < sym.size || sym.size == 0 || m_data[offset + sym.size - 1] != 0)
            return Fail(error, sym.name + " must be zero-terminated texts in the module's data");
        std::vector<std::string> texts(1);
        // Stops before the last zero, which ends the final text and would otherwise open an empty
        // one. Twelve bytes holding Mode, Off and On, each with its zero, give a label and two
        // states.
        for (uint32_t at = offset; at + 1 < offset + sym.size; ++at) {
            if (m_data[at] == 0)
                texts.emplace_back();
            else
                texts.back().push_back(static_cast<char>(m_data[at]));
        }
        for (const std::string& text : texts)
            if (text.empty() || text.size() > kMaxCommandText)
                return Fail(error, sym.name + " holds an empty text or one over " + std::to_string(kMaxCommandText) +
                                       " characters");
        if (texts.size() < 2)
            return Fail(error, sym.name + " needs a label and at least one state");
        m_options[event] = texts;
        return true;
    }

    // A command with states: the instance variable that holds the state, the label, the states' texts and the
    // label again as the command's text.
    uint32_t AddOptionRecord(uint32_t variable, const std::vector<std::string>& texts)
    {
        // The texts go in first: AddText appends to m_data, so a record begun earlier would be
        // split.
        std::vector<uint32_t> offsets;
        for (const std::string& text : texts)
            offsets.push_back(AddText(text));
        Align(m_data, 4, 0);
        const uint32_t record = static_cast<uint32_t>(m_data.size());
        // The first word is the number of states. A label and two states make 2, variable, 0, 0,
        // label, state, state, label: 8 words, 32 bytes. At least one text is needed here, and
        // ReadOptionTexts demands two.
        std::vector<uint32_t> words = {static_cast<uint32_t>(texts.size() - 1), variable, 0u, 0u, offsets[0]};
        words.insert(words.end(), offsets.begin() + 1, offsets.end());
        words.push_back(offsets[0]);
        for (uint32_t word : words) {
            const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
            m_data.insert(m_data.end(), bytes, bytes + 4);
        }
        return record;
    }

    bool ReadInstanceSize(const SElfSymbol& sym, std::string& error)
    {
        EPlace place = EPlace::None;
        uint32_t offset = 0;
        if (!Locate(sym, place, offset) || place != EPlace::Data || offset > m_data.size() ||
            m_data.size() - offset < 4)
            return Fail(error, "eco_instance_size must be a 32-bit constant in the module's data");
        m_instanceSize = ReadLE(&m_data[offset]);
        if (m_instanceSize < 8 || m_instanceSize > CScriptObject::kMaxInstanceSize)
            return Fail(error, "the instance size " + std::to_string(m_instanceSize) +
                                   " must hold the two words the game uses and stay below 16 MiB");
        return true;
    }

    // A command's button text: a zero-terminated text in the module's data, no longer than a label may be.
    bool ReadCommandText(const SElfSymbol& sym, uint32_t event, std::string& error)
    {
        EPlace place = EPlace::None;
        uint32_t offset = 0;
        if (!Locate(sym, place, offset) || place != EPlace::Data || offset >= m_data.size())
            return Fail(error, sym.name + " must be a text in the module's data");
        std::string text;
        for (uint32_t at = offset; at < m_data.size() && m_data[at] != 0; ++at)
            text.push_back(static_cast<char>(m_data[at]));
        // Reaching the end of the block means that no zero was found. An empty text passes here,
        // unlike in an option.
        if (offset + text.size() >= m_data.size() || text.size() > kMaxCommandText)
            return Fail(error,
                        sym.name + " must end with a zero within " + std::to_string(kMaxCommandText) + " characters");
        m_commands[event] = text;
        return true;
    }

    // A text as description records name it: an unused word, then the characters and a zero.
    uint32_t AddText(const std::string& text)
    {
        Align(m_data, 4, 0);
        // The returned offset names the unused word, not the characters. With 10 bytes in the
        // block, the text Go is placed after padding to 12 and returns 12; its letters start at 16
        // and the block ends up 19 bytes long.
        const uint32_t at = static_cast<uint32_t>(m_data.size());
        m_data.insert(m_data.end(), 4, 0);
        m_data.insert(m_data.end(), text.begin(), text.end());
        m_data.push_back(0);
        return at;
    }

    // A command without states whose label and only text is the given one.
    uint32_t AddStatelessRecord(uint32_t text)
    {
        Align(m_data, 4, 0);
        const uint32_t record = static_cast<uint32_t>(m_data.size());
        // The same layout as in AddOptionRecord but with no states: count and variable are 0, and
        // one text serves as both label and command text.
        for (uint32_t word : {0u, 0u, 0u, 0u, text, text}) {
            const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
            m_data.insert(m_data.end(), bytes, bytes + 4);
        }
        return record;
    }

    bool Finish(CScriptImage& out, std::string& error)
    {
        CScriptImage image;
        image.instanceSize = m_instanceSize;
        image.relocations = m_relocations;
        image.nativeFixups = m_fixups;
        image.stateHandlers = m_states;
        for (const auto& [number, text] : m_commands)
            if (m_events.count(number) == 0)
                return Fail(error, "eco_command_" + std::to_string(number) + " names a command without a handler");
        for (const auto& [number, texts] : m_options) {
            const auto variable = m_optionVariables.find(number);
            if (m_events.count(number) == 0 || m_commands.count(number) != 0)
                return Fail(error, "eco_option_" + std::to_string(number) +
                                       " needs a handler of its own and no command text beside it");
            // The offset must lie past the two header words, be a multiple of 4 and leave room for
            // four bytes: with an instance size of 16, only 8 and 12 pass. The end test comes
            // first, since variable is dereferenced after it.
            if (variable == m_optionVariables.end() || variable->second < 8 || variable->second % 4 != 0 ||
                variable->second > m_instanceSize - 4)
                return Fail(error, "eco_option_" + std::to_string(number) + " needs eco_option_variable_" +
                                       std::to_string(number) +
                                       ": the offset of a 32-bit instance variable after the header");
        }
        for (const auto& [number, variable] : m_optionVariables)
            if (m_options.count(number) == 0)
                return Fail(error, "eco_option_variable_" + std::to_string(number) + " names no option");
        if (!m_events.empty()) {
            // Every handled event carries a description record of a command without states: its button text, or
            // an empty one (no button).
            const uint32_t empty = AddStatelessRecord(AddText(std::string()));
            // Sized by the highest number: handled events 2 and 5 make six rows, and the other
            // four keep their default values.
            image.eventRows.resize(m_events.rbegin()->first + 1);
            for (const auto& [number, offset] : m_events) {
                const auto command = m_commands.find(number);
                const auto option = m_options.find(number);
                // The lookup by operator[] adds nothing, as the check above made sure that each
                // option has its variable. Events without a text share one empty record.
                const uint32_t record = option != m_options.end()
                                            ? AddOptionRecord(m_optionVariables[number], option->second)
                                        : command == m_commands.end() ? empty
                                                                      : AddStatelessRecord(AddText(command->second));
                image.eventRows[number] = {offset, record, {}};
            }
        }
        if (!m_functions.empty()) {
            // Numbers without a handler stay 0, which works because Layout keeps offset 0 of the
            // code free.
            image.functionHandlers.resize(m_functions.rbegin()->first + 1, 0);
            for (const auto& [number, offset] : m_functions)
                image.functionHandlers[number] = offset;
        }
        // Copied only now, because the description records were appended to m_data above.
        image.staticData = m_data;
        image.code = m_code;
        std::string why;
        if (!image.Validate(kScriptNativeCount, why))
            return Fail(error, "the module does not check out: " + why);
        out.CopyFrom(image);
        return true;
    }

    const CElfObject& m_elf;
    std::vector<SPlaced> m_placed;
    std::vector<uint8_t> m_code;
    std::vector<uint8_t> m_data;
    std::vector<uint32_t> m_relocations;
    std::vector<SScriptNativeFixup> m_fixups;
    std::map<uint32_t, uint32_t> m_events;
    std::map<uint32_t, uint32_t> m_functions;
    std::map<uint32_t, std::string> m_commands;
    std::map<uint32_t, std::vector<std::string>> m_options;
    std::map<uint32_t, uint32_t> m_optionVariables;
    std::vector<uint32_t> m_states;
    // Two words, the smallest size accepted, unless eco_instance_size says otherwise.
    uint32_t m_instanceSize = 8;
};

} // namespace

// The parsed object has to live until Link returns, as CLinker only refers to it. The error text
// comes from whichever step failed.
bool LinkEcoFromElf(const uint8_t* data, size_t size, CScriptImage& out, std::string& error)
{
    CElfObject elf;
    if (!elf.Read(data, size, error))
        return false;
    return CLinker(elf).Link(out, error);
}

// Puts the encoded header in front of the module bytes; guid must point to 16 bytes.
std::vector<uint8_t> MakeEcoFile(const CScriptImage& image, const uint8_t guid[16], uint32_t tag)
{
    DataFileHeader header;
    header.tag = tag;
    header.guid = plat::Guid::FromBytes(guid);
    // Reads the title from the header, where it still has its default value.
    header.flags = MakeHeaderFlags(false, false, header.title, tag, true);
    std::vector<uint8_t> bytes = EncodeDataFileHeader(header);
    const std::vector<uint8_t> eco = CModuleBuilder::WriteEco(image);
    bytes.insert(bytes.end(), eco.begin(), eco.end());
    return bytes;
}
