// A node's two cached texts, the name and the weight-map name, each with the flag that says it is
// known: read from its tag, or set by the user.
#pragma once

#include <cstdint>

#include "plugin/hierarchy/ostrod_node.h"
#include "plugin/hierarchy/text_copy.h"

enum NodeTextKind : std::int32_t {
    kNodeTextName,       // the "BONE" tag, shown in column 0
    kNodeTextWeightMap,  // the "BNWT" tag, shown in column 1
};

inline char* NodeTextOf(OstrodNode* node, NodeTextKind kind) {
    return kind == kNodeTextName ? node->name : node->weightMap;
}

inline std::uint32_t NodeTextKnownBit(NodeTextKind kind) {
    return kind == kNodeTextName ? kNodeNameKnown : kNodeWeightMapKnown;
}

inline TagType NodeTextTag(NodeTextKind kind) { return kind == kNodeTextName ? kNameTag : kWeightMapTag; }

inline bool NodeTextKnown(const OstrodNode* node, NodeTextKind kind) {
    return (node->flags & NodeTextKnownBit(kind)) != 0;
}

// The cache takes text (cut to fit) and is known from now on, empty text included.
inline void NodeTextSet(OstrodNode* node, NodeTextKind kind, const char* text) {
    TextCopy(NodeTextOf(node, kind), text, kNodeTextSize);
    node->flags |= NodeTextKnownBit(kind);
}
