/*
 * Parses the parameter file into record classes and research records, then answers lookups on them
 * by name and by type id. LoadBytes fills local arrays and appends them to m_classes and
 * m_research once the whole body has passed, so a damaged file changes nothing. BuildNameIndex
 * then maps names to ids; FindId depends on it, and FindSpecialLinks depends on FindId. The links
 * found there steer GetSpecialValue, GetFirstListRecord and GetSecondListName. SaveBytes writes
 * the arrays in the order in which LoadBytes reads them.
 */
#include "objects/par_database.h"
#include "platform/text.h"

#include "objects/par_io.h"

namespace {

constexpr uint32_t kNameBuckets = 199;

// A type id keeps the record class in its high 16 bits (non-negative, so below 0x8000) and the record in its
// low 16: a file with more would hand out ids that name other records.
constexpr int32_t kMaxRecordClasses = 0x8000;
// The highest id, class 0x7FFF with record 0xFFFF, is 0x7FFFFFFF, so a valid id stays non-negative
// and -1 is free to mean none.
constexpr int32_t kMaxRecordsPerClass = 0x10000;

// A saved growable array: count, growth step (-1 keeps the present one), then the elements.
template <typename T>
bool ReadArray(CParReader& reader, std::vector<T>& out, int32_t& step, size_t minElementSize, const char* what,
               int32_t maxCount = INT32_MAX)
{
    int32_t count = 0;
    int32_t fileStep = 0;
    if (!reader.ReadCount(count, minElementSize, what))
        return false;
    if (count > maxCount) {
        reader.Fail(std::string(what) + " " + std::to_string(count) + " is more than a type id can address (" +
                    std::to_string(maxCount) + ")");
        return false;
    }
    if (!reader.ReadI32(fileStep))
        return false;
    if (fileStep != -1)
        step = fileStep;
    out.clear();
    // ReadCount has compared the count with the bytes left in the file, so a corrupt count cannot
    // ask for a huge reservation here.
    out.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        T element;
        // On failure the elements read so far stay in out; LoadBytes drops them because it appends
        // nothing once the reader has failed.
        if (!element.Load(reader))
            return false;
        out.push_back(std::move(element));
    }
    return true;
}

} // namespace

// Unlike the outer arrays, the record list has no growth step in the file. A failure leaves the
// object partly filled, so the caller must discard it.
bool CRecordClass::Load(CParReader& reader)
{
    *this = CRecordClass();
    int32_t count = 0;
    if (!reader.ReadI32(side) || !reader.ReadI32(category))
        return false;
    // A type record takes at least twelve bytes: name length, research count, field count.
    if (!reader.ReadCount(count, 12, "record count"))
        return false;
    if (count > kMaxRecordsPerClass) {
        reader.Fail("record count " + std::to_string(count) + " is more than a type id can address (" +
                    std::to_string(kMaxRecordsPerClass) + ")");
        return false;
    }
    records.resize(size_t(count));
    for (CTypeRecord& record : records)
        if (!record.Load(reader))
            return false;
    return true;
}

void CRecordClass::Save(CParWriter& writer) const
{
    writer.WriteI32(side);
    writer.WriteI32(category);
    writer.WriteI32(static_cast<int32_t>(records.size()));
    for (const CTypeRecord& record : records)
        record.Save(writer);
}

// Uses the low half of the id alone, so the caller must already have picked the class that the
// high half names. Ids past the end and records lacking one of the flag bits 0xC00101 in word 0
// count as 1. Otherwise bits 3 to 5 of word 38 decide: 0x10 gives 2 and so class 2, 0x20 gives 4
// and so class 3, while 0, 1, 6 and 7 fall through to 1.
int CRecordClass::GetMoveClass(int32_t typeId) const
{
    size_t index = size_t(typeId & 0xFFFF);
    if (index >= records.size())
        return 1;
    const CTypeRecord& record = records[index];
    if ((uint32_t(record.Word(0)) & 0xC00101) != 0xC00101)
        return 1;
    int bits = (record.Word(38) >> 3) & 7;
    if (bits == 2)
        return 2;
    if (bits >= 3 && bits <= 5)
        return 3;
    return 1;
}

// The three bits behind GetMoveClass, unmapped, from 0 to 7. A 0 may be the stored value or mean
// that the record is absent or lacks the flags.
int CRecordClass::GetMoveBits(int32_t typeId) const
{
    size_t index = size_t(typeId & 0xFFFF);
    if (index >= records.size())
        return 0;
    const CTypeRecord& record = records[index];
    if ((uint32_t(record.Word(0)) & 0xC00101) != 0xC00101)
        return 0;
    return (record.Word(38) >> 3) & 7;
}

CParDatabase::CParDatabase()
{
    m_names.InitHashTable(kNameBuckets);
}

bool CParDatabase::LoadBytes(const uint8_t* data, size_t size, std::string* error)
{
    CParReader reader(data, size);
    uint32_t magic = 0;
    int32_t version = 0;
    std::vector<CRecordClass> classes;
    std::vector<CTechRecord> research;
    // Copies, because ReadArray can change a step before a later read fails; the members are set
    // after the last check.
    int32_t classStep = m_classStep;
    int32_t researchStep = m_researchStep;
    // After a wrong magic the reader stays failed, so the ReadI32 below returns false and no array
    // is read.
    if (reader.ReadU32(magic) && magic != kMagic)
        reader.Fail("not a parameter database (wrong magic)");
    // Every record class takes twelve bytes and every research record at least 48.
    if (reader.ReadI32(version) && ReadArray(reader, classes, classStep, 12, "record class count", kMaxRecordClasses))
        ReadArray(reader, research, researchStep, 48, "research record count");
    // Appended classes continue the numbering: with 3 classes loaded, the first new one gets index
    // 3 and its ids start at 0x30000. The limit must therefore hold for the sum as well as for the
    // single file.
    if (reader.Ok() && m_classes.size() + classes.size() > size_t(kMaxRecordClasses))
        reader.Fail("the record classes of this file and those already loaded are more than a type id can address");
    if (!reader.Ok()) {
        if (error)
            *error = reader.Error();
        return false;
    }
    m_classStep = classStep;
    m_researchStep = researchStep;
    // Appending can move the elements, so pointers from GetRecordClass must not be kept across a
    // load.
    if (m_classes.empty())
        m_classes = std::move(classes);
    else
        for (CRecordClass& recordClass : classes)
            m_classes.push_back(std::move(recordClass));
    if (m_research.empty())
        m_research = std::move(research);
    else
        for (CTechRecord& record : research)
            m_research.push_back(std::move(record));
    return true;
}

std::vector<uint8_t> CParDatabase::SaveBytes() const
{
    CParWriter writer;
    writer.WriteU32(kMagic);
    writer.WriteI32(kVersion);
    writer.WriteI32(static_cast<int32_t>(m_classes.size()));
    writer.WriteI32(m_classStep);
    for (const CRecordClass& recordClass : m_classes)
        recordClass.Save(writer);
    writer.WriteI32(static_cast<int32_t>(m_research.size()));
    writer.WriteI32(m_researchStep);
    for (const CTechRecord& record : m_research)
        record.Save(writer);
    // Bytes returns a reference to the writer's member, which a plain return would copy; the
    // writer ends here, so its buffer can be moved out.
    return std::move(writer.Bytes());
}

// Adds to the index without emptying it. When it stops at a duplicate, the names entered before
// stay findable and the records after it are not entered.
bool CParDatabase::BuildNameIndex()
{
    m_duplicateName.clear();
    for (size_t c = 0; c < m_classes.size(); ++c) {
        const auto& records = m_classes[c].records;
        for (size_t r = 0; r < records.size(); ++r) {
            // Records without a name cannot be looked up, so they neither enter the index nor end it.
            if (!records[r].HasName())
                continue;
            const char* name = records[r].GetName();
            // Looking the name up before SetAt keeps the id of its first record.
            if (FindId(name) != -1) {
                m_duplicateName = name;
                return false;
            }
            // Class 2, record 5 becomes 0x20005, which GetRecord splits again.
            m_names.SetAt(name, int32_t((uint32_t(c) << 16) + uint32_t(r)));
        }
    }
    return true;
}

int32_t CParDatabase::FindId(const char* name) const
{
    int32_t id = -1;
    if (!name || !m_names.Lookup(name, id))
        return -1;
    return id;
}

// A linear scan that ignores case and returns the first match. It needs no index, and its result
// is a plain position in m_research, not a type id.
int32_t CParDatabase::FindResearch(const char* name) const
{
    if (!name)
        return -1;
    for (size_t i = 0; i < m_research.size(); ++i)
        if (m_research[i].hasName && plat::EqualNoCase(m_research[i].name, name))
            return static_cast<int32_t>(i);
    return -1;
}

// 0x20005 leads to class 2, record 5. The pointer goes into the record arrays, so it must not
// outlive Clear.
const CTypeRecord* CParDatabase::GetRecord(int32_t typeId) const
{
    if (typeId < 0)
        return nullptr;
    size_t c = size_t(uint32_t(typeId) >> 16);
    size_t r = size_t(typeId & 0xFFFF);
    if (c >= m_classes.size() || r >= m_classes[c].records.size())
        return nullptr;
    return &m_classes[c].records[r];
}

int32_t CParDatabase::GetRecordWord(int32_t typeId, int n) const
{
    const CTypeRecord* record = GetRecord(typeId);
    return record ? record->Word(n) : 0;
}

CTypeRecord* CParDatabase::GetRecord(int32_t typeId)
{
    // Casting const away is allowed because this overload runs on a non-const database, whose
    // records are not const either.
    return const_cast<CTypeRecord*>(static_cast<const CParDatabase*>(this)->GetRecord(typeId));
}

// Checks the class half alone: an id whose record does not exist still answers its class.
const CRecordClass* CParDatabase::GetRecordClass(int32_t typeId) const
{
    if (typeId < 0 || size_t(uint32_t(typeId) >> 16) >= m_classes.size())
        return nullptr;
    return &m_classes[size_t(uint32_t(typeId) >> 16)];
}

// m_specialId names one record, but its whole class serves as the table and k is the position in
// that class. FindSpecialLinks must have run first; a -1 can be passed on to GetRecord, which
// answers nullptr.
int32_t CParDatabase::GetSpecialValue(int k) const
{
    const CRecordClass* special = GetRecordClass(m_specialId);
    if (!special || k < 0 || size_t(k) >= special->records.size())
        return -1;
    return special->records[size_t(k)].Word(1);
}

// Here too the link selects a class and k a record in it, whichever record the link itself names.
const CTypeRecord* CParDatabase::GetFirstListRecord(int k) const
{
    const CRecordClass* list = GetRecordClass(m_link1);
    if (!list || k < 0 || size_t(k) >= list->records.size())
        return nullptr;
    return &list->records[size_t(k)];
}

const char* CParDatabase::GetSecondListName(int k) const
{
    const CRecordClass* list = GetRecordClass(m_link2);
    if (!list || k < 0 || size_t(k) >= list->records.size())
        return nullptr;
    return list->records[size_t(k)].GetText(0);
}

bool CParDatabase::FindSpecialLinks(std::string* error)
{
    m_specialId = FindId(kSpecialRecordName);
    // Reset first, so that an early failure leaves no links from a previous load.
    m_link1 = m_link2 = -1;
    const CRecordClass* special = GetRecordClass(m_specialId);
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!special)
        return fail(std::string("the database has no record \"") + kSpecialRecordName + "\"");
    // Records 1 and 2 are read just below, hence the minimum of three.
    if (special->records.size() < 3)
        return fail(std::string("the record class of \"") + kSpecialRecordName + "\" holds " +
                    std::to_string(special->records.size()) + " records; it needs at least 3");
    m_link1 = special->records[1].Word(1);
    m_link2 = special->records[2].Word(1);
    for (int i = 1; i <= 2; ++i) {
        const CTypeRecord& record = special->records[size_t(i)];
        int32_t link = i == 1 ? m_link1 : m_link2;
        if (!GetRecordClass(link)) {
            const char* target = record.GetText(0);
            return fail(std::string("special update link ") + std::to_string(i) + " (record \"" +
                        (record.HasName() ? record.Name() : std::string()) + "\") names \"" + (target ? target : "") +
                        "\", which is not a type of the database");
        }
    }
    // The report and talk throttles read 7 and 24 intervals from the records of entries 13 and 14.
    const struct
    {
        int entry;
        int words;
        const char* what;
    } intervals[] = {{13, 7, "report"}, {14, 24, "talk"}};
    for (const auto& need : intervals) {
        // If the class has no such entry, GetSpecialValue gives -1, GetRecord gives nullptr and
        // the check fails. Entry 14 thus raises the real minimum of the class to 15 records.
        const CTypeRecord* record = GetRecord(GetSpecialValue(need.entry));
        if (!record || record->FieldCount() < need.words)
            return fail(std::string("special entry ") + std::to_string(need.entry) +
                        " must name a record of at least " + std::to_string(need.words) + " " + need.what +
                        " intervals");
    }
    return true;
}

bool CParDatabase::CheckResearchIndexes(std::string* error) const
{
    const size_t count = m_research.size();
    // The sign is tested before the cast, and -1 is refused like any other index outside the
    // array. With no research records, every index fails.
    auto fits = [count](int32_t index) { return index >= 0 && size_t(index) < count; };
    auto fail = [&](const std::string& who, int32_t index) {
        if (error)
            *error = who + " names research index " + std::to_string(index) + ", but there are " +
                     std::to_string(count) + " research records";
        return false;
    };
    for (size_t c = 0; c < m_classes.size(); ++c)
        for (size_t r = 0; r < m_classes[c].records.size(); ++r)
            for (int32_t index : m_classes[c].records[r].research)
                if (!fits(index)) {
                    const CTypeRecord& record = m_classes[c].records[r];
                    return fail(
                        (record.HasName() ? "record \"" + record.Name() + "\"" : std::string("unnamed record")) +
                            " (record class " + std::to_string(c) + ", record " + std::to_string(r) + ")",
                        index);
                }
    // The prerequisites of research records index the same array, so they must pass the same test.
    for (size_t i = 0; i < count; ++i)
        for (int32_t index : m_research[i].Required)
            if (!fits(index))
                return fail("research record \"" + m_research[i].name + "\" (" + std::to_string(i) + ")", index);
    return true;
}

void CParDatabase::ClearNameIndex()
{
    m_names.RemoveAll();
}

void CParDatabase::Clear()
{
    m_classes.clear();
    m_research.clear();
    m_fileNames.clear();
    ClearNameIndex();
    m_classStep = m_researchStep = 0;
    // 0 would name class 0, but with m_classes empty GetRecordClass still answers nullptr, so the
    // special lookups find nothing.
    m_specialId = m_link1 = m_link2 = 0;
}

CParDatabase& ParDatabase()
{
    // Built on the first call, so code that runs during static initialization can use it too.
    static CParDatabase database;
    return database;
}
