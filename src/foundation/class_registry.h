// The registry that turns a 32-bit class id into a new object, so that saved games, levels and archives can
// rebuild the objects they hold. Every class that can be made this way registers once, usually from a static
// initialiser beside the class (REGISTER_CLASS below).
#pragma once
#include "foundation/object_base.h"

#include <cstdint>

class CStream;

// Makes one object of its class as the constructor leaves it (a counted class starts with count 1, which the
// caller holds); none when no memory is left.
using ClassFactory = CStreamable* (*)();

// One registration; it must outlive every lookup (a static object of the class's source file).
struct CClassRecord
{
    CClassRecord* next = nullptr;
    uint32_t classId = 0;
    int32_t objectSize = 0;
    ClassFactory factory = nullptr;
};

// Pushes the record at the head of the list. A class id that is already registered is refused (logged), so a
// second registration can never shadow the first or loop the list.
bool RegisterClass(CClassRecord& record);
// The registration of a class id, or none.
const CClassRecord* FindClassRecord(uint32_t classId);
// The first registered record (the last one registered); walk on with `next`.
const CClassRecord* GetFirstClassRecord();

// A new object of the registered class, or none for an unregistered id or when no memory is left.
CStreamable* CreateObjectByClassId(uint32_t classId);

// The class-id part of an object reference in an archive. Writes the object's class id as a u32 when the class
// is registered; answers true when it did and the stream is open and still in order. An unregistered class
// writes nothing and answers false.
bool WriteClassId(CStream& stream, const CStreamable& object);
// Reads a u32 class id and makes an object of that class; none when the stream is not open or has failed
// (nothing is created then) or the id is not registered.
CStreamable* ReadClassIdAndCreate(CStream& stream);

// The factory of a default-constructible class: `new` runs the class's own allocation (zero-filled memory, or a
// block of its pool).
template <class T> CStreamable* CreateInstance()
{
    return new T;
}

// Registration helper for a static initialiser: static CClassRegistration reg(0x8004, sizeof(COrder),
// &CreateInstance<COrder>);
class CClassRegistration
{
public:
    CClassRegistration(uint32_t classId, int32_t objectSize, ClassFactory factory)
    {
        record_.classId = classId;
        record_.objectSize = objectSize;
        record_.factory = factory;
        RegisterClass(record_);
    }
    CClassRegistration(const CClassRegistration&) = delete;
    CClassRegistration& operator=(const CClassRegistration&) = delete;

private:
    CClassRecord record_;
};

// A unique name in each unit, also when several sources are compiled as one.
#define VANTREL_REGISTRATION_NAME2(line) classRegistration_##line
#define VANTREL_REGISTRATION_NAME(line) VANTREL_REGISTRATION_NAME2(line)
// At namespace scope in the class's source file: REGISTER_CLASS(COrder, 0x8004);
#define REGISTER_CLASS(Class, classId)                                                                                 \
    static CClassRegistration VANTREL_REGISTRATION_NAME(__COUNTER__)(classId, int32_t(sizeof(Class)),                     \
                                                                  &CreateInstance<Class>)
