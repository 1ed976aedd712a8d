/*
 * Handles translations in three forms: an editable text, a list of pairs and the binary language
 * file. Text is parsed into pairs, and pairs are written out as bytes; the loader pulls such bytes
 * from a CLanguageSource and hands each pair to the map. Reader and writer must keep the same
 * order and width of fields.
 */
#include "foundation/language_file.h"

#include "foundation/translation.h"
#include "platform/log.h"

#include <algorithm>
#include <cstring>

bool CMemoryLanguageSource::Read(void* buffer, size_t size)
{
    // pos_ never exceeds size_, so the subtraction cannot wrap, whereas pos_ + size could. A
    // refused read leaves pos_ where it was.
    if (size > size_ - pos_)
        return false;
    if (size > 0)
        std::memcpy(buffer, data_ + pos_, size);
    pos_ += size;
    return true;
}

namespace {

bool ReadU32(CLanguageSource& source, uint32_t& value)
{
    uint8_t b[4];
    if (!source.Read(b, 4))
        return false;
    // Built byte by byte, so the host's byte order does not matter: 4C 41 4E 00 gives 0x004E414C,
    // the magic number.
    value = b[0] | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

// The length comes from the file: the text grows as its bytes arrive, so a corrupt length cannot make us
// allocate more than the file holds.
bool ReadText(CLanguageSource& source, std::string& text)
{
    uint32_t length = 0;
    if (!ReadU32(source, length) || length > kMaxLanguageTextLength)
        return false;
    text.clear();
    constexpr size_t kChunk = 65536;
    while (text.size() < length) {
        size_t part = std::min<size_t>(kChunk, length - text.size());
        size_t old = text.size();
        text.resize(old + part);
        if (!source.Read(text.data() + old, part))
            return false;
    }
    return true;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutText(std::vector<uint8_t>& out, const std::string& text)
{
    PutU32(out, static_cast<uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return std::string();
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

} // namespace

bool LoadLanguageFile(CLanguageSource& source, CTranslationMap& map)
{
    uint32_t magic = 0, version = 0, count = 0;
    if (!ReadU32(source, magic) || magic != kLanguageFileMagic)
        return false;
    if (!ReadU32(source, version) || version != kLanguageFileVersion)
        return false;
    // Once magic and version fit, the load counts as a success even if nothing follows them.
    if (!ReadU32(source, count)) {
        plat::Log("Language file ends before its text count\n");
        return true;
    }
    std::string key, text;
    for (uint32_t i = 0; i < count; ++i) {
        if (!ReadText(source, key) || !ReadText(source, text)) {
            plat::Log("Language file ends early or holds a text longer than %u bytes: %u of %u texts read\n",
                      kMaxLanguageTextLength, i, count);
            break;
        }
        // The length limit of 1 << 24 keeps this cast in range. The text is passed with its
        // length, while the key ends at its first zero byte.
        map.Set(key.c_str(), CString(text.data(), static_cast<int32_t>(text.size())));
    }
    return true;
}

std::vector<uint8_t> WriteLanguageFile(const LanguagePairs& pairs)
{
    std::vector<uint8_t> out;
    PutU32(out, kLanguageFileMagic);
    PutU32(out, kLanguageFileVersion);
    PutU32(out, static_cast<uint32_t>(pairs.size()));
    for (const auto& [key, text] : pairs) {
        PutText(out, key);
        PutText(out, text);
    }
    return out;
}

// Pairs are added to what `pairs` already holds, and those read before a faulty line stay in it.
bool ParseLanguageText(const std::string& text, LanguagePairs& pairs, std::string& error)
{
    size_t pos = 0;
    int lineNumber = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        size_t eq = trimmed.find('=');
        if (eq == std::string::npos) {
            error = "line " + std::to_string(lineNumber) + ": expected key = text";
            return false;
        }
        std::string key = Trim(trimmed.substr(0, eq));
        if (key.empty()) {
            error = "line " + std::to_string(lineNumber) + ": empty key";
            return false;
        }
        // Trimmed before the escapes are decoded, so a \t or \n written at either end of a text
        // survives.
        std::string raw = Trim(trimmed.substr(eq + 1));
        std::string value;
        for (size_t i = 0; i < raw.size(); ++i) {
            // A backslash at the very end has nothing to escape and is kept; before any character
            // but n and t it simply yields that character.
            if (raw[i] == '\\' && i + 1 < raw.size()) {
                char e = raw[++i];
                value += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            } else {
                value += raw[i];
            }
        }
        pairs.emplace_back(key, value);
    }
    return true;
}
