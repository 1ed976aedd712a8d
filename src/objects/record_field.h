// One type record of the parameter database: a name, the research indexes that unlock it and a list of
// 32-bit record words, each a number or a text. The file keeps a text field as a word holding a pointer;
// here the word holds a 1-based index into the record's own text table (0 = no text), so the record
// words stay 32 bits wide on a 64-bit build.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CParReader;
class CParWriter;

class CRecordField
{
public:
    CRecordField() = default;

    // Reads the file form; false (with the reader's error set) when the bytes run out or a count is bad.
    bool Load(CParReader& reader);
    void Save(CParWriter& writer) const;

    const char* GetName() const { return m_hasName ? m_name.c_str() : nullptr; }
    const std::string& Name() const { return m_name; }
    bool HasName() const { return m_hasName; }
    void SetName(const std::string& name) { m_name = name, m_hasName = !name.empty(); }

    int FieldCount() const { return static_cast<int>(m_words.size()); }
    // Word n of the record; words past the end read as 0 so a short record can never be read beyond.
    int32_t Word(int n) const { return n >= 0 && n < FieldCount() ? m_words[size_t(n)] : 0; }
    const int32_t* Words() const { return m_words.data(); }
    uint8_t Kind(int n) const { return n >= 0 && n < FieldCount() ? m_kinds[size_t(n)] : 0; }
    bool IsText(int n) const { return Kind(n) != 0; }
    // The text of field n, or nullptr for a number field or a text field without text.
    const char* GetText(int n) const;

    // Builders (the text-source compiler, tests, the reference resolver).
    void AddNumber(int32_t value);
    void AddText(const std::string& text, uint8_t kind = 1);
    void SetNumber(int n, int32_t value);

    std::vector<int32_t> research; // indexes into the database's research records

private:
    std::string m_name;
    bool m_hasName = false;
    std::vector<uint8_t> m_kinds;
    std::vector<int32_t> m_words;
    std::vector<std::string> m_texts;
};

// The database calls its type records by this name; the file entry and the type record are one thing.
using CTypeRecord = CRecordField;
