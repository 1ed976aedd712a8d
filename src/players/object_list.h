// Helpers for the counted object lists that sides and platoons keep. Lists are cleaned lazily: a walk drops
// and releases every entry whose object is no longer live (flag bit 0 clear) when it meets it.
#pragma once
#include "foundation/array.h"

#include <cstdint>

class CGameObject;

// Releases and removes the entry at index; the later entries move down.
void RemoveObjectAt(CObjectArray& list, int32_t index);
// Index of the object, or -1.
int32_t FindObject(const CObjectArray& list, const CRefPersistentObject* object);
// Removes the object's entry (the first) and answers whether there was one.
bool RemoveObject(CObjectArray& list, const CRefPersistentObject* object);
// Appends the object with a reference of the list's own.
void AppendObject(CObjectArray& list, CRefPersistentObject* object);
// Drops and releases the entries whose object is no longer live; the walk of every list.
void DropDeadObjects(CObjectArray& list);
bool IsLive(const CRefPersistentObject* object);

// The same for an optional list that is made on first use and may be freed when it becomes empty.
void AppendToOptional(CObjectArray*& list, CRefPersistentObject* object);
// Removes the object; with freeWhenEmpty the list is freed when it becomes empty.
bool RemoveFromOptional(CObjectArray*& list, const CRefPersistentObject* object, bool freeWhenEmpty);
void FreeOptional(CObjectArray*& list);

// The presence byte and the list: the optional lists of the saved forms.
bool SaveOptionalList(CStream& stream, CObjectArray* list);
// Reads into `list`, replacing what it held; a list whose own load fails marks the stream (state 2).
void LoadOptionalList(CStream& stream, CObjectArray*& list);
