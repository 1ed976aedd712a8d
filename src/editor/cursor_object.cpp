// The objects tool's placement object and the models its preview shows: the type of the chosen row is made for
// the current player and held by the view, and its body, parts and the models carried on them turn in the
// preview window.
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor/object_preview.h"
#include "objects/game_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_types.h"
#include "panels/model_meshes.h"
#include "scene/mesh.h"
#include "ui/animated_button.h"
#include "world/placement.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace {

// Added to a neutral object's view distance once, again above size 200 and again above 500.
constexpr float kNeutralStep = 3.0f;
// Record words holding the type ids of a building's four default parts, in the order of names[1]
// to names[4].
constexpr int32_t kDefaultPartWords[4] = {35, 37, 39, 41};

// The record id is put together from two halves: the upper 16 bits of special value 3 and word 3
// of the type's own record. With 0x00050000 and 7 it is 0x00050007. An index outside 0 to 0xFFFF
// would spill into the upper half, so it gives null, as an unknown type does.
const CTypeRecord* PreviewRecord(int32_t typeId)
{
    CParDatabase& db = ParDatabase();
    const int32_t section = db.GetSpecialValue(3);
    if (section == -1 || !db.GetRecord(typeId))
        return nullptr;
    const int32_t index = db.GetRecordWord(typeId, 3);
    if (index < 0 || index > 0xFFFF)
        return nullptr;
    return db.GetRecord(int32_t(uint32_t(section) & 0xFFFF0000u) | index);
}

// The largest extent of a mesh in 1/256 cell: how big the model looks.
int32_t ModelSize(const CMesh* mesh)
{
    int32_t size = 0;
    if (mesh)
        for (int16_t extent : mesh->extents)
            size = std::max(size, std::abs(int32_t(extent)));
    return size;
}

// Owns one reference per filled slot and releases them when it goes out of scope. Pass it by
// reference: a copy would release the same meshes twice. Slot 0 is the body, 1 to 4 the parts, 5
// and up the models carried on parts.
struct PreviewModels
{
    CMesh* slots[kAnimModelCount] = {};
    ~PreviewModels()
    {
        for (CMesh* mesh : slots)
            if (mesh)
                mesh->Release();
    }
};

// Body first, then each further name's part and the model it carries. An empty field ends the list unless the
// defaults fill it; unknown names are skipped.
void GatherModels(int32_t typeId, const ObjectLineFields& fields, const int32_t* defaults, PreviewModels& out)
{
    // The body uses up slot 0 even when it has no model, so parts start at 1; with four further
    // names they end at 4 at the latest and never reach the carried models from 5 on.
    int32_t part = 0, second = 5;
    out.slots[part++] = EditorModelOfType(typeId);
    CParDatabase& db = ParDatabase();
    for (int32_t i = 1; i < 5; ++i) {
        const std::string& field = fields.names[size_t(i)];
        if (field.empty()) {
            if (!defaults)
                break;
            // A default of -1 means no part. It takes no slot, so later parts close up.
            if (defaults[i - 1] != -1)
                if (CMesh* mesh = EditorModelOfType(defaults[i - 1]))
                    out.slots[part++] = mesh;
            continue;
        }
        const size_t at = field.find('@');
        if (at != std::string::npos) {
            // In "A@B" the part is A and the carried model B. B is looked up first, and an unknown
            // B skips the whole field, A included.
            const int32_t carried = db.FindId(field.substr(at + 1).c_str());
            if (carried == -1)
                continue;
            if (CMesh* mesh = EditorModelOfType(carried)) {
                // Without a free slot the reference has no owner and must be given back here.
                if (second < kAnimModelCount)
                    out.slots[second++] = mesh;
                else
                    mesh->Release();
            }
        }
        // Without an '@', at is npos and substr returns the whole field.
        const int32_t type = db.FindId(field.substr(0, at).c_str());
        if (type == -1)
            continue;
        if (CMesh* mesh = EditorModelOfType(type)) {
            if (part < 5)
                out.slots[part++] = mesh;
            else
                mesh->Release();
        }
    }
}

// The distance comes from the caller and stands in for the record's own z; the other view values
// are read from the record. Without a preview button nothing is shown, and the caller's models are
// still released by their owner.
void ShowModels(int32_t typeId, float distance, PreviewModels& models)
{
    CAnimButton* button = EditorPreviewButton();
    if (!button)
        return;
    const ViewRecordValues v = ReadViewRecord(PreviewRecord(typeId));
    button->SetImages(models.slots, ModelViewValues{0, distance, v.x, v.y, v.alpha, v.beta});
    button->SetRotation(-0.1f, 0.0f, 0.0f);
    EditorActivatePreview(5);
}

std::string FirstName(const std::string& line)
{
    return line.substr(0, line.find(' '));
}

// Category 0 is the neutral list, and 1 to 3 are building lists that must stay consecutive in the
// enumeration. Other categories give null, which Row accepts.
const std::vector<std::string>* CategoryList(const CEditorView& view)
{
    const int32_t category = view.objectCategory;
    if (category == 0)
        return &view.catalogue.lists[kListNeutral];
    if (category >= 1 && category <= 3)
        return &view.catalogue.lists[size_t(kListBuildings1 + category - 1)];
    return nullptr;
}

// Points into the list itself, so the result is valid only until that list changes.
const std::string* Row(const std::vector<std::string>* list, int32_t row)
{
    return list && row >= 0 && size_t(row) < list->size() ? &(*list)[size_t(row)] : nullptr;
}

} // namespace

// The caller owns the returned reference and must release it. Null when the type has no record or
// the record no name.
CMesh* EditorModelOfType(int32_t typeId)
{
    const CTypeRecord* record = ParDatabase().GetRecord(typeId);
    const char* name = record ? record->GetName() : nullptr;
    return name ? CMesh::Get(name) : nullptr;
}

// "A # B C@D" gives A, B and "C@D" in names[0] to names[2]. Names fill from the front without
// gaps, so an empty one means that all after it are empty too. Without the "#" only names[0] is
// set, and words after the fourth part are ignored.
ObjectLineFields ReadObjectLineFields(const std::string& line)
{
    ObjectLineFields fields;
    std::istringstream in(line);
    std::string word;
    if (!(in >> fields.names[0]) || !(in >> word) || word != "#")
        return fields;
    for (size_t i = 1; i < 5 && in >> word; ++i)
        fields.names[i] = word;
    return fields;
}

// Big neutral models are viewed from further off: size 150 adds 3 to the record's z, 300 adds 6
// and 600 adds 9. The mesh is fetched only to be measured and released at once.
float EditorPreviewDistance(int32_t typeId, bool neutral)
{
    float distance = ReadViewRecord(PreviewRecord(typeId)).z;
    if (neutral) {
        CMesh* mesh = EditorModelOfType(typeId);
        const int32_t size = ModelSize(mesh);
        if (mesh)
            mesh->Release();
        distance += kNeutralStep;
        if (size > 200)
            distance += kNeutralStep;
        if (size > 500)
            distance += kNeutralStep;
    }
    return distance;
}

// The tool flags pick the type, with start points before mark points before artefacts, and the
// object category decides when none is set. The new object goes to the view first and the preview
// is built afterwards, so a return of 0 does not always mean that nothing is held.
int32_t EditorCreateCursorObject(CEditorView& view)
{
    const uint32_t flags = EditorToolFlags;
    const bool points = (flags & (kToolStartPoints | kToolMarkPoints)) != 0;
    if (EditorPreviewWindow && !points && view.paletteEntry < 0)
        EditorBlankPreview();
    CParDatabase& db = ParDatabase();
    int32_t type = -1;
    const std::string* line = nullptr;
    if (flags & kToolStartPoints) {
        type = view.catalogue.startPointType;
    } else if (flags & kToolMarkPoints) {
        type = view.catalogue.markPointType;
    } else if (flags & kToolArtefacts) {
        line = Row(&view.catalogue.lists[kListArtefacts], view.paletteEntry);
        if (!line)
            return 0;
        // An artefact row is looked up as a whole line, not by its first word as the other rows
        // are.
        type = db.FindId(line->c_str());
        view.brushSize = 1;
    } else {
        // No chosen row drops the held object, while a row beyond the list's end leaves it as it
        // was.
        if (view.paletteEntry < 0) {
            view.SetHeldObject(nullptr);
            return 0;
        }
        line = Row(CategoryList(view), view.paletteEntry);
        if (!line)
            return 0;
        type = db.FindId(FirstName(*line).c_str());
    }
    CGameObject* object = CreateObjectOfType(type, view.GetCurrentPlayer(), true);
    if (!object)
        return 0;
    // The view must take the object before the creation reference is released, because the object
    // is read again below.
    view.SetHeldObject(object);
    object->Release();

    if (!EditorPreviewWindow)
        EditorCreatePreview(view, 0x10000000);
    // An object made for an unknown type stays held, but there is no model to look up.
    if (type == -1) {
        EditorActivatePreview(0);
        return 1;
    }
    if (points && view.paletteEntry >= 0)
        return 0;

    const float distance = EditorPreviewDistance(type, view.objectCategory == 0);
    ObjectLineFields fields;
    if (line && !(flags & kToolArtefacts))
        fields = ReadObjectLineFields(*line);
    // A building named alone shows the parts it is built with.
    int32_t defaults[4];
    // Only a building whose line names no parts gets the defaults; any named part turns them all
    // off.
    const bool useDefaults = IsKindOf(object->GetClassId(), kKindBuilding) && fields.names[1].empty();
    if (useDefaults)
        for (int32_t i = 0; i < 4; ++i)
            defaults[i] = db.GetRecord(type) && db.GetRecord(type)->FieldCount() > kDefaultPartWords[i]
                              ? db.GetRecordWord(type, kDefaultPartWords[i])
                              : -1;
    PreviewModels models;
    GatherModels(type, fields, useDefaults ? defaults : nullptr, models);
    ShowModels(type, distance, models);
    return 1;
}

// In objects mode this refreshes the held object's footprint and, for buildings, the placement,
// but leaves the preview models alone. In units mode it reads the chosen unit's line and rebuilds
// the models.
void EditorUpdatePreview(CEditorView& view)
{
    const uint32_t flags = EditorToolFlags;
    const int32_t category = view.objectCategory;
    CParDatabase& db = ParDatabase();
    if (flags & kModeObjects) {
        CGameObject* held = view.heldObject;
        // The mask keeps the index within 0 to 3 for any rotation, negative ones included.
        if (held && held->GetMesh())
            view.cursorObjectSetting = held->GetMesh()->footprint[size_t(view.rotation & 3)];
        if (flags & (kToolStartPoints | kToolMarkPoints | kToolArtefacts))
            return;
        if (category < 1 || category > 3)
            return;
        const std::string* line = Row(CategoryList(view), view.paletteEntry);
        if (!line)
            return;
        const int32_t type = db.FindId(FirstName(*line).c_str());
        // Placement begins only when the held object is a building too, not just the chosen row.
        if (held && IsKindOf(held->GetClassId(), kKindBuilding))
            view.GetPlacement().BeginObject(type, 3);
        return;
    }
    if (!(flags & kModeUnits) || category < 1 || category > 3)
        return;
    const std::string* line = Row(&view.catalogue.lists[size_t(kListUnits1 + category - 1)], view.secondEntry);
    if (!line) {
        if (EditorPreviewWindow) {
            EditorBlankPreview();
            EditorActivatePreview(5);
        }
        return;
    }
    const ObjectLineFields fields = ReadObjectLineFields(*line);
    const int32_t type = db.FindId(fields.names[0].c_str());
    if (type == -1)
        return;
    // This reference serves only to read the footprint; GatherModels fetches its own.
    if (CMesh* mesh = EditorModelOfType(type)) {
        view.cursorObjectSetting = mesh->footprint[size_t(view.rotation & 3)];
        mesh->Release();
    }
    if (!EditorPreviewWindow)
        EditorCreatePreview(view, 0x10000000);
    PreviewModels models;
    GatherModels(type, fields, nullptr, models);
    ShowModels(type, ReadViewRecord(PreviewRecord(type)).z, models);
}
