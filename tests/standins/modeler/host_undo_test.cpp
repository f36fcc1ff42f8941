// Undo and redo in the host: a step is what one user input's changes did, whichever edits carried
// them; taken back it leaves the mesh exactly as it was (points in their order with their ids,
// places and use counts, polygons' lists and tags, weight maps' entries in their order), made
// again exactly as it was made; a turn is taken when the next edit is granted, after what the
// ended edit held has become a step.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "standins/modeler/host.h"

namespace modeler {
namespace {

constexpr TagType kBone = TagMake("BONE");
constexpr TagType kPart = TagMake("PART");
constexpr TagType kWeightMap = TagMake("BNWT");

// Everything a mesh holds, to be compared whole.
struct Picture {
    std::vector<std::tuple<PointId, double, double, double, int>> points;
    std::vector<std::pair<std::vector<PointId>, Tags>> polygons;
    std::vector<WeightMap> maps;
    friend bool operator==(const Picture&, const Picture&) = default;
};

Picture PictureOf(const Mesh& mesh) {
    Picture picture;
    for (const Point& point : mesh.Points())
        picture.points.emplace_back(point.id, point.position.x, point.position.y, point.position.z, point.uses);
    for (const Polygon& polygon : mesh.Polygons())
        picture.polygons.emplace_back(polygon.points.ToVector(), polygon.tags.All());
    picture.maps = mesh.WeightMaps();
    return picture;
}

// A chain of two Ostrods, a face over them, a free point and a free point before them, weight maps
// that weigh the free ones too, and an Ostrod without tags.
class HostUndo : public testing::Test {
protected:
    HostUndo() : host_(MakeMesh()), scope_(host_) {}

    Mesh MakeMesh() {
        Mesh mesh;
        early_ = mesh.AddPoint({9, 9, 9});
        a_ = mesh.AddPoint({0, 0, 0});
        b_ = mesh.AddPoint({0, 1, 0});
        c_ = mesh.AddPoint({0, 2, 0});
        free_ = mesh.AddPoint({5, 5, 5});
        d_ = mesh.AddPoint({3, 0, 0});
        e_ = mesh.AddPoint({3, 1, 0});
        hip_ = mesh.AddPolygon(kBone, {a_, b_}, {{kBone, "Hip"}, {kPart, "Hip"}});
        spine_ = mesh.AddPolygon(kBone, {b_, c_}, {{kBone, "Spine"}, {kWeightMap, "spine"}});
        mesh.AddPolygon(TagMake("FACE"), {a_, b_, c_});
        loose_ = mesh.AddPolygon(kBone, {d_, e_});
        mesh.AddWeightMap({"hip", {{free_, 0.5}, {a_, 1.0}, {early_, 0.1}, {b_, 0.25}}});
        mesh.AddWeightMap({"spine", {{early_, 1.0}, {c_, 0.75}}});
        return mesh;
    }

    MeshEdit* Begin() { return host_.Context()->beginEdit(0, 0, kEditModeLater); }
    static void End(MeshEdit* edit) { edit->endEdit(edit->state, 0, 0); }
    // One user input's changes, made in an edit of their own.
    void Input(const std::function<void(MeshEdit*)>& changes) {
        host_.BeginInput();
        MeshEdit* edit = Begin();
        ASSERT_NE(edit, nullptr);
        changes(edit);
        End(edit);
    }
    // An undo or a redo, as the program asks for one: taken when the next edit is granted.
    std::optional<StepSummary> Turn(modeler::Turn turn) {
        host_.BeginInput();
        if (!host_.Ask(turn)) return std::nullopt;
        End(Begin());
        return host_.TakeTurnDone();
    }
    Picture Now() const { return PictureOf(host_.GetMesh()); }

    PointId early_ = 0, a_ = 0, b_ = 0, c_ = 0, free_ = 0, d_ = 0, e_ = 0;
    PolygonId hip_ = 0, spine_ = 0, loose_ = 0;
    Host host_;
    Host::Scope scope_;
};

// Each kind of change a window makes, alone and as a drop makes them together: taken back, the
// mesh is as it was; made again, as the change left it.
TEST_F(HostUndo, AStepTakenBackLeavesTheMeshAsItWasAndMadeAgainAsItLeftIt) {
    const Vec3 up{0, 0, 7}, elsewhere{1, 2, 3};
    const struct {
        const char* name;
        std::function<void(MeshEdit*)> changes;
    } cases[] = {
        {"points moved, one twice",
         [&](MeshEdit* edit) {
             edit->movePoint(edit->state, c_, &up);
             edit->movePoint(edit->state, b_, &elsewhere);
             edit->movePoint(edit->state, c_, &elsewhere);
         }},
        {"a rename of an Ostrod that had no tags",
         [&](MeshEdit* edit) {
             edit->setPolygonTag(edit->state, loose_, kBone, "Arm");
             edit->setPolygonTag(edit->state, loose_, kPart, "Arm");
         }},
        {"a rename and a weight map over tags there",
         [&](MeshEdit* edit) {
             edit->setPolygonTag(edit->state, hip_, kBone, "Pelvis");
             edit->setPolygonTag(edit->state, hip_, kBone, "Pelvis2");
             edit->setPolygonTag(edit->state, spine_, kWeightMap, "");
         }},
        {"a detach: a new start point, and the free points removed with their weights",
         [&](MeshEdit* edit) {
             const PointId start = edit->createPoint(edit->state, &elsewhere);
             const PointId points[] = {start, c_};
             edit->setPolygonPoints(edit->state, spine_, 2, points);
             edit->removePoint(edit->state, free_);
             edit->removePoint(edit->state, early_);
         }},
        {"an attach: the list set, a subtree moved, the old start removed",
         [&](MeshEdit* edit) {
             const PointId points[] = {c_, e_};
             edit->setPolygonPoints(edit->state, loose_, 2, points);
             edit->movePoint(edit->state, e_, &up);
             edit->removePoint(edit->state, d_);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host host(MakeMesh());
        const Host::Scope scope(host);
        const Picture before = PictureOf(host.GetMesh());
        host.BeginInput();
        MeshEdit* edit = host.Context()->beginEdit(0, 0, kEditModeLater);
        c.changes(edit);
        edit->endEdit(edit->state, 0, 0);
        const Picture after = PictureOf(host.GetMesh());
        ASSERT_NE(after, before);
        ASSERT_TRUE(host.MeshChanged());
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(host.Ask(Turn::Undo));
            MeshEdit* next = host.Context()->beginEdit(0, 0, kEditModeLater);
            EXPECT_EQ(PictureOf(host.GetMesh()), before);
            EXPECT_FALSE(host.MeshChanged()) << "back to the mesh given";
            EXPECT_FALSE(host.CanUndo());
            next->endEdit(next->state, 0, 0);
            ASSERT_TRUE(host.Ask(Turn::Redo));
            next = host.Context()->beginEdit(0, 0, kEditModeLater);
            EXPECT_EQ(PictureOf(host.GetMesh()), after);
            next->endEdit(next->state, 0, 0);
        }
        EXPECT_TRUE(host.Faults().empty());
    }
}

// A rename waits in the open edit; the drop that follows ends it, and its freed point waits in
// the next edit: three inputs, two edits, two steps of the drop.
TEST_F(HostUndo, EachInputIsAStepWhateverEditsCarryIt) {
    const Picture given = Now();
    host_.BeginInput();  // a rename
    MeshEdit* first = Begin();
    first->setPolygonTag(first->state, hip_, kBone, "Pelvis");
    host_.BeginInput();  // a drop: the points set, the edit ended, the freed point removed in the next
    const PointId points[] = {c_, e_};
    first->setPolygonPoints(first->state, loose_, 2, points);
    End(first);
    MeshEdit* second = Begin();
    second->removePoint(second->state, d_);
    EXPECT_TRUE(host_.CanUndo()) << "what the open edit holds counts";
    EXPECT_FALSE(host_.CanRedo());
    ASSERT_TRUE(host_.Ask(Turn::Undo));
    End(second);  // the refresh: what the edit held reaches the mesh, the drop's step whole
    MeshEdit* third = Begin();
    const std::optional<StepSummary> undone = host_.TakeTurnDone();
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->polygon, loose_);
    EXPECT_TRUE(undone->moved);
    EXPECT_EQ(host_.GetMesh().FindPolygon(hip_)->tags.at(kBone), "Pelvis") << "the rename is a step of its own";
    EXPECT_NE(host_.GetMesh().FindPoint(d_), nullptr) << "the freed point is back";
    End(third);
    const std::optional<StepSummary> rename = Turn(Turn::Undo);
    ASSERT_TRUE(rename);
    ASSERT_EQ(rename->tags.size(), 1u);
    EXPECT_EQ(rename->tags[0].tag, kBone);
    EXPECT_EQ(rename->tags[0].before, "Hip");
    EXPECT_EQ(rename->tags[0].after, "Pelvis");
    EXPECT_EQ(Now(), given);
    EXPECT_FALSE(Turn(Turn::Undo)) << "nothing more to take back";
}

TEST_F(HostUndo, ANewChangeDropsWhatCouldBeMadeAgain) {
    const Vec3 up{0, 0, 7};
    Input([&](MeshEdit* edit) { edit->movePoint(edit->state, c_, &up); });
    Input([&](MeshEdit* edit) { edit->setPolygonTag(edit->state, hip_, kBone, "Pelvis"); });
    ASSERT_TRUE(Turn(Turn::Undo));
    ASSERT_TRUE(Turn(Turn::Undo));
    EXPECT_TRUE(host_.CanRedo());
    // A rename waiting in the open edit would drop them: no redo is offered over it.
    host_.BeginInput();
    MeshEdit* edit = Begin();
    edit->setPolygonTag(edit->state, spine_, kBone, "Back");
    EXPECT_FALSE(host_.CanRedo());
    End(edit);
    EXPECT_FALSE(host_.CanRedo());
    EXPECT_FALSE(Turn(Turn::Redo));
    // A change that sets what is there is no step, and drops nothing.
    ASSERT_TRUE(Turn(Turn::Undo));
    Input([&](MeshEdit* same) { same->setPolygonTag(same->state, spine_, kBone, "Spine"); });
    EXPECT_TRUE(host_.CanRedo());
    EXPECT_TRUE(Turn(Turn::Redo));
    EXPECT_EQ(host_.GetMesh().FindPolygon(spine_)->tags.at(kBone), "Back");
}

TEST_F(HostUndo, AnEditRefusedTakesNoTurnAndDropsTheRequest) {
    const Vec3 up{0, 0, 7};
    Input([&](MeshEdit* edit) { edit->movePoint(edit->state, c_, &up); });
    const Picture moved = Now();
    host_.RefuseEdits({2});
    ASSERT_TRUE(host_.Ask(Turn::Undo));
    EXPECT_EQ(Begin(), nullptr);
    EXPECT_FALSE(host_.TakeTurnDone());
    EXPECT_EQ(Now(), moved);
    End(Begin());
    EXPECT_EQ(Now(), moved) << "the request went with the refusal";
    EXPECT_TRUE(host_.CanUndo());
}

// A scan after a turn sees the polygons' lists as the turn left them.
TEST_F(HostUndo, ScansAfterATurnSeeTheListsItSet) {
    Input([&](MeshEdit* edit) {
        const PointId points[] = {c_, e_};
        edit->setPolygonPoints(edit->state, loose_, 2, points);
    });
    const auto firstOfLoose = [&] {
        MeshEdit* edit = Begin();
        PointId first = 0;
        using Data = std::pair<PolygonId, PointId*>;
        Data data{loose_, &first};
        edit->scanPolygons(
            edit->state,
            [](void* raw, const PolygonInfo* polygon) -> std::int32_t {
                auto* found = static_cast<Data*>(raw);
                if (polygon->id == found->first) *found->second = polygon->points[0];
                return 0;
            },
            &data, kScanSelector);
        End(edit);
        return first;
    };
    EXPECT_EQ(firstOfLoose(), c_);
    ASSERT_TRUE(Turn(Turn::Undo));
    EXPECT_EQ(firstOfLoose(), d_);
    ASSERT_TRUE(Turn(Turn::Redo));
    EXPECT_EQ(firstOfLoose(), c_);
}

}  // namespace
}  // namespace modeler
