/*
 * Maps click action kinds to their orders, pointers and priorities, and keeps a table of kinds per
 * target category. A CModeTable starts from a default fill, and Merge folds other tables into it
 * by comparing the priorities GetClickAction reads from the fixed rows. Every row lookup here goes
 * through GetClickAction, so a stored kind outside the range cannot index past the table.
 */
#include "objects/mode_table.h"

#include "foundation/stream.h"
#include "objects/stream_values.h"

// The row index is the kind, so rows must keep their places; kinds 0 and 1 have priorities 1 and
// 0, which lets any other kind replace kind 1 in a merge.
const ClickAction ClickActionTable[kActionKindCount] = {
    {2, 2, 4, 1},    {2, 2, 25, 0},    {2, 2, 5, 2},     {2, 10, 6, 3},    {13, 2, 7, 4},      {2, 22, 8, 5},
    {2, 23, 8, 6},   {2, 24, 9, 7},    {7, 25, 10, 8},   {2, 25, 16, 9},   {2, 14, 12, 10},    {2, 15, 13, 11},
    {2, 16, 13, 12}, {2, 17, 12, 13},  {12, 2, 10, 14},  {9, 8, 14, 15},   {248, 248, 15, 16}, {2, 2, 18, 17},
    {2, 2, 23, 18},  {2, 2, 22, 19},   {2, 2, 21, 20},   {2, 2, 18, 21},   {2, 2, 20, 22},     {2, 2, 19, 23},
    {2, 2, 9, 24},   {2, 48, 24, 26},  {2, 49, 24, 27},  {2, 250, 16, 28}, {251, 2, 10, 29},   {262, 2, 9, 30},
    {263, 2, 9, 31}, {264, 2, 9, 32},  {265, 2, 9, 33},  {266, 2, 9, 34},  {267, 2, 8, 35},    {2, 268, 21, 36},
    {2, 41, 8, 37},  {52, 52, 26, 38}, {52, 52, 26, 39}, {52, 52, 27, 40}, {52, 52, 27, 41},   {52, 52, 27, 42},
};

const ClickAction& GetClickAction(int32_t kind)
{
    return ClickActionTable[IsValidActionKind(kind) ? kind : 1];
}

CModeTable::CModeTable()
{
    SetNormalDefaults();
}

void CModeTable::SetNormalDefaults()
{
    for (int32_t i = 0; i < kEntries; ++i)
        shapes[i] = i >= 6 && i < 45 ? 2 : 0;
}

void CModeTable::SetObjectFillDefaults()
{
    for (int32_t i = 0; i < kEntries; ++i)
        shapes[i] = i < 6 ? 1 : i < 45 ? 2 : i < 48 ? 0 : 1;
}

void CModeTable::Fill(int32_t kind)
{
    for (int32_t& entry : shapes)
        entry = kind;
}

void CModeTable::Merge(const CModeTable& other)
{
    for (int32_t i = 0; i < kEntries; ++i)
        if (GetClickAction(other.shapes[i]).priority > GetClickAction(shapes[i]).priority)
            shapes[i] = other.shapes[i];
}

bool CModeTable::Load(CStream& stream)
{
    // Entry 51 is left out. When a read fails the entry keeps its earlier kind and the result is
    // still true, so damage shows only in the stream's state.
    for (int32_t i = 0; i < kCategories; ++i) {
        int32_t kind = 0;
        stream.ReadI32(kind);
        if (stream.GetState() != kStreamOk)
            continue;
        if (!IsValidActionKind(kind)) {
            FailStream(stream);
            kind = 0;
        }
        shapes[i] = kind;
    }
    return true;
}

bool CModeTable::Save(CStream& stream) const
{
    for (int32_t i = 0; i < kCategories; ++i)
        stream.WriteI32(shapes[i]);
    return true;
}
