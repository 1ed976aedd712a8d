// The research tree's nodes and their cells: the researches of the local side as a tree growing left to right,
// roots in column 0 and each child one column right of its only prerequisite, then pulled up into free rows.
// Every node carries what reaching it still costs, summed over its unresearched ancestors. It needs no window:
// the tree window derives from it and tests build it from plain records.
#pragma once
#include "objects/tech_record.h"
#include "players/player_records.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CPlayer;

// One research queue record as the dialogs see it.
using ResearchQueueRecord = CResearchOrder;
// Field by field: the record's padding says nothing.
bool SameQueueRecord(const ResearchQueueRecord& a, const ResearchQueueRecord& b);
bool SameQueueRecords(const std::vector<ResearchQueueRecord>& a, const std::vector<ResearchQueueRecord>& b);
// The index of the research's record, or -1.
int32_t FindQueueRecord(int32_t research, const std::vector<ResearchQueueRecord>& records);

// What the tree is built from: the research section, the local side and its tables (sorted, as the technology
// keeps them), the queue and the research time factor.
struct ResearchTreeSource
{
    const std::vector<CTechRecord>* records = nullptr;
    int32_t side = 0;
    std::vector<int32_t> researched;
    std::vector<int32_t> disabled;
    std::vector<ResearchQueueRecord> queue;
    float timeFactor = 1.0f;

    // The tables of the player's side (nothing without a player).
    void ReadPlayer(const CPlayer* player);
    bool IsResearched(int32_t research) const;
    bool IsDisabled(int32_t research) const;
};

struct ResearchTreeNode
{
    ResearchTreeNode() = default;
    ResearchTreeNode(const ResearchTreeNode&) = delete;
    ResearchTreeNode& operator=(const ResearchTreeNode&) = delete;

    int32_t researchId = -1;
    int32_t researched = 0;
    int32_t cost = 0;
    int32_t time = 0;
    int32_t state = -1;
    int32_t queueNumber = -1;
    ResearchTreeNode* parent = nullptr;
    std::vector<std::unique_ptr<ResearchTreeNode>> children; // a node owns its subtree
    int32_t column = 0, row = 0;
    int32_t shownColumn = -1, shownRow = -1;
    int32_t tipDirty = 0;
};

class CResearchTreeLayout
{
public:
    // A tree is at most this many columns deep.
    static constexpr int32_t kMaxDepth = 50;
    // A multiset: while a subtree moves, two of its nodes may stand on one cell for a moment.
    using Occupancy = std::unordered_multiset<uint64_t>;

    // Builds roots, nodeById, totalColumns, totalRows and queueCopy from the source.
    void BuildTree(const ResearchTreeSource& from);
    // None when the column is too deep.
    ResearchTreeNode* BuildNode(ResearchTreeNode* parent, int32_t research, int32_t column, int32_t row);
    static void FillOccupancy(const ResearchTreeNode* node, Occupancy& cells);
    static void CompactNode(ResearchTreeNode* node, int32_t floorRow, Occupancy& cells);
    static int32_t TryMoveUp(ResearchTreeNode* node, int32_t rows, Occupancy& cells);
    static void MoveDown(ResearchTreeNode* node, int32_t rows, Occupancy& cells);
    static int32_t LowestRow(const ResearchTreeNode* node);

    // The node's values from the source (researched, queue state and number, cost and time with the
    // unresearched parent's added); 1 when any changed.
    int32_t ComputeNodeValues(ResearchTreeNode* node) const;
    ResearchTreeNode* FindNode(int32_t research) const;

    ResearchTreeSource source;
    std::vector<std::unique_ptr<ResearchTreeNode>> roots;
    std::unordered_map<int32_t, ResearchTreeNode*> nodeById{17};
    std::vector<ResearchQueueRecord> queueCopy;
    int32_t totalColumns = 0, totalRows = 0;

private:
    bool IsCandidate(int32_t research) const;
    void ChildrenOf(ResearchTreeNode* node);
    void Compact();

    int32_t maxColumn = -1, maxRow = -1;
    int32_t pairFirst = -1, pairSecond = -1; // "RES_KOR_UA31" and "RES_KOR_UA42", or -1
};
