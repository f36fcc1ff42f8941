// A small host for the plug-in's own tests: a list of polygons with tags, and edits that scan it
// (nested scans allowed), read tags and count every call. It checks the rules the plug-in must
// keep: no edit is used after its end, and none is ended twice.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "mesh_edit.h"
#include "module_record.h"

namespace plugin_test {

struct FakePolygon {
    PolygonId id = 0;
    TagType type = 0;
    std::vector<PointId> points;
    std::map<TagType, std::string> tags;
};

class FakeHost;

// One edit: MeshEdit first, so the state handle (the record itself) leads back to it.
struct FakeEdit {
    MeshEdit record{};
    FakeHost* host = nullptr;
    int number = 0;  // 1-based, in the order begun
    int ends = 0;
};

class FakeHost {
public:
    FakeHost() {
        current_ = this;
        context.beginEdit = &BeginEdit;
    }
    ~FakeHost() { current_ = nullptr; }
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    // A polygon whose id is far from its index, as the host's are.
    PolygonId Add(TagType type, std::vector<PointId> points, std::map<TagType, std::string> tags = {}) {
        PolygonId id = 0x9E37u * static_cast<PolygonId>(polygons.size() + 1) + 0x101u;
        polygons.push_back({id, type, std::move(points), std::move(tags)});
        return id;
    }

    MeshEdit* Begin(std::int32_t mode) {
        ++beginCalls;
        beginModes.push_back(mode);
        if (refuse.count(beginCalls) != 0) return nullptr;
        auto edit = std::make_unique<FakeEdit>();
        edit->host = this;
        edit->number = beginCalls;
        MeshEdit& r = edit->record;
        r.state = reinterpret_cast<EditState>(edit.get());
        r.endEdit = &EndEdit;
        r.scanPolygons = &ScanPolygons;
        r.getPolygonTag = &GetPolygonTag;
        edits.push_back(std::move(edit));
        return &edits.back()->record;
    }

    int EndsOf(int number) const { return edits.at(static_cast<std::size_t>(number - 1))->ends; }
    int TotalEnds() const {
        int total = 0;
        for (const auto& edit : edits) total += edit->ends;
        return total;
    }

    std::vector<FakePolygon> polygons;
    CommandContext context{};
    std::set<int> refuse;  // beginEdit calls refused, counted from 1
    int beginCalls = 0;
    std::vector<std::int32_t> beginModes;
    int tagReads = 0;
    std::vector<std::unique_ptr<FakeEdit>> edits;

private:
    static FakeEdit* Live(EditState state) {
        auto* edit = reinterpret_cast<FakeEdit*>(state);
        EXPECT_EQ(edit->ends, 0) << "edit #" << edit->number << " used after its end";
        return edit;
    }
    static MeshEdit* HOST_CALL BeginEdit(HostWord zero1, HostWord zero2, std::int32_t mode) {
        EXPECT_EQ(zero1, 0u);
        EXPECT_EQ(zero2, 0u);
        return current_->Begin(mode);
    }
    static void HOST_CALL EndEdit(EditState state, HostWord, HostWord) { ++Live(state)->ends; }
    static std::int32_t HOST_CALL ScanPolygons(EditState state, PolygonScanFn fn, void* data, std::int32_t selector) {
        FakeEdit* edit = Live(state);
        EXPECT_EQ(selector, kScanSelector);
        for (std::size_t i = 0; i < edit->host->polygons.size(); ++i) {
            const FakePolygon& polygon = edit->host->polygons[i];
            PolygonInfo info{};
            info.id = polygon.id;
            info.pointCount = static_cast<std::int32_t>(polygon.points.size());
            info.points = polygon.points.data();
            info.type = polygon.type;
            if (std::int32_t answer = fn(data, &info)) return answer;
        }
        return 0;
    }
    static const char* HOST_CALL GetPolygonTag(EditState state, PolygonId id, TagType tag) {
        FakeEdit* edit = Live(state);
        ++edit->host->tagReads;
        for (const FakePolygon& polygon : edit->host->polygons) {
            if (polygon.id != id) continue;
            auto found = polygon.tags.find(tag);
            return found == polygon.tags.end() ? nullptr : found->second.c_str();
        }
        ADD_FAILURE() << "tag read of unknown polygon " << id;
        return nullptr;
    }

    static inline FakeHost* current_ = nullptr;
};

}  // namespace plugin_test
