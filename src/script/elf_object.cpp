/*
 * Each stage uses only what an earlier one has checked: the file header, the section headers,
 * their names, the symbol table and last the REL sections. Read returns at the first problem, and
 * the lists then hold whatever was gathered so far, so they mean something only after it has
 * returned true. Section contents are not copied: the object keeps the caller's pointer, and that
 * buffer must outlive the object's use and each pointer GetSectionData hands out.
 */
#include "script/elf_object.h"

#include "foundation/byte_reader.h"

namespace {

// On-disk sizes of the ELF32 records. Fields are read one by one at these strides, so the layout
// of the C++ structs does not matter.
constexpr uint32_t kHeaderSize = 52;
constexpr uint32_t kSectionHeaderSize = 40;
constexpr uint32_t kSymbolSize = 16;
constexpr uint32_t kRelSize = 8;

bool Inside(size_t fileSize, uint64_t offset, uint64_t size)
{
    // The first test keeps the subtraction from wrapping. With a file of 100 bytes, offset 96 and
    // size 8, 8 <= 4 fails.
    return offset <= fileSize && size <= fileSize - offset;
}

// The zero-terminated name at `index` in a string table section; false when it runs past the table.
bool NameAt(const uint8_t* data, const SElfSection& table, uint32_t index, std::string& out)
{
    out.clear();
    // An index equal to the size is refused too, so an empty table has no names, not even at index
    // 0.
    if (index >= table.size)
        return false;
    for (uint32_t i = index; i < table.size; ++i) {
        const char c = static_cast<char>(data[table.offset + i]);
        if (c == 0)
            return true;
        out += c;
    }
    return false;
}

} // namespace

const uint8_t* CElfObject::GetSectionData(uint32_t section) const
{
    // Null also stands for an index past the list, not just for NOBITS.
    if (section >= m_sections.size() || m_sections[section].type == kElfSectionNoBits)
        return nullptr;
    return m_data + m_sections[section].offset;
}

bool CElfObject::Read(const uint8_t* data, size_t size, std::string& error)
{
    // Reset before any check, so that a failed read cannot leave the lists of a previous file
    // behind.
    m_data = data;
    m_size = size;
    m_sections.clear();
    m_symbols.clear();
    m_relocations.clear();
    if (data == nullptr || size < kHeaderSize) {
        error = "not an ELF object: too short";
        return false;
    }
    if (data[0] != 0x7F || data[1] != 'E' || data[2] != 'L' || data[3] != 'F') {
        error = "not an ELF object";
        return false;
    }
    // Byte 4 is the class (1 for 32-bit), byte 5 the byte order (1 for little-endian).
    if (data[4] != 1 || data[5] != 1) {
        error = "not a 32-bit little-endian ELF object (compile with -target i386-unknown-none-elf)";
        return false;
    }
    // Starts behind the 16 identification bytes, so the skips below count from the type field.
    CByteReader in(data + 16, kHeaderSize - 16);
    const uint16_t type = in.ReadU16();
    const uint16_t machine = in.ReadU16();
    in.Skip(4 + 4 + 4); // version, entry, program headers
    const uint32_t shoff = in.ReadU32();
    in.Skip(4 + 2 + 2 + 2); // flags, header size, program header entry size and count
    const uint16_t shentsize = in.ReadU16();
    const uint16_t shnum = in.ReadU16();
    const uint16_t shstrndx = in.ReadU16();
    // Type 1 is a relocatable file, machine 3 the Intel 386.
    if (type != 1 || machine != 3) {
        error = "not a relocatable x86 object (compile with -c for i386)";
        return false;
    }
    if (shentsize != kSectionHeaderSize || shnum == 0 || shnum > kMaxSections ||
        !Inside(size, shoff, uint64_t(shnum) * kSectionHeaderSize) || shstrndx >= shnum) {
        error = "the section header table is damaged";
        return false;
    }
    // Names wait as indexes, because the section holding the name table may come after the
    // sections it names.
    std::vector<uint32_t> nameIndex(shnum);
    for (uint32_t i = 0; i < shnum; ++i) {
        CByteReader sh(data + shoff + size_t(i) * kSectionHeaderSize, kSectionHeaderSize);
        SElfSection s;
        nameIndex[i] = sh.ReadU32();
        s.type = sh.ReadU32();
        s.flags = sh.ReadU32();
        sh.Skip(4); // address
        s.offset = sh.ReadU32();
        s.size = sh.ReadU32();
        s.link = sh.ReadU32();
        s.info = sh.ReadU32();
        s.align = sh.ReadU32();
        // NOBITS sections have a size but no bytes in the file, and type 0 marks an unused entry,
        // so neither is held against the file size.
        if (s.type != kElfSectionNoBits && s.type != 0 && !Inside(size, s.offset, s.size)) {
            error = "section " + std::to_string(i) + " lies outside the file";
            return false;
        }
        m_sections.push_back(s);
    }
    // Taken only once the list has stopped growing; a later push_back could move the elements and
    // leave the reference dangling.
    const SElfSection& names = m_sections[shstrndx];
    if (names.type != kElfSectionStrtab) {
        error = "the section name table is missing";
        return false;
    }
    for (uint32_t i = 0; i < shnum; ++i)
        if (!NameAt(data, names, nameIndex[i], m_sections[i].name)) {
            error = "section " + std::to_string(i) + " has a damaged name";
            return false;
        }

    // The one symbol table.
    for (uint32_t i = 0; i < shnum; ++i) {
        const SElfSection& s = m_sections[i];
        if (s.type != kElfSectionSymtab)
            continue;
        if (!m_symbols.empty()) {
            error = "more than one symbol table";
            return false;
        }
        if (s.link >= shnum || m_sections[s.link].type != kElfSectionStrtab || s.size % kSymbolSize != 0 ||
            s.size / kSymbolSize > kMaxSymbols) {
            error = "the symbol table is damaged";
            return false;
        }
        const SElfSection& strings = m_sections[s.link];
        for (uint32_t k = 0; k < s.size / kSymbolSize; ++k) {
            CByteReader sym(data + s.offset + size_t(k) * kSymbolSize, kSymbolSize);
            SElfSymbol out;
            const uint32_t name = sym.ReadU32();
            out.value = sym.ReadU32();
            out.size = sym.ReadU32();
            const uint8_t info = sym.ReadU8();
            // The visibility byte, read only to step over it.
            sym.ReadU8();
            out.section = sym.ReadU16();
            // Binding is in the upper four bits, type in the lower: 0x12 is a global (1) function
            // (2).
            out.bind = info >> 4;
            out.type = info & 0xF;
            if (!NameAt(data, strings, name, out.name)) {
                error = "symbol " + std::to_string(k) + " has a damaged name";
                return false;
            }
            // Numbers from 0xFF00 up are reserved values such as absolute and common, not indexes.
            // They pass here, so users must sort them out before indexing the sections.
            if (out.section != kElfSymbolUndefined && out.section < 0xFF00 && out.section >= shnum) {
                error = "symbol " + out.name + " names a section that does not exist";
                return false;
            }
            m_symbols.push_back(std::move(out));
        }
    }

    // A separate pass, since the symbol indexes can be checked only against the full symbol list.
    // RELA sections are passed over without a message.
    for (uint32_t i = 0; i < shnum; ++i) {
        const SElfSection& s = m_sections[i];
        if (s.type != kElfSectionRel)
            continue;
        if (s.size % kRelSize != 0 || s.info >= shnum || s.info == 0) {
            error = "relocation section " + s.name + " is damaged";
            return false;
        }
        const SElfSection& target = m_sections[s.info];
        for (uint32_t k = 0; k < s.size / kRelSize; ++k) {
            CByteReader rel(data + s.offset + size_t(k) * kRelSize, kRelSize);
            SElfRelocation r;
            r.section = s.info;
            r.offset = rel.ReadU32();
            const uint32_t info = rel.ReadU32();
            // The symbol index is in the upper 24 bits, the type in the low 8: 0x502 is symbol 5,
            // type 2.
            r.symbol = info >> 8;
            r.type = info & 0xFF;
            // The size test comes first so that size - 4 cannot wrap. In a 10-byte section the
            // last valid offset is 6.
            if (r.symbol >= m_symbols.size() || target.size < 4 || r.offset > target.size - 4) {
                error = "relocation " + std::to_string(k) + " of " + s.name + " points outside its section or symbols";
                return false;
            }
            m_relocations.push_back(r);
        }
    }
    return true;
}
