/*
 * Loads, saves and builds type records. m_kinds and m_words run in step, one entry per field, and
 * a nonzero kind turns the word into a 1-based index into m_texts, which every method here has to
 * respect.
 */
#include "objects/record_field.h"

#include "objects/par_io.h"

// Clears the record first, so nothing old survives; after a false return it may be partly filled.
bool CRecordField::Load(CParReader& reader)
{
    *this = CRecordField();
    if (!reader.ReadText(m_name, m_hasName))
        return false;
    int32_t count = 0;
    if (!reader.ReadCount(count, 4, "research count"))
        return false;
    research.resize(size_t(count));
    for (int32_t& index : research)
        if (!reader.ReadI32(index))
            return false;
    // Every field takes its kind byte and at least four value bytes.
    if (!reader.ReadCount(count, 5, "field count"))
        return false;
    // The kind bytes of all fields come before the first value, so they need a pass of their own.
    m_kinds.resize(size_t(count));
    for (uint8_t& kind : m_kinds)
        if (!reader.ReadU8(kind))
            return false;
    m_words.resize(size_t(count));
    for (size_t i = 0; i < m_words.size(); ++i) {
        if (m_kinds[i] == 0) {
            if (!reader.ReadI32(m_words[i]))
                return false;
            continue;
        }
        std::string text;
        bool present = false;
        if (!reader.ReadText(text, present))
            return false;
        // A text that is present but empty still gets a slot, so Save writes it back as present.
        // AddText stores an empty text as 0 instead.
        if (present) {
            m_texts.push_back(std::move(text));
            m_words[i] = static_cast<int32_t>(m_texts.size());
        } else {
            m_words[i] = 0;
        }
    }
    return true;
}

void CRecordField::Save(CParWriter& writer) const
{
    writer.WriteText(m_name, m_hasName);
    writer.WriteI32(static_cast<int32_t>(research.size()));
    for (int32_t index : research)
        writer.WriteI32(index);
    writer.WriteI32(FieldCount());
    for (uint8_t kind : m_kinds)
        writer.WriteU8(kind);
    for (int i = 0; i < FieldCount(); ++i) {
        if (m_kinds[size_t(i)] == 0) {
            writer.WriteI32(m_words[size_t(i)]);
        } else {
            const char* text = GetText(i);
            writer.WriteText(text ? m_texts[size_t(m_words[size_t(i)]) - 1] : std::string(), text != nullptr);
        }
    }
}

const char* CRecordField::GetText(int n) const
{
    if (!IsText(n))
        return nullptr;
    int32_t slot = m_words[size_t(n)];
    if (slot <= 0 || size_t(slot) > m_texts.size())
        return nullptr;
    return m_texts[size_t(slot) - 1].c_str();
}

void CRecordField::AddNumber(int32_t value)
{
    m_kinds.push_back(0);
    m_words.push_back(value);
}

void CRecordField::AddText(const std::string& text, uint8_t kind)
{
    // Kind 0 would mark the field as a number and expose the text index as its value.
    m_kinds.push_back(kind == 0 ? 1 : kind);
    if (text.empty()) {
        m_words.push_back(0);
        return;
    }
    m_texts.push_back(text);
    m_words.push_back(static_cast<int32_t>(m_texts.size()));
}

void CRecordField::SetNumber(int n, int32_t value)
{
    // Text fields and indexes out of range are left alone without notice.
    if (n >= 0 && n < FieldCount() && m_kinds[size_t(n)] == 0)
        m_words[size_t(n)] = value;
}
