// The pane's read callbacks: row texts read from the tags and cached, the fallback texts, the
// children walk and the expanded bit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fake_host.h"
#include "plugin_fixture.h"

namespace plugin_test {
namespace {

// Calls the pane's read callbacks directly on a bare tree record, over a fake host that counts tag
// reads, so that a cached answer can be told from a fresh one. Build makes the tree from the
// polygons added so far and returns a top-level node. Asking for column 0 reads the tags and fills
// the node's cache, while column 1 answers from that cache, which makes the order of the two calls
// matter. The last tests cover the bounds of the child walk and the open bit.
constexpr TagType kBone = TagMake("BONE");
constexpr TagType kFace = TagMake("FACE");
constexpr TagType kWeight = TagMake("BNWT");

class PaneRead : public PluginTest {
protected:
    // Builds the tree from the host's polygons and answers the n-th top-level node.
    OstrodNode* Build(int n = 0) {
        // Replacing the record clears the previous tree, so nodes from an earlier Build must not
        // be used after this.
        bare_ = std::make_unique<BareTree>();
        TreeRebuild(tree(), host.Begin(kEditModeLater));
        return static_cast<OstrodNode*>(ItemChildAt(tree(), nullptr, n));
    }
    TreeWindow* tree() { return &bare_->tree; }
    void TearDown() override {
        // The tree has to go before the base class counts the toolkit blocks still alive.
        bare_.reset();
        PluginTest::TearDown();
    }

    FakeHost host;
    std::unique_ptr<BareTree> bare_;
};

TEST_F(PaneRead, LongNameAnsweredWholeFirstThenCut) {
    const std::string longName(120, 'n');
    host.Add(kBone, {1, 2}, {{kBone, longName}});
    OstrodNode* node = Build();
    const char* first = ItemText(tree(), node, 0);
    // This compares pointers, not text: the first answer is the host's own 120-character string,
    // while the node keeps a shortened copy that later reads answer.
    EXPECT_EQ(first, host.polygons[0].tags[kBone].c_str()) << "the first answer is the host's text";
    EXPECT_EQ(std::strlen(node->name), static_cast<std::size_t>(kNodeTextSize - 1));
    int reads = host.tagReads;
    EXPECT_EQ(std::string(ItemText(tree(), node, 0)), longName.substr(0, kNodeTextSize - 1));
    EXPECT_EQ(host.tagReads, reads) << "a cached name reads no tag";
}

TEST_F(PaneRead, WeightMapShowsOnlyAfterColumnZero) {
    host.Add(kBone, {1, 2}, {{kBone, "Hip"}, {kWeight, "hip-map"}});
    OstrodNode* node = Build();
    EXPECT_STREQ(ItemText(tree(), node, 1), "--");
    EXPECT_EQ(host.tagReads, 0) << "column 1 never reads the mesh";
    EXPECT_STREQ(ItemText(tree(), node, 0), "Hip");
    EXPECT_STREQ(ItemText(tree(), node, 1), "hip-map");
    EXPECT_STREQ(node->weightMap, "hip-map");
}

TEST_F(PaneRead, UnnamedOstrodNumberedByItsPlaceAmongOstrods) {
    host.Add(kFace, {1, 2, 3});
    host.Add(kBone, {7, 8}, {{kBone, "Named"}});
    host.Add(kFace, {1, 2, 3});
    host.Add(kBone, {4, 5}, {{kWeight, "w"}});
    // Faces make no node, so the second top-level node is the fourth polygon, and its fallback
    // number is 2 rather than 4.
    OstrodNode* node = Build(1);
    EXPECT_STREQ(ItemText(tree(), node, 0), "Bone 2");
    EXPECT_STREQ(node->name, "") << "the fallback is never cached";
    EXPECT_STREQ(ItemText(tree(), node, 1), "w") << "the weight map is still read";
    int reads = host.tagReads;
    ItemText(tree(), node, 0);
    EXPECT_EQ(host.tagReads, reads + 2) << "both tags are read again at every request";
}

TEST_F(PaneRead, EmptyNameTagIsAnEmptyNameNotTheFallback) {
    host.Add(kBone, {1, 2}, {{kBone, ""}});
    OstrodNode* node = Build();
    EXPECT_STREQ(ItemText(tree(), node, 0), "");
}

TEST_F(PaneRead, WithoutUsableEditAnswersCacheOrFallbackAndReadsNoTag) {
    host.Add(kBone, {1, 2}, {{kBone, "Hip"}});
    host.Add(kBone, {3, 4}, {{kBone, "Knee"}});
    OstrodNode* hip = Build(0);
    OstrodNode* knee = static_cast<OstrodNode*>(ItemChildAt(tree(), nullptr, 1));
    ItemText(tree(), hip, 0);
    // Hip has been read and cached by now, Knee has not, so without an edit one answers its name
    // and the other its number.
    tree()->edit = nullptr;
    int reads = host.tagReads;
    EXPECT_STREQ(ItemText(tree(), hip, 0), "Hip");
    EXPECT_STREQ(ItemText(tree(), knee, 0), "Bone 2");
    EXPECT_STREQ(ItemText(tree(), knee, 1), "--");
    EXPECT_EQ(host.tagReads, reads);
}

TEST_F(PaneRead, ChildAtOutsideTheListIsNull) {
    OstrodNode* none = Build();
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(ItemChildCount(tree(), nullptr), 0);
    for (int index : {-1, 0, 1}) EXPECT_EQ(ItemChildAt(tree(), nullptr, index), nullptr) << index;

    // The second and third polygons start at point 2, where the first ends, so they become its two
    // children and only indexes 0 and 1 are valid.
    host.Add(kBone, {1, 2});
    host.Add(kBone, {2, 3});
    host.Add(kBone, {2, 4});
    OstrodNode* top = Build();
    ASSERT_EQ(ItemChildCount(tree(), top), 2);
    EXPECT_NE(ItemChildAt(tree(), top, 1), nullptr);
    for (int index : {-1, 2, 3, 1000}) EXPECT_EQ(ItemChildAt(tree(), top, index), nullptr) << index;
}

TEST_F(PaneRead, SetOpenFollowsZeroOrNonzeroAndKeepsOtherBits) {
    host.Add(kBone, {1, 2});
    OstrodNode* node = Build();
    EXPECT_EQ(ItemIsOpen(tree(), node), 1);
    // A new node starts open, with bit 1 set. Bit 4 must survive both calls: closing leaves 4, and
    // opening with the argument 2 gives 4 + 1 = 5, so the argument is tested for nonzero and not
    // stored.
    node->flags |= 4u;
    ItemSetOpen(tree(), node, 0);
    EXPECT_EQ(ItemIsOpen(tree(), node), 0);
    EXPECT_EQ(node->flags, 4u);
    ItemSetOpen(tree(), node, 2);
    EXPECT_EQ(ItemIsOpen(tree(), node), 1);
    EXPECT_EQ(node->flags, 5u);
}

}  // namespace
}  // namespace plugin_test
