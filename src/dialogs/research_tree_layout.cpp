/*
 * Lays out the researches open to one side as trees on a grid. BuildTree copies the source, turns
 * candidates without prerequisites into roots and lets BuildNode and ChildrenOf recurse, handing
 * out rows from the running maxRow; Compact then pulls subtrees up through the set of occupied
 * cells. ComputeNodeValues takes a node's cost and time from the source and adds its parent's
 * stored sums, so a parent must be computed before its children.
 */
#include "dialogs/research_tree_layout.h"

#include "players/player.h"
#include "players/player_technology.h"

#include <algorithm>
#include <strings.h>

namespace {

// Column 2, row 3 gives 0x0000000200000003. The row passes through uint32_t so that a negative one
// cannot spread its sign bits over the column.
uint64_t Cell(int32_t column, int32_t row)
{
    return uint64_t(uint32_t(column)) << 32 | uint32_t(row);
}

// The copy is sorted because IsResearched and IsDisabled use binary_search on it.
void CopyList(const CDwordArray& list, std::vector<int32_t>& out)
{
    out.assign(list.GetData(), list.GetData() + list.GetSize());
    std::sort(out.begin(), out.end());
}

// Research time times the factor, cut toward zero and kept inside 32 bits.
int32_t ScaledTime(int32_t ticks, float factor)
{
    const float scaled = float(ticks) * factor;
    // The negated comparison also catches NaN, which gives 0. The bound is the last float short of
    // the 32-bit limit; casting a value beyond that limit would be undefined.
    if (!(scaled > -2147483520.0f))
        return scaled < 0 ? INT32_MIN : 0;
    return scaled < 2147483520.0f ? int32_t(scaled) : INT32_MAX;
}

int32_t FindByName(const std::vector<CTechRecord>& records, const char* name)
{
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].hasName && strcasecmp(records[i].name.c_str(), name) == 0)
            return int32_t(i);
    return -1;
}

void TakeCell(CResearchTreeLayout::Occupancy& cells, const ResearchTreeNode* node)
{
    // Erasing through the iterator removes one entry; erasing by key would also drop another node
    // standing on the same cell for the moment.
    auto it = cells.find(Cell(node->column, node->row));
    if (it != cells.end())
        cells.erase(it);
}

} // namespace

bool SameQueueRecord(const ResearchQueueRecord& a, const ResearchQueueRecord& b)
{
    return a.key == b.key && a.state == b.state && a.paidTotal == b.paidTotal &&
           std::equal(a.paidPerWorld, a.paidPerWorld + 4, b.paidPerWorld) && a.cost == b.cost &&
           a.timeLeft == b.timeLeft && a.timeTotal == b.timeTotal && a.displayNumber == b.displayNumber;
}

bool SameQueueRecords(const std::vector<ResearchQueueRecord>& a, const std::vector<ResearchQueueRecord>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameQueueRecord);
}

int32_t FindQueueRecord(int32_t research, const std::vector<ResearchQueueRecord>& records)
{
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].key == research)
            return int32_t(i);
    return -1;
}

// With a null player the tables end up empty, while side and timeFactor keep their former values.
void ResearchTreeSource::ReadPlayer(const CPlayer* player)
{
    researched.clear();
    disabled.clear();
    queue.clear();
    if (!player)
        return;
    side = player->race;
    timeFactor = player->researchSpeed;
    if (const CPlayerTechnology* technology = player->GetTechnology()) {
        CopyList(technology->researched, researched);
        CopyList(technology->researchDisabled, disabled);
    }
    queue.assign(player->researchQueue.items.begin(), player->researchQueue.items.end());
}

bool ResearchTreeSource::IsResearched(int32_t research) const
{
    return std::binary_search(researched.begin(), researched.end(), research);
}

bool ResearchTreeSource::IsDisabled(int32_t research) const
{
    return std::binary_search(disabled.begin(), disabled.end(), research);
}

bool CResearchTreeLayout::IsCandidate(int32_t research) const
{
    // There is no bounds check, so callers pass a valid record index. A record with Side 0 passes
    // for whatever side is local.
    const CTechRecord& record = (*source.records)[size_t(research)];
    return (record.Side == source.side || record.Side == 0) && !source.IsDisabled(research);
}

// The source and the name pair must be set before the first BuildNode, which reads both. Rows are
// final after Compact, so their total is taken last.
void CResearchTreeLayout::BuildTree(const ResearchTreeSource& from)
{
    source = from;
    roots.clear();
    nodeById.clear();
    maxColumn = maxRow = -1;
    totalColumns = totalRows = 0;
    queueCopy = source.queue;
    if (!source.records)
        return;
    const std::vector<CTechRecord>& records = *source.records;
    pairFirst = FindByName(records, "RES_KOR_UA31");
    pairSecond = FindByName(records, "RES_KOR_UA42");
    for (int32_t category = 0; category < 4; ++category)
        for (size_t r = 0; r < records.size(); ++r) {
            const CTechRecord& record = records[r];
            if (record.Tab != category || !record.Required.empty() || !IsCandidate(int32_t(r)))
                continue;
            ResearchTreeNode* node = BuildNode(nullptr, int32_t(r), 0, maxRow + 1);
            if (node)
                roots.emplace_back(node);
        }
    totalColumns = maxColumn + 1;
    Compact();
    // Compact keeps each tree below the one before it, so the last root's subtree holds the lowest
    // row of the layout.
    totalRows = roots.empty() ? 0 : LowestRow(roots.back().get()) + 1;
}

// The caller must take ownership of the result; nodeById keeps a plain pointer. The values are
// computed before ChildrenOf runs, because the children add them to their own.
ResearchTreeNode* CResearchTreeLayout::BuildNode(ResearchTreeNode* parent, int32_t research, int32_t column,
                                                 int32_t row)
{
    if (column >= kMaxDepth)
        return nullptr;
    auto node = std::make_unique<ResearchTreeNode>();
    node->researchId = research;
    node->parent = parent;
    node->column = column;
    node->row = row;
    nodeById[research] = node.get();
    ComputeNodeValues(node.get());
    node->tipDirty = 0;
    maxColumn = std::max(maxColumn, column);
    maxRow = std::max(maxRow, row);
    ChildrenOf(node.get());
    return node.release();
}

// The first child takes its parent's row, a later one the row below everything built so far: if a
// node in row 0 has a first child filling rows 0 and 1, the second starts in row 2. A research
// with several prerequisites gets no place.
void CResearchTreeLayout::ChildrenOf(ResearchTreeNode* node)
{
    const std::vector<CTechRecord>& records = *source.records;
    int32_t row = node->row;
    auto build = [&](int32_t research) {
        ResearchTreeNode* child = BuildNode(node, research, node->column + 1, row);
        if (!child)
            return false;
        node->children.emplace_back(child);
        row = maxRow + 1;
        return true;
    };
    for (int32_t category = 0; category < 4; ++category)
        for (size_t r = 0; r < records.size(); ++r) {
            const int32_t research = int32_t(r);
            const CTechRecord& record = records[r];
            if (research == node->researchId || record.Tab != category || record.Required.size() != 1 ||
                record.Required[0] != node->researchId || !IsCandidate(research))
                continue;
            // The one pair that must stand in this order: the first waits for the second and follows it.
            if (research == pairFirst)
                continue;
            // The loop passes over pairFirst, so it is built here, straight after pairSecond and
            // under the same conditions on prerequisite and side.
            if (build(research) && research == pairSecond && pairFirst >= 0) {
                const CTechRecord& first = records[size_t(pairFirst)];
                if (pairFirst != node->researchId && first.Required.size() == 1 &&
                    first.Required[0] == node->researchId && IsCandidate(pairFirst))
                    build(pairFirst);
            }
        }
}

int32_t CResearchTreeLayout::ComputeNodeValues(ResearchTreeNode* node) const
{
    int32_t researched = source.IsResearched(node->researchId) ? 1 : 0;
    int32_t state = -1, number = -1, cost = 0, time = 0;
    if (!researched) {
        const int32_t at = FindQueueRecord(node->researchId, source.queue);
        if (at >= 0) {
            const ResearchQueueRecord& record = source.queue[size_t(at)];
            state = record.state;
            number = record.displayNumber;
            cost = record.cost - record.paidTotal;
            time = record.timeLeft;
        } else if (source.records && size_t(node->researchId) < source.records->size()) {
            const CTechRecord& record = (*source.records)[size_t(node->researchId)];
            cost = record.GetCost();
            time = ScaledTime(record.GetTimeTicks(), source.timeFactor);
        }
        // The parent's sums already contain its unresearched ancestors, so one step up is enough:
        // 800 with 300 paid leaves 500, and 400 at the parent makes 900.
        if (node->parent && !node->parent->researched) {
            cost += node->parent->cost;
            time += node->parent->time;
        }
    }
    const bool changed = researched != node->researched || state != node->state || number != node->queueNumber ||
                         cost != node->cost || time != node->time;
    node->researched = researched;
    node->state = state;
    node->queueNumber = number;
    node->cost = cost;
    node->time = time;
    // The flag is set but never cleared here, so a change stays marked until the tip or the window
    // has dealt with it.
    if (changed)
        node->tipDirty = 1;
    return changed ? 1 : 0;
}

ResearchTreeNode* CResearchTreeLayout::FindNode(int32_t research) const
{
    auto it = nodeById.find(research);
    return it == nodeById.end() ? nullptr : it->second;
}

void CResearchTreeLayout::Compact()
{
    Occupancy cells;
    for (const auto& root : roots)
        FillOccupancy(root.get(), cells);
    int32_t floorRow = 0;
    for (const auto& root : roots) {
        CompactNode(root.get(), floorRow, cells);
        floorRow = LowestRow(root.get()) + 1;
    }
}

void CResearchTreeLayout::FillOccupancy(const ResearchTreeNode* node, Occupancy& cells)
{
    cells.insert(Cell(node->column, node->row));
    for (const auto& child : node->children)
        FillOccupancy(child.get(), cells);
}

// A first child stays in its parent's row, which keeps the line between them straight. For another
// node in row 6 with floor 2 and row 3 taken, rows 5 and 4 are free: a move by 2 is tried first,
// then by 1, since a descendant may block the longer one.
void CResearchTreeLayout::CompactNode(ResearchTreeNode* node, int32_t floorRow, Occupancy& cells)
{
    const bool firstChild = node->parent && node->parent->children.front().get() == node;
    if (!firstChild) {
        int32_t free = 0;
        for (int32_t row = node->row - 1; row >= floorRow && !cells.count(Cell(node->column, row)); --row)
            ++free;
        for (int32_t rows = free; rows >= 1; --rows)
            if (TryMoveUp(node, rows, cells))
                break;
    }
    for (const auto& child : node->children)
        CompactNode(child.get(), floorRow, cells);
}

// Moves the whole subtree by exactly this many rows and returns 1, or leaves it where it was and
// returns 0. When a child cannot follow, the children already moved go back down and the node
// after them.
int32_t CResearchTreeLayout::TryMoveUp(ResearchTreeNode* node, int32_t rows, Occupancy& cells)
{
    for (int32_t i = 1; i <= rows; ++i)
        if (cells.count(Cell(node->column, node->row - i)))
            return 0;
    TakeCell(cells, node);
    node->row -= rows;
    cells.insert(Cell(node->column, node->row));
    for (size_t c = 0; c < node->children.size(); ++c) {
        if (TryMoveUp(node->children[c].get(), rows, cells))
            continue;
        for (size_t back = c; back-- > 0;)
            MoveDown(node->children[back].get(), rows, cells);
        TakeCell(cells, node);
        node->row += rows;
        cells.insert(Cell(node->column, node->row));
        return 0;
    }
    return 1;
}

// No cell is checked, because the nodes return to places they have just left.
void CResearchTreeLayout::MoveDown(ResearchTreeNode* node, int32_t rows, Occupancy& cells)
{
    TakeCell(cells, node);
    node->row += rows;
    cells.insert(Cell(node->column, node->row));
    for (const auto& child : node->children)
        MoveDown(child.get(), rows, cells);
}

int32_t CResearchTreeLayout::LowestRow(const ResearchTreeNode* node)
{
    int32_t lowest = node->row;
    for (const auto& child : node->children)
        lowest = std::max(lowest, LowestRow(child.get()));
    return lowest;
}
