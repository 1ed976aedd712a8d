// The parameter database: every game type the program knows (unit chassis, equipment, buildings, missiles,
// effects, scenery and the named data records) and the research records, read once from
// "Parameters\VANTREL.par" and only read afterwards. A type id holds the record class index in its high
// 16 bits and the record index in its low 16 bits; -1 is none.
#pragma once
#include "foundation/hash_map.h"
#include "foundation/object_base.h"
#include "objects/record_field.h"
#include "objects/tech_record.h"

#include <cstdint>
#include <string>
#include <vector>

class CStream;
struct RecordTypeProblems;

class CRecordClass
{
public:
    bool Load(CParReader& reader);
    void Save(CParWriter& writer) const;

    // 1, 2 or 3: whether a vehicle type moves on the ground, on water or in the air.
    int GetMoveClass(int32_t typeId) const;
    int GetMoveBits(int32_t typeId) const;

    int32_t side = 0;     // 0: shared by all sides
    int32_t category = 0; // 7 to 10: named data records; others: object types
    std::vector<CTypeRecord> records;
};

class CParDatabase : public CStreamable
{
public:
    static constexpr uint32_t kMagic = 0x00524150; // "PAR\0"
    static constexpr int32_t kVersion = 153;
    static constexpr const char* kSpecialRecordName = "__SPECIAL_UPDATES_FIRST__";

    CParDatabase();

    uint32_t GetClassId() const override { return 0; }
    // The database is the whole stream: Load reads it to its end, so afterwards the stream's state is 1 (end of
    // data) whatever the body held. 0 for a wrong magic or a corrupt body (nothing is added; state 2 only where
    // the stream had not reached its end, as when it holds more than a database may be); 1 when the file was
    // appended.
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;

    // Loads "Parameters\VANTREL.par" through the file system; false leaves the database empty.
    bool LoadFromFile();

    // The file body from and to memory. LoadBytes appends like Load; on failure it adds nothing and
    // gives the reason (with the byte offset) in error.
    bool LoadBytes(const uint8_t* data, size_t size, std::string* error = nullptr);
    std::vector<uint8_t> SaveBytes() const;

    // Enters every record name; stops at the first name already present and keeps it for DuplicateName.
    bool BuildNameIndex();
    const std::string& DuplicateName() const { return m_duplicateName; }
    int32_t FindId(const char* name) const;
    int32_t FindResearch(const char* name) const;

    // The special update links; out-of-range indexes answer -1, none or nullptr.
    int32_t GetSpecialValue(int k) const;
    const CTypeRecord* GetFirstListRecord(int k) const;
    const char* GetSecondListName(int k) const;

    // Finds the special record and its two links; false with the reason when they are missing.
    bool FindSpecialLinks(std::string* error);
    // Whether every research index of the type records and research records names a research record, so that
    // the technology tables may index with them; false with the first offender named.
    bool CheckResearchIndexes(std::string* error) const;

    // The record of a type id, or nullptr for -1 and ids outside the database.
    const CTypeRecord* GetRecord(int32_t typeId) const;
    CTypeRecord* GetRecord(int32_t typeId);
    const CRecordClass* GetRecordClass(int32_t typeId) const;
    // Word n of a type's record; 0 for an unknown type or a word its record does not have.
    int32_t GetRecordWord(int32_t typeId, int n) const;
    bool IsValidId(int32_t typeId) const { return GetRecord(typeId) != nullptr; }

    std::vector<CRecordClass>& RecordClasses() { return m_classes; }
    const std::vector<CRecordClass>& RecordClasses() const { return m_classes; }
    std::vector<CTechRecord>& ResearchRecords() { return m_research; }
    const std::vector<CTechRecord>& ResearchRecords() const { return m_research; }
    const std::vector<std::string>& LoadedFileNames() const { return m_fileNames; }

    int32_t SpecialRecordId() const { return m_specialId; }
    int32_t Link1() const { return m_link1; }
    int32_t Link2() const { return m_link2; }

    // Empties everything, name index included.
    void Clear();

private:
    void ClearNameIndex();

    std::vector<CRecordClass> m_classes;
    std::vector<CTechRecord> m_research;
    int32_t m_classStep = 0; // growth steps of the two saved arrays, kept so a file saves back as it was
    int32_t m_researchStep = 0;
    std::vector<std::string> m_fileNames;
    CHashMap<NameKey, PlainKind<int32_t>> m_names;
    std::string m_duplicateName;
    int32_t m_specialId = 0;
    int32_t m_link1 = 0;
    int32_t m_link2 = 0;
};

// The one database of the program.
CParDatabase& ParDatabase();

// Looks up "Parameters\<name>.par" ("<name>" may already end in ".par"); the GUID is all zero when the
// file has none. True when its kind tag is not 0.
bool GetParFileInfo(const char* name, uint8_t guid[16], uint32_t& tag);
