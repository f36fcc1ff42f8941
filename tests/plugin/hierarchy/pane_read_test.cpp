// The pane's read callbacks: row texts read from the tags and cached, the fallback texts, the
// children walk and the expanded bit.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugin/hierarchy/node_text.h"
#include "tests/plugin/plugin_fixture.h"

namespace plugin_test {
namespace {

// Small tagged meshes are turned into trees, whose row texts are then asked for with ItemText by
// column: 0 for the name, 1 for the weight map. The path under test is that a column 0 request
// reads both tags from the host and fills the node's caches, while column 1 answers from the cache
// alone. The number of GetPolygonTag calls tells a cached answer from a fresh read. The last tests
// cover the child lookup by index and the open bit in the node's flags.
constexpr TagType kBone = TagMake("BONE");
constexpr TagType kFace = TagMake("FACE");
constexpr TagType kWeight = TagMake("BNWT");

class PaneRead : public PluginTest {
protected:
    // Builds the tree from a host over the polygons and answers the n-th top-level node.
    OstrodNode* Build(const std::vector<Poly>& polygons, int n = 0) {
        // The old tree goes before the host run whose edit it was given, so a test may call Build
        // repeatedly.
        bare_.reset();
        run_.reset();
        run_ = std::make_unique<HostRun>(MeshOf(polygons));
        bare_ = std::make_unique<BareTree>();
        TreeRebuild(tree(), run_->Begin());
        // Null when n is past the last top-level node, as for an empty mesh.
        return static_cast<OstrodNode*>(ItemChildAt(tree(), nullptr, n));
    }
    TreeWindow* tree() { return &bare_->tree; }
    // Counted per HostRun, so each Build starts again from zero.
    int TagReads() const { return run_->Count(modeler::HostOp::GetPolygonTag); }
    // GoogleTest calls TearDown before it destroys the fixture's members, so without these resets
    // the tree and host would still exist during the base class's TearDown.
    void TearDown() override {
        bare_.reset();
        run_.reset();
        PluginTest::TearDown();
    }

    std::unique_ptr<HostRun> run_;
    // Declared after run_ because members are destroyed in reverse order: the tree goes first here
    // too.
    std::unique_ptr<BareTree> bare_;
};

struct LongTextCase {
    const char* name;
    std::string tag;
    std::string shown;  // at every request, the first one included
};

TEST_F(PaneRead, LongTextShownTheSameAtEveryRequestCutBetweenCharacters) {
    const std::string e = "\xC3\xA9";         // two bytes
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    // The limit is 99 bytes. With 98 letters, a two-byte character would need bytes 99 and 100, so
    // it is dropped whole and 98 remain; after 97 letters it ends exactly at 99 and stays.
    const LongTextCase cases[] = {
        {"ascii", std::string(150, 'n'), std::string(99, 'n')},
        {"two-byte character across the cut", std::string(98, 'n') + e + "tail", std::string(98, 'n')},
        {"three-byte character across the cut", std::string(97, 'n') + euro + "tail", std::string(97, 'n')},
        {"character ending at the cut", std::string(97, 'n') + e + "tail", std::string(97, 'n') + e},
        {"not UTF-8: cut at the byte", std::string(98, 'n') + "\xE9\xE9tail", std::string(98, 'n') + "\xE9"},
    };
    for (const LongTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tags carry the same text, so one case checks the cut in both columns.
        OstrodNode* node = Build({{kBone, {1, 2}, {{kBone, c.tag}, {kWeight, c.tag}}}});
        EXPECT_EQ(std::string(ItemText(tree(), node, 0)), c.shown);
        const int reads = TagReads();
        EXPECT_EQ(std::string(ItemText(tree(), node, 0)), c.shown);
        EXPECT_EQ(std::string(ItemText(tree(), node, 1)), c.shown);
        EXPECT_EQ(TagReads(), reads) << "a cached name reads no tag";
    }
}

TEST_F(PaneRead, WeightMapShowsOnlyAfterColumnZero) {
    OstrodNode* node = Build({{kBone, {1, 2}, {{kBone, "Hip"}, {kWeight, "hip-map"}}}});
    EXPECT_STREQ(ItemText(tree(), node, 1), "--");
    EXPECT_EQ(TagReads(), 0) << "column 1 never reads the mesh";
    EXPECT_STREQ(ItemText(tree(), node, 0), "Hip");
    EXPECT_STREQ(ItemText(tree(), node, 1), "hip-map");
    EXPECT_STREQ(node->weightMap, "hip-map");
}

TEST_F(PaneRead, UnnamedOstrodNumberedByItsPlaceAmongOstrods) {
    // Faces get no node and no number: the polygon at scan index 3 is the second Ostrod, hence
    // top-level node 1 and "Bone 2".
    OstrodNode* node = Build({{kFace, {1, 2, 3}, {}},
                              {kBone, {7, 8}, {{kBone, "Named"}}},
                              {kFace, {1, 2, 3}, {}},
                              {kBone, {4, 5}, {{kWeight, "w"}}}},
                             1);
    EXPECT_STREQ(ItemText(tree(), node, 0), "Bone 2");
    EXPECT_STREQ(node->name, "") << "the fallback is never cached";
    EXPECT_STREQ(ItemText(tree(), node, 1), "w") << "the weight map is still read";
    // The name stays unknown, so column 0 goes back to the host, and it fetches the weight map
    // again along with it.
    int reads = TagReads();
    ItemText(tree(), node, 0);
    EXPECT_EQ(TagReads(), reads + 2) << "both tags are read again at every request";
}

TEST_F(PaneRead, EmptyNameTagIsAnEmptyNameNotTheFallback) {
    OstrodNode* node = Build({{kBone, {1, 2}, {{kBone, ""}, {kWeight, "w"}}}});
    EXPECT_STREQ(ItemText(tree(), node, 0), "");
    EXPECT_STREQ(ItemText(tree(), node, 1), "w");
    const int reads = TagReads();
    EXPECT_STREQ(ItemText(tree(), node, 0), "");
    EXPECT_EQ(TagReads(), reads) << "an empty name is known: both texts are cached";
}

// Once the user has set a text the cache holds it: the edit still reports the tag from before.
TEST_F(PaneRead, TextSetByTheUserIsNotReadOver) {
    OstrodNode* node = Build({{kBone, {1, 2}, {{kWeight, "spine_w"}}}});
    EXPECT_STREQ(ItemText(tree(), node, 0), "Bone 1");
    EXPECT_STREQ(ItemText(tree(), node, 1), "spine_w");
    // The name is still unknown, so the next column 0 request goes to the tags again; it must not
    // put "spine_w" back over the new text.
    NodeTextSet(node, kNodeTextWeightMap, "chest_w");
    EXPECT_STREQ(ItemText(tree(), node, 0), "Bone 1");
    EXPECT_STREQ(ItemText(tree(), node, 1), "chest_w");
    NodeTextSet(node, kNodeTextName, "");
    EXPECT_STREQ(ItemText(tree(), node, 0), "") << "an emptied name is not the fallback";
}

TEST_F(PaneRead, WithoutUsableEditAnswersCacheOrFallbackAndReadsNoTag) {
    // Three states of the name cache: hip is read, knee is never asked for, and the third is set
    // to an empty text.
    OstrodNode* hip = Build(
        {{kBone, {1, 2}, {{kBone, "Hip"}}}, {kBone, {3, 4}, {{kBone, "Knee"}}}, {kBone, {5, 6}, {{kBone, "Toe"}}}});
    OstrodNode* knee = static_cast<OstrodNode*>(ItemChildAt(tree(), nullptr, 1));
    OstrodNode* emptied = static_cast<OstrodNode*>(ItemChildAt(tree(), nullptr, 2));
    ItemText(tree(), hip, 0);
    NodeTextSet(emptied, kNodeTextName, "");
    tree()->edit = nullptr;
    int reads = TagReads();
    EXPECT_STREQ(ItemText(tree(), hip, 0), "Hip");
    EXPECT_STREQ(ItemText(tree(), knee, 0), "Bone 2");
    EXPECT_STREQ(ItemText(tree(), emptied, 0), "") << "known to be empty: not the fallback";
    EXPECT_STREQ(ItemText(tree(), knee, 1), "--");
    EXPECT_EQ(TagReads(), reads);
}

TEST_F(PaneRead, ChildAtOutsideTheListIsNull) {
    OstrodNode* none = Build({});
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(ItemChildCount(tree(), nullptr), 0);
    for (int index : {-1, 0, 1}) EXPECT_EQ(ItemChildAt(tree(), nullptr, index), nullptr) << index;

    // The second and third polygons start at point 2, the tip of the first, so the valid child
    // indexes are 0 and 1, and 2 is the first one past the end.
    OstrodNode* top = Build({{kBone, {1, 2}, {}}, {kBone, {2, 3}, {}}, {kBone, {2, 4}, {}}});
    ASSERT_EQ(ItemChildCount(tree(), top), 2);
    EXPECT_NE(ItemChildAt(tree(), top, 1), nullptr);
    for (int index : {-1, 2, 3, 1000}) EXPECT_EQ(ItemChildAt(tree(), top, index), nullptr) << index;
}

TEST_F(PaneRead, SetOpenFollowsZeroOrNonzeroAndKeepsOtherBits) {
    OstrodNode* node = Build({{kBone, {1, 2}, {}}});
    EXPECT_EQ(ItemIsOpen(tree(), node), 1);
    // A foreign bit beside the open bit, which is 1: closing must leave 4, and opening with the
    // value 2 must give 4 + 1 = 5, not 4 + 2.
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
