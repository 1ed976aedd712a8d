// Language files: "LAN\0", version 1, a pair count, then that many (key, text) pairs, each text a 32-bit
// length and that many bytes. All numbers little-endian.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CStream;
class CTranslationMap;

constexpr uint32_t kLanguageFileMagic = 0x004E414C;
constexpr uint32_t kLanguageFileVersion = 1;
// No text the player reads comes near this; a longer one marks a corrupt file.
constexpr uint32_t kMaxLanguageTextLength = 1u << 24;

// Where a language file's bytes come from (a data file, memory).
class CLanguageSource
{
public:
    virtual ~CLanguageSource() = default;
    // Exactly `size` bytes, or false at the end of the data or on an error.
    virtual bool Read(void* buffer, size_t size) = 0;
};

class CMemoryLanguageSource : public CLanguageSource
{
public:
    CMemoryLanguageSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Read(void* buffer, size_t size) override;

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Reads the pairs into `map`, later pairs winning. False when magic or version don't fit (nothing is added).
// Reading stops at the first pair the data end in; the pairs read before it stay.
bool LoadLanguageFile(CLanguageSource& source, CTranslationMap& map);

// The same from a stream into the program's translation map.
bool LoadLanguageFile(CStream& stream);

using LanguagePairs = std::vector<std::pair<std::string, std::string>>;
// The bytes of a language file holding `pairs` in order.
std::vector<uint8_t> WriteLanguageFile(const LanguagePairs& pairs);

// Reads "key = text" lines: one pair a line, the key up to the first '=', both trimmed of blanks; blank lines
// and lines starting with '#' are skipped. In texts \n, \t and \\ stand for a line end, a tab and a backslash.
// False with "line N: ..." in `error` for a line without '=' or with an empty key.
bool ParseLanguageText(const std::string& text, LanguagePairs& pairs, std::string& error);
