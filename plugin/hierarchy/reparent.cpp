// Re-parenting by drag and drop. An attach translates the dragged Ostrod and everything below it so
// that it starts at the new parent's tip and shares that point; a detach gives it a start point of
// its own where it stood. Either way the caller then ends the edit, begins a new one, has free
// points pruned where the old first point may have been left unused, and derives the hierarchy
// again from the mesh.
#include "plugin/hierarchy/reparent.h"

#include <cstdint>

namespace {

constexpr std::int32_t kReparentPointCount = 2;

// Scratch shared by all moves, for the module's life: the moved polygon's new point list. Entry 0
// is its new first point (the new parent's tip, or a point made for a detach), entry 1 its own tip.
PointId ReparentPointIds[kReparentPointCount];

Vec3 Plus(const Vec3& position, const Vec3& offset) {
    return Vec3{position.x + offset.x, position.y + offset.y, position.z + offset.z};
}

// What a drop that reaches the mesh reads before anything changes: the records of the moved
// Ostrod's polygon and, for an attach, of the new parent's; for a detach, the new start point.
struct DropRecords {
    PolygonInfo moved;
    PolygonInfo parent;
    PointId newStart;
};

// Visits, through the tree's edit, every Ostrod in list (and below it) whose polygon record comes
// back, depth-first: each polygon before its children, siblings in list order. A record that does
// not come back ends the walk with missingAnswer when that is nonzero; with 0 the Ostrod is skipped
// with its whole subtree. The walk keeps no stack, so a chain of any depth is walked: at the end of
// a list it goes on after the list's holder. A visit answering nonzero ends the walk with that
// answer.
typedef std::int32_t (*SubtreeVisit)(void* context, const PolygonInfo* info, bool inTopList);

std::int32_t SubtreeWalk(OstrodHierarchy* tree, NodeList* list, SubtreeVisit visit, void* context,
                         std::int32_t missingAnswer) {
    MeshEdit* edit = tree->edit;
    ListNode* link = list->head;
    std::int32_t depth = 0;  // 0: a member of list itself
    for (;;) {
        if (link->succ == nullptr) {
            OstrodNode* holder = HolderAtEnd(link, list);
            if (holder == nullptr) return 0;
            link = holder->link.succ;
            --depth;
            continue;
        }
        OstrodNode* member = NodeOf(link);
        const PolygonInfo* info = edit->queryPolygon(edit->state, member->polygon);
        if (info == nullptr) {
            if (missingAnswer != 0) return missingAnswer;
            link = link->succ;
            continue;
        }
        if (std::int32_t answer = visit(context, info, depth == 0)) return answer;
        link = member->children.head;
        ++depth;
    }
}

// The points of the new parent's polygon, which an attach must not move.
struct ParentPoints {
    const PolygonInfo* parent;
};

bool PointOfParent(const ParentPoints* points, PointId point) {
    for (std::int32_t i = 0; i < points->parent->pointCount; ++i) {
        if (points->parent->points[i] == point) return true;
    }
    return false;
}

std::int32_t VisitMovesParent(void* context, const PolygonInfo* info, bool) {
    auto* points = static_cast<ParentPoints*>(context);
    for (std::int32_t i = 0; i < info->pointCount; ++i) {
        if (PointOfParent(points, info->points[i])) return 1;
    }
    return 0;
}

// Whether the attach would move a point of the new parent (its start or its tip), which would drag
// the parent along and deform it: the moved Ostrod's tip, or any point of an Ostrod below it, as
// TranslateSubtree walks them. A record below it that does not come back now answers yes as well,
// since the walk could not see what it holds, and it may come back when the subtree is translated.
bool AttachMovesParent(OstrodHierarchy* tree, OstrodNode* moved, const DropRecords* records) {
    ParentPoints points{&records->parent};
    if (PointOfParent(&points, records->moved.points[1])) return true;
    return SubtreeWalk(tree, &moved->children, VisitMovesParent, &points, 1) != 0;
}

// The detached Ostrod's new start point, made where its first point stands. It is made among the
// checks, and last, so that a host that cannot make it refuses the drop before anything changes.
bool DetachStartMade(MeshEdit* edit, DropRecords* records) {
    Vec3 start = edit->queryPoint(edit->state, records->moved.points[0])->position;
    records->newStart = edit->createPoint(edit->state, &start);
    return records->newStart != 0;
}

// A drop that would reach the mesh is carried out only when everything it reads is there; else it
// is refused like a drop into the dragged Ostrod's own subtree, before anything changes. Refused:
// no usable edit (one ended with no new one granted), a polygon record that does not come back, a
// moved or new-parent polygon without a tip, an attach that would move a point of the new parent,
// and a detach whose new start point the host cannot make.
bool DropCanReachMesh(OstrodHierarchy* tree, OstrodNode* moved, OstrodNode* newParent, DropRecords* records) {
    MeshEdit* edit = tree->edit;
    if (edit == nullptr) return false;
    const PolygonInfo* info = edit->queryPolygon(edit->state, moved->polygon);
    if (info == nullptr || info->pointCount < kPointsWithTip) return false;
    records->moved = *info;
    if (newParent == nullptr) return DetachStartMade(edit, records);
    info = edit->queryPolygon(edit->state, newParent->polygon);
    if (info == nullptr || info->pointCount < kPointsWithTip) return false;
    records->parent = *info;
    return !AttachMovesParent(tree, moved, records);
}

// The node at 0-based index in list, or null when the list is shorter.
ListNode* ListMemberAt(NodeList* list, std::int32_t index) {
    ListNode* link = list->head;
    for (std::int32_t i = 0; link->succ != nullptr && i < index; ++i) link = link->succ;
    return link->succ != nullptr ? link : nullptr;
}

// Puts node at listPosition in list, as the pane's moveNode takes it: 0 first, k before the member
// at index k, past the end or negative at the end.
void ListPlace(NodeList* list, OstrodNode* node, std::int32_t listPosition) {
    if (listPosition == 0) {
        AddHead(list, &node->link);
        return;
    }
    ListNode* before = listPosition > 0 ? ListMemberAt(list, listPosition) : nullptr;
    if (before == nullptr) AddTail(list, &node->link);
    else Insert(list, &node->link, before->pred);
}

void Attach(OstrodHierarchy* tree, OstrodNode* moved, const DropRecords* records) {
    MeshEdit* edit = tree->edit;
    ReparentPointIds[0] = records->parent.points[1];
    ReparentPointIds[1] = records->moved.points[1];
    Vec3 tip = edit->queryPoint(edit->state, ReparentPointIds[0])->position;
    Vec3 first = edit->queryPoint(edit->state, records->moved.points[0])->position;
    Vec3 offset{tip.x - first.x, tip.y - first.y, tip.z - first.z};
    edit->setPolygonPoints(edit->state, moved->polygon, kReparentPointCount, ReparentPointIds);
    // A nonzero answer means a child was translated, and with it our tip as the child's first point.
    if (TranslateSubtree(tree, moved, &offset) == 0) {
        Vec3 movedTip = Plus(edit->queryPoint(edit->state, ReparentPointIds[1])->position, offset);
        edit->movePoint(edit->state, ReparentPointIds[1], &movedTip);
    }
}

void Detach(OstrodHierarchy* tree, OstrodNode* moved, const DropRecords* records) {
    MeshEdit* edit = tree->edit;
    moved->parent = nullptr;
    ReparentPointIds[0] = records->newStart;
    ReparentPointIds[1] = records->moved.points[1];
    edit->setPolygonPoints(edit->state, moved->polygon, kReparentPointCount, ReparentPointIds);
}

struct TranslateWalk {
    MeshEdit* edit;
    Vec3 offset;
    std::int32_t lastCount;  // points moved for the last member of the top list that came back
};

// A joint that several polygons share is moved once for each, each time to the same place, since
// queryPoint answers where it stood when the edit began: the subtree moves exactly once.
std::int32_t VisitTranslates(void* context, const PolygonInfo* info, bool inTopList) {
    auto* walk = static_cast<TranslateWalk*>(context);
    MeshEdit* edit = walk->edit;
    std::int32_t moved = 0;
    for (std::int32_t i = 0; i < info->pointCount; ++i) {
        PointId point = info->points[i];
        Vec3 to = Plus(edit->queryPoint(edit->state, point)->position, walk->offset);
        edit->movePoint(edit->state, point, &to);
        ++moved;
    }
    if (inTopList) walk->lastCount = moved;
    return 0;
}

}  // namespace

NodeMoveResult NodeMove(OstrodHierarchy* tree, OstrodNode* moved, OstrodNode* newParent, std::int32_t listPosition) {
    if (newParent == moved) return kMoveRefused;
    if (newParent != nullptr && NodeFind(tree, newParent->polygon, moved) != nullptr) return kMoveRefused;

    bool reorderOnly = moved->parent == nullptr && newParent == nullptr;
    DropRecords records{};
    if (!reorderOnly && !DropCanReachMesh(tree, moved, newParent, &records)) return kMoveRefused;

    Remove(&moved->link);
    ListPlace(newParent != nullptr ? &newParent->children : &tree->roots, moved, listPosition);
    HierarchyListsChanged(tree);
    if (reorderOnly) return kMoveReordered;

    if (newParent == nullptr) {
        Detach(tree, moved, &records);
        return kMoveMeshFreedPoint;
    }
    // Only an Ostrod that had no parent can have left its old first point unused.
    const NodeMoveResult result = moved->parent == nullptr ? kMoveMeshFreedPoint : kMoveMeshChanged;
    Attach(tree, moved, &records);
    // The node's parent is the node whose list it now sits in: when no new edit comes to rebuild
    // the hierarchy, a later drop of it at the top level is a detach, as the mesh has it, not a
    // reorder.
    moved->parent = newParent;
    return result;
}

std::int32_t TranslateSubtree(OstrodHierarchy* tree, OstrodNode* node, const Vec3* offset) {
    TranslateWalk walk{tree->edit, *offset, 0};
    SubtreeWalk(tree, node != nullptr ? &node->children : &tree->roots, VisitTranslates, &walk, 0);
    return walk.lastCount;
}
