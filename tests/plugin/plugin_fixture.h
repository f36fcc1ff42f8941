// What the plug-in's tests share: a clean toolkit for every test, checked for leftovers at its end,
// a bare TreeWindow record for the hierarchy alone, and the hierarchy written as text.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "driver.h"
#include "ostrod_node.h"
#include "tree_window.h"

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

}  // namespace plugin_test
