#include "formats/import/position_join.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace importer {
namespace {

constexpr std::size_t kLeastSlots = 16;
constexpr std::uint32_t kEmpty = ~std::uint32_t(0);
// How many vertices ahead a slot is fetched: enough reads in flight to hide memory's latency.
constexpr std::size_t kAhead = 16;

std::uint32_t Bits(float value) {
    if (value == 0.0f) value = 0.0f;
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

bool SamePosition(const aiVector3D& a, const aiVector3D& b) {
    return Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y) && Bits(a.z) == Bits(b.z);
}

std::size_t PositionHash(const aiVector3D& p) {
    std::uint64_t h = Bits(p.x) * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 29) ^ Bits(p.y)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 31) ^ Bits(p.z)) * 0x94D049BB133111EBull;
    return std::size_t(h ^ (h >> 32));
}

// Every vertex weighs alike.
struct NoWeights {
    bool Same(std::uint32_t, std::uint32_t) const { return true; }
};

// The table's slots grown to hold count vertices, every slot empty.
void Ready(std::vector<std::uint32_t>& slots, std::size_t count) {
    std::size_t size = kLeastSlots;
    while (size < count + count / 2) size *= 2;
    slots.assign(size, kEmpty);
}

// A vertex that finds its position taken by one of other weights goes on to the next slot, as
// for another position, and takes the first empty one there: a position has a slot for each of
// its weights.
template <typename Weights>
void JoinInto(std::uint32_t* const slots, std::size_t size, const aiVector3D* vertices, std::size_t count,
              std::uint32_t* firstOf, const Weights& weights) {
    const std::size_t mask = size - 1;
    // Vertex numbers take the low bits, the hash's bits the rest. No vertex number has every bit of
    // its width set, so no slot in use reads as empty.
    const unsigned numberBits = unsigned(std::bit_width(count));
    const std::uint32_t numberMask = numberBits >= 32 ? kEmpty : (std::uint32_t(1) << numberBits) - 1;
    // The hashes of the next kAhead vertices, by vertex number modulo kAhead.
    std::size_t ahead[kAhead];
    const auto fetch = [&](std::size_t v) {
        ahead[v % kAhead] = PositionHash(vertices[v]);
        __builtin_prefetch(slots + (ahead[v % kAhead] & mask));
    };
    for (std::size_t v = 0; v < count && v < kAhead; ++v) fetch(v);
    for (std::size_t v = 0; v < count; ++v) {
        const std::size_t hash = ahead[v % kAhead];
        if (v + kAhead < count) fetch(v + kAhead);
        const std::uint32_t tag = std::uint32_t(hash >> 32) & ~numberMask;
        const aiVector3D& position = vertices[v];
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const std::uint32_t slot = slots[at];
            if (slot == kEmpty) {
                slots[at] = tag | std::uint32_t(v);
                firstOf[v] = std::uint32_t(v);
                break;
            }
            if ((slot & ~numberMask) == tag && SamePosition(vertices[slot & numberMask], position) &&
                weights.Same(slot & numberMask, std::uint32_t(v))) {
                firstOf[v] = slot & numberMask;
                break;
            }
        }
    }
}

}  // namespace

bool VertexWeights::Same(std::uint32_t a, std::uint32_t b) const {
    const std::uint32_t count = first[a + 1] - first[a];
    if (first[b + 1] - first[b] != count) return false;
    return std::equal(entries.begin() + first[a], entries.begin() + first[a] + count, entries.begin() + first[b]);
}

void PositionJoin::Join(const aiVector3D* vertices, std::size_t count, std::uint32_t* firstOf,
                        const VertexWeights* weights) {
    Ready(slots_, count);
    if (weights != nullptr) JoinInto(slots_.data(), slots_.size(), vertices, count, firstOf, *weights);
    else JoinInto(slots_.data(), slots_.size(), vertices, count, firstOf, NoWeights{});
}

}  // namespace importer
