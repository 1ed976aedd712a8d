#include "foundation/class_registry.h"

#include "foundation/stream.h"
#include "platform/log.h"

namespace {

// Function-local, so registrations from static initialisers of any file find the list ready.
CClassRecord*& ClassListHead()
{
    static CClassRecord* head = nullptr;
    return head;
}

} // namespace

bool RegisterClass(CClassRecord& record)
{
    for (const CClassRecord* r = ClassListHead(); r != nullptr; r = r->next) {
        if (r == &record || r->classId == record.classId) {
            plat::Log("class id 0x%X is registered twice; the second registration is ignored", record.classId);
            return false;
        }
    }
    record.next = ClassListHead();
    ClassListHead() = &record;
    return true;
}

const CClassRecord* FindClassRecord(uint32_t classId)
{
    // A save looks the same few classes up for each of tens of thousands of objects, and the list holds every
    // class of the program. Records are never taken out, and a class id is registered once, so a record found
    // stays the answer.
    thread_local const CClassRecord* recent[16] = {};
    const CClassRecord*& slot = recent[(classId ^ (classId >> 4) ^ (classId >> 8)) & 15];
    if (slot != nullptr && slot->classId == classId) {
        return slot;
    }
    for (const CClassRecord* r = ClassListHead(); r != nullptr; r = r->next) {
        if (r->classId == classId) {
            slot = r;
            return r;
        }
    }
    return nullptr;
}

const CClassRecord* GetFirstClassRecord()
{
    return ClassListHead();
}

CStreamable* CreateObjectByClassId(uint32_t classId)
{
    const CClassRecord* record = FindClassRecord(classId);
    if (record == nullptr || record->factory == nullptr) {
        return nullptr;
    }
    return record->factory();
}

bool WriteClassId(CStream& stream, const CStreamable& object)
{
    const CClassRecord* record = FindClassRecord(object.GetClassId());
    if (record == nullptr) {
        return false;
    }
    stream.WriteU32(record->classId);
    return (stream.GetMode() & (kStreamRead | kStreamWrite)) != 0 && stream.GetState() == kStreamOk;
}

CStreamable* ReadClassIdAndCreate(CStream& stream)
{
    uint32_t classId = 0;
    stream.ReadU32(classId);
    if ((stream.GetMode() & (kStreamRead | kStreamWrite)) == 0 || stream.GetState() != kStreamOk) {
        return nullptr;
    }
    return CreateObjectByClassId(classId);
}
