/*
 * Looks texts up by key without regard to case and fills numbered placeholders in them. One
 * process-wide map holds the texts; `Translate` and `TranslateFromMap` add a missing key with
 * itself as text, while `TryTranslate` leaves the map alone. `TranslateKey`, and the formatting
 * built on it, goes through `TranslateHook` instead, so its results depend on the hook installed
 * at that moment.
 */
#include "foundation/translation.h"

#include <cctype>
#include <cstdarg>
#include <vector>

namespace {

char TranslationLower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

} // namespace

// Must agree with `Equal`: keys that differ only in case have to give the same hash, or lookups
// would miss them. Both "aB" and "AB" give 97 * 33 + 98 = 3299; longer keys wrap at 32 bits.
size_t CTranslationMap::Hash::operator()(const std::string& key) const
{
    uint32_t h = 0;
    for (char c : key)
        h = h * 33 + static_cast<unsigned char>(TranslationLower(c));
    return h;
}

bool CTranslationMap::Equal::operator()(const std::string& a, const std::string& b) const
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (TranslationLower(a[i]) != TranslationLower(b[i]))
            return false;
    }
    return true;
}

const CString* CTranslationMap::Find(const char* key) const
{
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
}

const CString& CTranslationMap::Set(const char* key, const CString& text)
{
    // An existing entry is left untouched by `try_emplace`, which is why its text is assigned
    // separately.
    auto [it, added] = map_.try_emplace(key, text);
    if (!added)
        it->second = text;
    return it->second;
}

CTranslationMap& TheTranslationMap()
{
    static CTranslationMap map;
    return map;
}

CString TranslateKey(const char* key)
{
    CString out;
    TranslateHook(out, key);
    return out;
}

bool TranslateFromMap(CString& out, const char* key)
{
    CTranslationMap& map = TheTranslationMap();
    if (const CString* text = map.Find(key)) {
        out = *text;
        return true;
    }
    // The miss is remembered, so a second call with the same key finds it and answers true.
    out = map.Set(key, CString(key));
    return false;
}

void TranslateFromMapHook(CString& out, const char* key)
{
    TranslateFromMap(out, key);
}

// The pointer belongs to the map entry: adding other keys leaves it valid, but a new text for this
// key or a `Clear` may end it.
const char* Translate(const char* key)
{
    CTranslationMap& map = TheTranslationMap();
    if (const CString* text = map.Find(key))
        return text->c_str();
    return map.Set(key, CString(key)).c_str();
}

bool TryTranslate(CString& out, const char* key)
{
    if (const CString* text = TheTranslationMap().Find(key)) {
        out = *text;
        return true;
    }
    out = EmptyString;
    return false;
}

// Scans the translated text once with a small state machine: 0 is plain text, 1 follows "<", 2
// follows "<%", and the default state collects digits. Numbers count from 0, so "Hi <%0>!" with
// "Bob" gives "Hi Bob!". Inserted arguments are not scanned again.
void FormatTranslatedArgs(CString& result, const char* key, const char* const* args, size_t count)
{
    const CString translated = TranslateKey(key);
    const std::string text(translated.c_str(), static_cast<size_t>(translated.GetLength()));
    size_t room = text.size() + 1;
    for (size_t i = 0; i < count && args[i]; ++i)
        room += std::char_traits<char>::length(args[i]);
    std::string out;
    out.reserve(room);

    // A placeholder is "<%" digits ">"; anything that breaks one off stays in the text, except that the
    // percent sign and digits of a placeholder cut short by another character are dropped.
    int state = 0;
    size_t number = 0;
    for (char c : text) {
        if (c == '\0')
            break;
        switch (state) {
        case 0:
            if (c == '<')
                state = 1;
            else
                out += c;
            break;
        case 1:
            if (c == '%') {
                number = 0;
                state = 2;
            } else {
                out += '<';
                out += c;
                state = 0;
            }
            break;
        case 2:
            if (c >= '0' && c <= '9') {
                number = static_cast<size_t>(c - '0');
                state = 3;
            } else {
                out += "<%";
                out += c;
                state = 0;
            }
            break;
        default:
            if (c >= '0' && c <= '9') {
                // With two arguments, "<%99>" stops at 9, which is already past the list, so a
                // long digit run cannot overflow.
                if (number < count + 1) // anything past the list reads as missing; stop growing
                    number = number * 10 + static_cast<size_t>(c - '0');
            } else if (c == '>') {
                const char* arg = nullptr;
                // Walking from the start, rather than indexing directly, makes every number at or
                // after the first null text read as missing.
                for (size_t i = 0; i < count && args[i]; ++i) {
                    if (i == number) {
                        arg = args[i];
                        break;
                    }
                }
                out += arg ? arg : "<null>";
                state = 0;
            } else {
                out += '<';
                out += c;
                state = 0;
            }
            break;
        }
    }
    // Assigned last, so the key and arguments may point into the old text of `result`.
    result = CString(out.c_str(), static_cast<int32_t>(out.size()));
}

void FormatTranslated(CString& out, const char* key, ...)
{
    std::vector<const char*> args;
    va_list list;
    va_start(list, key);
    // The terminating null is not stored; the count passed on marks the end, also when the list is
    // empty.
    while (const char* arg = va_arg(list, const char*))
        args.push_back(arg);
    va_end(list);
    FormatTranslatedArgs(out, key, args.data(), args.size());
}
