// Translated texts: the code names every text the player sees by a key beginning with "translate" and looks
// it up in one key-to-text map filled from the language files "Language\*.lan". Until they are loaded every
// key stands for itself.
#pragma once
#include "foundation/string.h"

#include <cstddef>
#include <string>
#include <unordered_map>

// Keys compare and hash without regard to case.
class CTranslationMap
{
public:
    // The stored text of `key`, or null.
    const CString* Find(const char* key) const;
    // Sets the text of `key` (an existing key keeps its spelling and gets the new text); answers the stored text.
    const CString& Set(const char* key, const CString& text);
    size_t Count() const { return map_.size(); }
    void Clear() { map_.clear(); }

private:
    struct Hash
    {
        size_t operator()(const std::string& key) const;
    };
    struct Equal
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    std::unordered_map<std::string, CString, Hash, Equal> map_;
};

CTranslationMap& TheTranslationMap();

// The key translated through the process-wide translation hook: the key itself until LoadLanguages installs
// TranslateFromMap.
CString TranslateKey(const char* key);

// True when the key is in the map (out = its text); otherwise the key is added with itself as its text and
// out = the key. This is the hook that LoadLanguages installs.
bool TranslateFromMap(CString& out, const char* key);
// TranslateFromMap in the form of the string code's translation hook.
void TranslateFromMapHook(CString& out, const char* key);
// The stored text; a key the map lacks is added with itself as its text. Valid while the map holds it.
const char* Translate(const char* key);
// True when the key is in the map (out = its text); otherwise out is empty and nothing is added.
bool TryTranslate(CString& out, const char* key);

// The translated text of `key` with its placeholders (a less-than sign, a percent sign, a decimal number
// and a greater-than sign) replaced by the argument texts; the list ends with a null. A placeholder without
// argument shows "<null>".
void FormatTranslated(CString& out, const char* key, ...) __attribute__((sentinel));
// The same with the arguments given as an array of `count` texts (a null text ends the list early).
void FormatTranslatedArgs(CString& out, const char* key, const char* const* args, size_t count);

// Installs TranslateFromMap as the hook, then loads every "Language\*.lan" in the order the file system's
// search gives them. Answers the result of the last file; false when none was found.
bool LoadLanguages();
