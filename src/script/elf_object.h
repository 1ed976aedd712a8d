// A 32-bit little-endian x86 ELF relocatable object (what clang writes for -target i386-unknown-none-elf -c),
// read with every offset, size and index checked against the file: its sections, symbols and REL relocations.
// The bytes stay with the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum : uint32_t {
    kElfSectionProgBits = 1,
    kElfSectionSymtab = 2,
    kElfSectionStrtab = 3,
    kElfSectionRela = 4,
    kElfSectionNoBits = 8,
    kElfSectionRel = 9,
    kElfSectionGroup = 17,
};
enum : uint32_t {
    kElfFlagWrite = 0x1,
    kElfFlagAlloc = 0x2,
    kElfFlagExec = 0x4,
    kElfFlagTls = 0x400,
};
enum : uint16_t {
    kElfSymbolUndefined = 0,
    kElfSymbolAbsolute = 0xFFF1,
    kElfSymbolCommon = 0xFFF2,
};
enum : uint32_t {
    kElfRel386None = 0,
    kElfRel386Abs32 = 1, // R_386_32
    kElfRel386Pc32 = 2,  // R_386_PC32
    kElfRel386Plt32 = 4, // R_386_PLT32
};

struct SElfSection
{
    std::string name;
    uint32_t type = 0;
    uint32_t flags = 0;
    uint32_t offset = 0; // in the file
    uint32_t size = 0;
    uint32_t link = 0;
    uint32_t info = 0;
    uint32_t align = 0;
};

struct SElfSymbol
{
    std::string name;
    uint32_t value = 0;
    uint32_t size = 0;
    uint8_t bind = 0; // 0 local, 1 global, 2 weak
    uint8_t type = 0; // 0 none, 1 object, 2 function, 3 section, 4 file
    uint16_t section = 0;
};

struct SElfRelocation
{
    uint32_t section = 0; // the section the relocation patches
    uint32_t offset = 0;  // inside that section; offset + 4 lies inside it
    uint32_t symbol = 0;  // index into the symbols
    uint32_t type = 0;
};

class CElfObject
{
public:
    static constexpr uint32_t kMaxSections = 4096;
    static constexpr uint32_t kMaxSymbols = 1u << 20;

    // False with the reason in `error` for anything that is not a well-formed 32-bit x86 relocatable object.
    bool Read(const uint8_t* data, size_t size, std::string& error);

    const std::vector<SElfSection>& GetSections() const { return m_sections; }
    const std::vector<SElfSymbol>& GetSymbols() const { return m_symbols; }
    const std::vector<SElfRelocation>& GetRelocations() const { return m_relocations; }
    // The stored bytes of a section (none for NOBITS sections); inside the file by construction.
    const uint8_t* GetSectionData(uint32_t section) const;

private:
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    std::vector<SElfSection> m_sections;
    std::vector<SElfSymbol> m_symbols;
    std::vector<SElfRelocation> m_relocations;
};
