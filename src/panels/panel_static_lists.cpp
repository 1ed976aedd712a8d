/*
 * Holds the game objects and object lists that the panels share, and releases, saves and loads
 * them together. Single objects are counted pointers handled by ReleaseObject and LoadObject,
 * while the lists are emptied by setting their size to 0. Saving and loading go through the
 * members in the same order, which must stay matched because the stream carries no names for them
 * here.
 */
#include "panels/panel_static_lists.h"

#include "gameview/view_arrays.h"

#include <utility>

PanelStaticLists& GetPanelStaticLists()
{
    static PanelStaticLists lists;
    return lists;
}

namespace {

// The pointer is cleared before the release, so code run by the release cannot find the old object
// through it.
void ReleaseObject(CRefPersistentObject*& object)
{
    ReleaseRef(std::exchange(object, nullptr));
}

// No object gives -2, which matches neither a world index from 0 up nor -1.
int32_t WorldOf(CRefPersistentObject* object)
{
    return object ? ObjectWorldIndex(object) : -2;
}

// The first entry decides for the whole list: if it belongs to the world, all entries go,
// otherwise all stay. This relies on a list holding objects of one world only.
void ReleaseListOfWorld(CObjectArray& list, int32_t worldIndex)
{
    if (list.GetSize() > 0 && WorldOf(list[0]) == worldIndex)
        list.SetSize(0);
}

void LoadObject(CStream& stream, CRefPersistentObject*& object)
{
    CRefPersistentObject* loaded = nullptr;
    ReadObjectReference(stream, loaded);
    // The reference read from the stream passes to the member, and the object held before is
    // released.
    ReleaseRef(std::exchange(object, loaded));
}

} // namespace

void ReleasePanelStaticLists()
{
    PanelStaticLists& lists = GetPanelStaticLists();
    ReleaseObject(lists.panelObject);
    lists.buildings.SetSize(0);
    for (CObjectArray& list : lists.categories)
        list.SetSize(0);
    lists.smallWindows.SetSize(0);
    ReleaseObject(lists.productionObject);
    ReleaseObject(lists.economyObject);
    lists.dialogList.SetSize(0);
    ReleaseObject(lists.dialogObject);
    lists.secondDialogList.SetSize(0);
}

void ReleasePanelListsOfWorld(int32_t worldIndex)
{
    PanelStaticLists& lists = GetPanelStaticLists();
    ReleaseListOfWorld(lists.buildings, worldIndex);
    for (CObjectArray& list : lists.categories)
        ReleaseListOfWorld(list, worldIndex);
    ReleaseListOfWorld(lists.smallWindows, worldIndex);
    ReleaseListOfWorld(lists.dialogList, worldIndex);
    ReleaseListOfWorld(lists.secondDialogList, worldIndex);
    if (WorldOf(lists.productionObject) == worldIndex)
        ReleaseObject(lists.productionObject);
    if (WorldOf(lists.economyObject) == worldIndex)
        ReleaseObject(lists.economyObject);
}

bool SavePanelStaticLists(CStream& stream)
{
    PanelStaticLists& lists = GetPanelStaticLists();
    WriteObjectReference(stream, lists.panelObject);
    lists.buildings.Save(stream);
    for (CObjectArray& list : lists.categories)
        list.Save(stream);
    lists.smallWindows.Save(stream);
    WriteObjectReference(stream, lists.productionObject);
    WriteObjectReference(stream, lists.economyObject);
    lists.dialogList.Save(stream);
    WriteObjectReference(stream, lists.dialogObject);
    lists.secondDialogList.Save(stream);
    // The stream state is checked once at the end, so false can mean that only part was written.
    return stream.GetState() == kStreamOk;
}

bool LoadPanelStaticLists(CStream& stream, bool hasSecondDialogList)
{
    PanelStaticLists& lists = GetPanelStaticLists();
    // Old objects are let go before reading, so the second dialog list stays empty when the stream
    // has none.
    ReleasePanelStaticLists();
    LoadObject(stream, lists.panelObject);
    lists.buildings.Load(stream);
    for (CObjectArray& list : lists.categories)
        list.Load(stream);
    lists.smallWindows.Load(stream);
    LoadObject(stream, lists.productionObject);
    LoadObject(stream, lists.economyObject);
    lists.dialogList.Load(stream);
    LoadObject(stream, lists.dialogObject);
    // The caller must know whether the stream contains this list; a wrong flag would leave the
    // read position off for whatever follows.
    if (hasSecondDialogList)
        lists.secondDialogList.Load(stream);
    return stream.GetState() == kStreamOk;
}
