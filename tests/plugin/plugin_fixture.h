// What the plug-in's tests share: a clean toolkit for every test, checked for leftovers at its end,
// a bare TreeWindow record for the hierarchy alone, the stand-in host over a small mesh with its
// log kept, and the hierarchy written as text.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plugin/hierarchy/ostrod_node.h"
#include "plugin/hierarchy/pane_read.h"
#include "plugin/hierarchy/reparent.h"
#include "plugin/hierarchy/tree_build.h"
#include "plugin/window/tree_window.h"
#include "standins/kxtools3/driver.h"
#include "standins/modeler/host.h"
#include "tests/support/activation.h"

namespace plugin_test {

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override { kx::Reset(); }
    void TearDown() override {
        EXPECT_TRUE(kx::LiveBlocks().empty()) << kx::LiveBlocks().size() << " toolkit blocks left";
        EXPECT_TRUE(kx::Windows().empty()) << "a window was left";
        EXPECT_EQ(kx::OpenCheckpoints(), 0);
        kx::Reset();
    }
};

// A TreeWindow record without toolkit objects: enough for the hierarchy and the read callbacks.
struct BareTree {
    BareTree() {
        NewList(&tree.roots);
        NewList(&tree.everyNode);
    }
    ~BareTree() { TreeClear(&tree); }
    BareTree(const BareTree&) = delete;
    BareTree& operator=(const BareTree&) = delete;
    TreeWindow tree{};
};

using Labels = std::map<PolygonId, std::string>;

// One polygon of a test mesh, naming points by their index in the mesh's point list.
struct Poly {
    Poly(TagType polygonType, std::vector<int> pointIndices, std::map<TagType, std::string> polygonTags = {})
        : type(polygonType), points(std::move(pointIndices)), tags(std::move(polygonTags)) {}
    TagType type = 0;
    std::vector<int> points;
    std::map<TagType, std::string> tags;
};

// The mesh of points (in scan order) and polygons (in scan order). Without positions, point i
// stands at (i, 0, 0) for every index the polygons name.
inline modeler::Mesh MeshOf(const std::vector<Poly>& polygons, std::vector<Vec3> positions = {}) {
    if (positions.empty()) {
        int count = 0;
        for (const Poly& polygon : polygons) {
            for (int p : polygon.points) count = std::max(count, p + 1);
        }
        for (int i = 0; i < count; ++i) positions.push_back(Vec3{double(i), 0, 0});
    }
    modeler::Mesh mesh;
    std::vector<PointId> ids;
    for (const Vec3& position : positions) ids.push_back(mesh.AddPoint(position));
    for (const Poly& polygon : polygons) {
        std::vector<PointId> points;
        for (int p : polygon.points) points.push_back(ids.at(static_cast<std::size_t>(p)));
        mesh.AddPolygon(polygon.type, points, polygon.tags);
    }
    return mesh;
}

// The stand-in host over a mesh, current while this lives, with every call it hears logged.
struct HostRun {
    explicit HostRun(modeler::Mesh mesh = {}) : host(std::move(mesh)), scope(host) {
        host.SetLog([this](const std::string& line) { log.push_back(line); });
    }
    HostRun(const HostRun&) = delete;
    HostRun& operator=(const HostRun&) = delete;

    MeshEdit* Begin(std::int32_t mode = kEditModeLater) { return host.Context()->beginEdit(0, 0, mode); }
    int Count(modeler::HostOp op) const { return host.Count(op); }
    // Log lines that begin with prefix.
    int Lines(const std::string& prefix) const {
        return static_cast<int>(
            std::count_if(log.begin(), log.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }
    // How often the n-th edit was ended.
    int EndsOf(int edit) const { return Lines("endEdit #" + std::to_string(edit) + " "); }
    // The mode of every beginEdit, granted or not, in call order.
    std::vector<int> BeginModes() const {
        std::vector<int> modes;
        for (const std::string& line : log) {
            if (line.rfind("beginEdit 0 0 ", 0) == 0) modes.push_back(std::stoi(line.substr(14)));
        }
        return modes;
    }
    // The polygon ids in scan order.
    std::vector<PolygonId> PolygonIds() const {
        std::vector<PolygonId> ids;
        for (const modeler::Polygon& polygon : host.GetMesh().Polygons()) ids.push_back(polygon.id);
        return ids;
    }
    void ExpectClean() const {
        EXPECT_EQ(host.OpenEdit(), 0) << "an edit was left open";
        for (const std::string& fault : host.Faults()) ADD_FAILURE() << fault;
    }

    modeler::Host host;
    modeler::Host::Scope scope;
    std::vector<std::string> log;
};

// The visible hierarchy as the pane reads it: "A(B C) D", children in parentheses.
inline std::string Shape(TreeWindow* tree, const Labels& labels, OstrodNode* node = nullptr) {
    std::string text;
    std::int32_t count = ItemChildCount(tree, node);
    for (std::int32_t i = 0; i < count; ++i) {
        auto* child = static_cast<OstrodNode*>(ItemChildAt(tree, node, i));
        if (!text.empty()) text += ' ';
        auto label = labels.find(child->polygon);
        text += label != labels.end() ? label->second : "?" + std::to_string(child->polygon);
        if (ItemChildCount(tree, child) > 0) text += "(" + Shape(tree, labels, child) + ")";
    }
    return text;
}

// A tree window open on a mesh of its own, driven straight through the module's entry points: the
// activation held at its first input, and ended as the activation ends.
class WindowTest : public PluginTest {
protected:
    void OpenWindow(modeler::Mesh mesh) {
        run.reset();  // the old host's scope ends before the new one's begins
        run = std::make_unique<HostRun>(std::move(mesh));
        tree = test_support::OpenActivation(run->host.Context());
        ASSERT_NE(tree, nullptr);
    }
    void TearDown() override {
        Close();
        kx::SetInputSource(nullptr);
        PluginTest::TearDown();
    }
    void Close() {
        if (tree == nullptr) return;
        ActivationClose(tree);
        tree = nullptr;
        run->ExpectClean();
    }

    std::unique_ptr<HostRun> run;
    TreeWindow* tree = nullptr;
};

}  // namespace plugin_test
