#include "reference/hierarchy/ostrod_hierarchy.h"

#include <algorithm>
#include <unordered_map>

namespace hierarchy_model {

std::string ShownName(const std::string* nameTag, std::size_t ordinal) {
    return nameTag != nullptr ? *nameTag : "Bone " + std::to_string(ordinal);
}

OstrodHierarchy::OstrodHierarchy(std::span<const PolygonOutline> polygons) {
    std::unordered_map<PointId, std::size_t> firstAtTip;
    for (std::size_t place = 0; place < polygons.size(); ++place) {
        if (polygons[place].type != kOstrodType) continue;
        if (polygons[place].points.size() > 1) firstAtTip.try_emplace(polygons[place].points[1], ostrods_.size());
        ostrods_.push_back(Ostrod{.polygon = place});
    }
    // Each Ostrod's candidate: the parent its start gives it, whether or not the link is made.
    std::vector<std::size_t> candidates(ostrods_.size(), kTop);
    for (std::size_t ostrod = 0; ostrod < ostrods_.size(); ++ostrod) {
        const std::span<const PointId> points = polygons[ostrods_[ostrod].polygon].points;
        if (points.empty()) continue;
        if (const auto tip = firstAtTip.find(points[0]); tip != firstAtTip.end()) candidates[ostrod] = tip->second;
    }
    Link(candidates);
    Measure();
}

// Followed from any Ostrod, the candidates end at the top level or come round to a ring. Before
// the last of a ring's Ostrods in scan order is linked, nothing that leads to the ring has been
// cut off, so every link on the way is made; that last link closes the ring and cuts off what
// leads to it through Ostrods linked by then, those before the ring's last. After that an Ostrod
// whose candidate is cut off stays at the top level, and nothing else is cut off: the ring is the
// only one its Ostrods lead to. So an Ostrod is hidden when it lies on a ring, or when no Ostrod on
// its way to the ring comes after the ring's last; a shown one hangs under its candidate when that
// is shown. Each Ostrod is followed once: a way stops at the first Ostrod seen before.
void OstrodHierarchy::Link(const std::vector<std::size_t>& candidates) {
    const std::size_t count = candidates.size();
    enum class Seen : unsigned char { No, OnWay, Done };
    std::vector<Seen> seen(count, Seen::No);
    std::vector<bool> onRing(count, false);
    std::vector<std::size_t> ringLast(count, kTop);  // the last Ostrod of the ring the way leads to
    std::vector<std::size_t> latestOnWay(count, 0);  // the latest Ostrod on the way, ring left out
    std::vector<std::size_t> way;
    for (std::size_t from = 0; from < count; ++from) {
        way.clear();
        std::size_t at = from;
        while (at != kTop && seen[at] == Seen::No) {
            seen[at] = Seen::OnWay;
            way.push_back(at);
            at = candidates[at];
        }
        if (at != kTop && seen[at] == Seen::OnWay) {
            // The way came round to itself: from at on it is a new ring.
            const auto ring = std::find(way.begin(), way.end(), at);
            const std::size_t last = *std::max_element(ring, way.end());
            for (auto member = ring; member != way.end(); ++member) {
                onRing[*member] = true;
                ringLast[*member] = last;
                seen[*member] = Seen::Done;
            }
            way.erase(ring, way.end());
        }
        // The rest of the way, from its end back, learns from the Ostrod each leads to.
        for (auto ostrod = way.rbegin(); ostrod != way.rend(); ++ostrod) {
            const std::size_t next = candidates[*ostrod];
            if (next != kTop) {
                ringLast[*ostrod] = ringLast[next];
                latestOnWay[*ostrod] = std::max(*ostrod, onRing[next] ? 0 : latestOnWay[next]);
            }
            seen[*ostrod] = Seen::Done;
        }
    }
    for (std::size_t ostrod = 0; ostrod < count; ++ostrod) {
        ostrods_[ostrod].onRing = onRing[ostrod];
        ostrods_[ostrod].shown =
            !onRing[ostrod] && (ringLast[ostrod] == kTop || latestOnWay[ostrod] > ringLast[ostrod]);
    }
    for (std::size_t ostrod = 0; ostrod < count; ++ostrod) {
        const std::size_t candidate = candidates[ostrod];
        const bool linked = candidate != kTop && (!ostrods_[ostrod].shown || ostrods_[candidate].shown);
        ostrods_[ostrod].parent = linked ? candidate : kTop;
    }
}

// The depths of the shown Ostrods, whose links lead to the top level. Each way up stops at the first
// Ostrod whose depth is known, so each Ostrod is visited once.
void OstrodHierarchy::Measure() {
    std::vector<bool> known(ostrods_.size(), false);
    std::vector<std::size_t> way;
    for (std::size_t from = 0; from < ostrods_.size(); ++from) {
        if (!ostrods_[from].shown) continue;
        way.clear();
        std::size_t at = from;
        while (at != kTop && !known[at]) {
            way.push_back(at);
            at = ostrods_[at].parent;
        }
        std::size_t depth = at == kTop ? 0 : ostrods_[at].depth + 1;
        for (auto ostrod = way.rbegin(); ostrod != way.rend(); ++ostrod) {
            ostrods_[*ostrod].depth = depth++;
            known[*ostrod] = true;
        }
    }
}

std::optional<std::size_t> OstrodHierarchy::DepthOf(std::size_t ostrod) const {
    if (!ostrods_[ostrod].shown) return std::nullopt;
    return ostrods_[ostrod].depth;
}

}  // namespace hierarchy_model
