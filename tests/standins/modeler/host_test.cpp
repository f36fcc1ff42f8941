/*
 * Drives the host through the function tables a module would use, and checks what that does to the
 * mesh. A test opens an edit on the host's context, passes the edit's state to each call, and ends
 * the edit, at which point the collected changes are applied in call order. The outcome is then
 * read from the host's mesh and from its list of faults. The fixture keeps a command scope open
 * throughout, since beginning an edit without one stops the program. Ids are filled in while the
 * mesh is built and are shared by the tests, including those that build further hosts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "standins/modeler/host.h"

namespace modeler {
namespace {

using PointVisit = std::function<std::int32_t(const PointInfo&)>;
using PolygonVisit = std::function<std::int32_t(const PolygonInfo&)>;

// The scan takes a plain function and a data pointer, so a lambda with captures can't be passed
// directly. The data is the address of a std::function, which this calls in its place.
std::int32_t HOST_CALL VisitPoint(void* data, const PointInfo* point) {
    return (*static_cast<PointVisit*>(data))(*point);
}
// The data must point to a PolygonVisit whenever a polygon is visited. The death test below can
// pass null because the program stops before any visit.
std::int32_t HOST_CALL VisitPolygon(void* data, const PolygonInfo* polygon) {
    return (*static_cast<PolygonVisit*>(data))(*polygon);
}
// The visit is a parameter held by value, so its address is good until the scan has returned. The
// answer is the first nonzero one a visit gave, or 0 when the scan ran to its end.
std::int32_t ScanPoints(MeshEdit* edit, PointVisit visit) {
    return edit->scanPoints(edit->state, VisitPoint, &visit, kScanSelector);
}
// Lambdas that answer bool fit too, since the conversion to the integer answer turns true into 1,
// which stops the scan.
std::int32_t ScanPolygons(MeshEdit* edit, PolygonVisit visit) {
    return edit->scanPolygons(edit->state, VisitPolygon, &visit, kScanSelector);
}

// The comparison is exact on purpose: positions are stored and handed back without arithmetic, so
// even 0.1 has to return as the same double.
void ExpectAt(const Vec3& p, double x, double y, double z) {
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
    EXPECT_EQ(p.z, z);
}

// The same tag serves as a polygon type and as the key of a polygon's name, so a bone polygon may
// still have no name under it.
constexpr TagType kBone = TagMake("BONE");

// Two Ostrods in a chain, a face over them, one point no polygon uses, and two weight maps.
class HostTest : public testing::Test {
protected:
    // Building host_ runs MakeMesh, which writes the id members, so this works only because those
    // members are declared, and so initialised, before host_. The scope comes last because it
    // refers to the host, and it is therefore destroyed first.
    HostTest() : host_(MakeMesh()), scope_(host_) {}

    // Besides returning the mesh it stores the ids in the fixture. Tests call it again for hosts
    // of their own and rely on a new mesh, filled in the same order, giving the same ids.
    Mesh MakeMesh() {
        Mesh mesh;
        a_ = mesh.AddPoint({0, 0, 0});
        b_ = mesh.AddPoint({0, 1, 0});
        c_ = mesh.AddPoint({0, 2, 0});
        free_ = mesh.AddPoint({5, 5, 5});
        hip_ = mesh.AddPolygon(kBone, {a_, b_}, {{kBone, "Hip"}});
        spine_ = mesh.AddPolygon(kBone, {b_, c_});
        face_ = mesh.AddPolygon(TagMake("FACE"), {a_, b_, c_});
        // The unused point's weight stands between two others, so removing the point has to close
        // a gap, and the second map holds nothing but that point, so it ends up empty.
        mesh.AddWeightMap({"hip", {{a_, 1.0}, {free_, 0.5}, {b_, 0.25}}});
        mesh.AddWeightMap({"spine", {{free_, 1.0}}});
        return mesh;
    }

    // Answers null when an edit is already open or when the test has told the host to refuse this
    // call.
    MeshEdit* Begin() { return host_.Context()->beginEdit(0, 0, kEditModeLater); }
    // After this the pointer must not be used again, not even to end the edit a second time: the
    // host stops the program.
    static void End(MeshEdit* edit) { edit->endEdit(edit->state, 0, 0); }
    // The lookup isn't checked for null, so the id must be in the mesh. Tests that expect a point
    // to be gone call FindPoint themselves.
    const Point& PointOf(PointId id) { return *host_.GetMesh().FindPoint(id); }
    Polygon PolygonOf(PolygonId id) { return *host_.GetMesh().FindPolygon(id); }

    // These must stay above host_. Declared below it, their zero initialisers would run after
    // MakeMesh and wipe out the ids it stored.
    PointId a_ = 0, b_ = 0, c_ = 0, free_ = 0;
    PolygonId hip_ = 0, spine_ = 0, face_ = 0;
    Host host_;
    Host::Scope scope_;
};

// Three changes of different kinds are pending while every way of reading, by query, tag and scan,
// is asked for the old state. The mesh itself is checked as well, so that neither view changes
// early.
TEST_F(HostTest, AnEditReadsTheMeshAsItBeganAndChangesItOnlyAtTheEnd) {
    MeshEdit* edit = Begin();
    ASSERT_NE(edit, nullptr);
    const Vec3 far = {9, 9, 9};
    edit->movePoint(edit->state, b_, &far);
    edit->setPolygonTag(edit->state, hip_, kBone, "Pelvis");
    const PointId swapped[] = {c_, b_};
    edit->setPolygonPoints(edit->state, spine_, 2, swapped);

    ExpectAt(edit->queryPoint(edit->state, b_)->position, 0, 1, 0);
    EXPECT_STREQ(edit->getPolygonTag(edit->state, hip_, kBone), "Hip");
    EXPECT_EQ(edit->queryPolygon(edit->state, spine_)->points[0], b_);
    ScanPolygons(edit, [&](const PolygonInfo& p) { return p.id == spine_ && p.points[0] != b_ ? 1 : 0; });
    // The visit answers 1 only if the spine already starts with another point, so a scan result of
    // 0 means that it still shows the old list.
    EXPECT_EQ(ScanPolygons(edit, [&](const PolygonInfo& p) { return p.id == spine_ && p.points[0] != b_; }), 0);
    ExpectAt(PointOf(b_).position, 0, 1, 0);
    EXPECT_EQ(PolygonOf(hip_).tags.at(kBone), "Hip");

    End(edit);
    ExpectAt(PointOf(b_).position, 9, 9, 9);
    EXPECT_EQ(PolygonOf(hip_).tags.at(kBone), "Pelvis");
    EXPECT_EQ(PolygonOf(spine_).points, (std::vector<PointId>{c_, b_}));

    // A new edit starts from the mesh the last one left, so its queries now give the changed
    // values.
    MeshEdit* next = Begin();
    ExpectAt(next->queryPoint(next->state, b_)->position, 9, 9, 9);
    EXPECT_STREQ(next->getPolygonTag(next->state, hip_, kBone), "Pelvis");
    End(next);
}

// For the same point or tag the later call wins: b_ is moved to (1, 1, 1) and then to (2, 2, 2),
// where it stays.
TEST_F(HostTest, ChangesApplyInCallOrder) {
    MeshEdit* edit = Begin();
    const Vec3 first = {1, 1, 1}, second = {2, 2, 2}, made = {0.1, 0.2, 0.3};
    edit->movePoint(edit->state, b_, &first);
    edit->movePoint(edit->state, b_, &second);
    edit->setPolygonTag(edit->state, hip_, kBone, "One");
    edit->setPolygonTag(edit->state, hip_, kBone, "Two");
    // The new id can be used before the edit ends: it can be queried, moved and put into a
    // polygon's list, although the mesh doesn't hold the point yet.
    const PointId created = edit->createPoint(edit->state, &made);
    ExpectAt(edit->queryPoint(edit->state, created)->position, 0.1, 0.2, 0.3);
    edit->movePoint(edit->state, created, &first);
    const PointId points[] = {a_, created};
    edit->setPolygonPoints(edit->state, hip_, 2, points);
    End(edit);

    ExpectAt(PointOf(b_).position, 2, 2, 2);
    EXPECT_EQ(PolygonOf(hip_).tags.at(kBone), "Two");
    ExpectAt(PointOf(created).position, 1, 1, 1);
    EXPECT_EQ(host_.GetMesh().Points().back().id, created) << "new points follow the old ones";
    EXPECT_EQ(PolygonOf(hip_).points, (std::vector<PointId>{a_, created}));
    EXPECT_TRUE(host_.Faults().empty());
}

// What the host program asks before it lets a session's changes go unwritten.
TEST_F(HostTest, TheMeshHasChangedOnlyWhenAChangeSetsSomethingNew) {
    // The first is where b_ already stands, the second differs from it in z alone, and the list
    // below is the one the spine already has.
    const Vec3 same = {0, 1, 0}, elsewhere = {0, 1, 0.5};
    const PointId samePoints[] = {b_, c_};
    // Setting a value again doesn't count as a change, but an empty name on the spine does,
    // because it had no name at all. A new point counts even where another point stands already.
    const struct {
        const char* name;
        std::function<void(MeshEdit*)> change;
        bool changed;
    } cases[] = {
        {"nothing", [](MeshEdit*) {}, false},
        {"the same name", [&](MeshEdit* e) { e->setPolygonTag(e->state, hip_, kBone, "Hip"); }, false},
        {"the same place", [&](MeshEdit* e) { e->movePoint(e->state, b_, &same); }, false},
        {"the same points", [&](MeshEdit* e) { e->setPolygonPoints(e->state, spine_, 2, samePoints); }, false},
        {"a new name", [&](MeshEdit* e) { e->setPolygonTag(e->state, hip_, kBone, "Pelvis"); }, true},
        {"a first name", [&](MeshEdit* e) { e->setPolygonTag(e->state, spine_, kBone, ""); }, true},
        {"a move", [&](MeshEdit* e) { e->movePoint(e->state, b_, &elsewhere); }, true},
        {"a removed point", [&](MeshEdit* e) { e->removePoint(e->state, free_); }, true},
        {"a new point", [&](MeshEdit* e) { e->createPoint(e->state, &same); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a host of its own, because once the mesh has changed the answer stays
        // true and would spoil the cases after it.
        Host host(MakeMesh());
        const Host::Scope scope(host);
        MeshEdit* edit = host.Context()->beginEdit(0, 0, kEditModeLater);
        c.change(edit);
        // The answer already takes in the changes of an open edit, before they have been applied
        // to the mesh.
        EXPECT_EQ(host.MeshChanged(), c.changed) << "while the edit is open";
        End(edit);
        EXPECT_EQ(host.MeshChanged(), c.changed) << "once it has ended";
        // An empty edit afterwards must neither raise the answer nor reset it.
        MeshEdit* next = host.Context()->beginEdit(0, 0, kEditModeLater);
        End(next);
        EXPECT_EQ(host.MeshChanged(), c.changed) << "after a later edit that changes nothing";
    }
}

// Removing the visited point only records the change, so the scan goes on undisturbed and still
// reaches all four points.
TEST_F(HostTest, ScansNestAndAPointScanMayRemoveThePointItVisits) {
    MeshEdit* edit = Begin();
    std::vector<PointId> visited;
    ScanPoints(edit, [&](const PointInfo& point) {
        visited.push_back(point.id);
        const PointId id = point.id;
        // The inner scan answers 1 at the first polygon that holds the point, so used is false
        // only when all the polygons were passed: that happens for free_ alone.
        const bool used = ScanPolygons(edit, [&](const PolygonInfo& p) {
            return std::find(p.points, p.points + p.pointCount, id) != p.points + p.pointCount ? 1 : 0;
        });
        if (!used) edit->removePoint(edit->state, id);
        return 0;
    });
    EXPECT_EQ(visited, (std::vector<PointId>{a_, b_, c_, free_}));
    EXPECT_NE(edit->queryPoint(edit->state, free_), nullptr) << "still there until the edit ends";
    End(edit);
    EXPECT_EQ(host_.GetMesh().FindPoint(free_), nullptr);
    EXPECT_EQ(host_.GetMesh().Points().size(), 3u);
    EXPECT_TRUE(host_.Faults().empty());
}

// The spine is the second polygon, so two calls are made and its 7 comes back. A negative answer
// stops a scan as well: -3 at b_ leaves c_ and free_ unvisited.
TEST_F(HostTest, AScanStopsAtTheFirstNonzeroAnswerAndAnswersIt) {
    MeshEdit* edit = Begin();
    int calls = 0;
    EXPECT_EQ(ScanPolygons(edit, [&](const PolygonInfo& p) { return ++calls, p.id == spine_ ? 7 : 0; }), 7);
    EXPECT_EQ(calls, 2);
    std::vector<PointId> visited;
    EXPECT_EQ(ScanPoints(edit, [&](const PointInfo& p) { return visited.push_back(p.id), p.id == b_ ? -3 : 0; }), -3);
    EXPECT_EQ(visited, (std::vector<PointId>{a_, b_})) << "no point after the first nonzero answer";
    EXPECT_EQ(ScanPoints(edit, [](const PointInfo&) { return 0; }), 0);
    End(edit);
}

// A refused begin is counted as a call but uses up no edit number: three begins and two ends are
// counted, while the second granted edit is number 2.
TEST_F(HostTest, OneEditAtATime) {
    MeshEdit* first = Begin();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(host_.OpenEdit(), 1);
    EXPECT_EQ(Begin(), nullptr);
    End(first);
    EXPECT_EQ(host_.OpenEdit(), 0);
    MeshEdit* second = Begin();
    ASSERT_NE(second, nullptr);
    // The new edit has an address of its own, so a pointer kept from the ended one can't pass for
    // it.
    EXPECT_NE(second, first);
    EXPECT_EQ(host_.OpenEdit(), 2);
    End(second);
    EXPECT_EQ(host_.Count(HostOp::BeginEdit), 3);
    EXPECT_EQ(host_.Count(HostOp::EndEdit), 2);
}

// Unknown ids and missing names give null. Successful queries of one kind share a single record,
// so a caller that needs an earlier answer must copy it before asking again.
TEST_F(HostTest, QueriesAnswerInOneSlotEach) {
    MeshEdit* edit = Begin();
    EXPECT_EQ(edit->queryPoint(edit->state, 12345), nullptr);
    EXPECT_EQ(edit->queryPolygon(edit->state, 12345), nullptr);
    EXPECT_EQ(edit->getPolygonTag(edit->state, spine_, kBone), nullptr);

    const PolygonInfo* hip = edit->queryPolygon(edit->state, hip_);
    ASSERT_NE(hip, nullptr);
    // The list pointer is saved on its own, because the record is about to be overwritten with the
    // face while the list it pointed to must stay readable.
    const PointId* hipPoints = hip->points;
    EXPECT_EQ(hip->type, kBone);
    EXPECT_EQ(edit->queryPolygon(edit->state, face_), hip) << "one slot, overwritten";
    EXPECT_EQ(hip->id, face_);
    EXPECT_EQ(hip->pointCount, 3);
    EXPECT_EQ(hipPoints[0], a_);
    EXPECT_EQ(hipPoints[1], b_) << "the point array stays readable for the whole edit";
    // From here on the host answers null for the spine although it is in the mesh. The old record
    // pointer then shows that the slot was emptied, not left with the face in it.
    host_.NullPolygons({spine_});
    EXPECT_EQ(edit->queryPolygon(edit->state, spine_), nullptr);
    EXPECT_EQ(hip->id, 0u) << "a null answer leaves no earlier polygon in the slot";
    EXPECT_EQ(hip->pointCount, 0);
    EXPECT_EQ(hip->points, nullptr);

    const PointInfo* point = edit->queryPoint(edit->state, a_);
    EXPECT_EQ(edit->queryPoint(edit->state, c_), point);
    EXPECT_EQ(point->id, c_);
    End(edit);
}

// Ids must be nonzero, because 0 is createPoint's answer for failure, and must be too large to be
// taken for places in a list.
TEST_F(HostTest, IdsAreOpaque) {
    MeshEdit* edit = Begin();
    const Vec3 at = {0, 0, 0};
    const PointId made = edit->createPoint(edit->state, &at);
    End(edit);
    const std::vector<PointId> ids = {a_, b_, c_, free_, made};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_NE(ids[i], 0u);
        EXPECT_GT(ids[i], 1000u) << "looks like an index";
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]);
    }
    // Both are the first of their kind in the mesh, so ids made from the place alone would be
    // equal here.
    EXPECT_NE(hip_, a_);
}

// The lists of calls count from 1 for each kind of call, while NullPolygons goes by id, whichever
// call asks for it.
TEST_F(HostTest, FaultInjection) {
    host_.RefuseEdits({2});
    host_.NullPolygons({spine_});
    host_.NullPolygonAtCalls({2});
    host_.FailCreatePointAtCalls({1});

    MeshEdit* first = Begin();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->queryPolygon(first->state, hip_), nullptr);    // call 1
    // The same polygon was answered one call earlier, so this null comes from the call's number
    // and not from the id.
    EXPECT_EQ(first->queryPolygon(first->state, hip_), nullptr);    // call 2
    EXPECT_EQ(first->queryPolygon(first->state, spine_), nullptr);  // the chosen polygon
    EXPECT_NE(first->queryPolygon(first->state, face_), nullptr);
    const Vec3 at = {1, 2, 3};
    EXPECT_EQ(first->createPoint(first->state, &at), 0u);
    EXPECT_NE(first->createPoint(first->state, &at), 0u);
    End(first);
    EXPECT_EQ(Begin(), nullptr);  // call 2 refused
    // The refused call was counted too, which makes this the third begin, and that one is granted.
    MeshEdit* third = Begin();
    ASSERT_NE(third, nullptr);
    End(third);
    // The mesh began with four points and one of the two creations failed, so 4 + 1 = 5.
    EXPECT_EQ(host_.GetMesh().Points().size(), 5u) << "only the granted point was made";
}

// Each call gives one line: the edit's number, the arguments and, after an arrow, the answer if it
// has one to show. A refused begin is logged with null, quotes inside a name are escaped, and the
// scan's line ends in the 1 its visit answered.
TEST_F(HostTest, LogsEveryCallWithItsArguments) {
    std::vector<std::string> log;
    host_.SetLog([&](const std::string& line) { log.push_back(line); });
    host_.RefuseEdits({2});
    MeshEdit* edit = host_.Context()->beginEdit(0, 0, kEditModeActivation);
    host_.Context()->beginEdit(0, 0, kEditModeLater);
    const Vec3 at = {0.1, -2, 1e300};
    const PointId made = edit->createPoint(edit->state, &at);
    edit->movePoint(edit->state, a_, &at);
    edit->getPolygonTag(edit->state, hip_, kBone);
    edit->setPolygonTag(edit->state, hip_, TagMake("BNWT"), "a \"b\"");
    ScanPoints(edit, [](const PointInfo&) { return 1; });
    // No polygon has the id 3, so the line must end in null.
    edit->queryPolygon(edit->state, 3);
    End(edit);
    const std::string p = "(0.1, -2, 1e+300)";
    EXPECT_EQ(log, (std::vector<std::string>{
                       "beginEdit 0 0 0 -> #1",
                       "beginEdit 0 0 1 -> null",
                       "createPoint #1 " + p + " -> " + std::to_string(made),
                       "movePoint #1 " + std::to_string(a_) + " " + p,
                       "getPolygonTag #1 " + std::to_string(hip_) + " BONE -> \"Hip\"",
                       "setPolygonTag #1 " + std::to_string(hip_) + " BNWT \"a \\\"b\\\"\"",
                       "scanPoints #1 1",
                       "queryPolygon #1 3 -> null",
                       "endEdit #1 0 0",
                   }));
}

// The removal goes ahead despite the fault, and the polygons lose the point: the spine keeps b_
// and the face keeps a_ and b_. Each of the two polygons that used it adds a fault, which makes
// two.
TEST_F(HostTest, RemovingAPointAPolygonStillUsesIsAFault) {
    MeshEdit* edit = Begin();
    edit->removePoint(edit->state, c_);
    End(edit);
    EXPECT_EQ(host_.GetMesh().FindPoint(c_), nullptr);
    EXPECT_EQ(PolygonOf(spine_).points, (std::vector<PointId>{b_}));
    EXPECT_EQ(PolygonOf(face_).points, (std::vector<PointId>{a_, b_}));
    ASSERT_EQ(host_.Faults().size(), 2u);
    EXPECT_NE(host_.Faults()[0].find("used point " + std::to_string(c_)), std::string::npos);
}

// The records scans hand out are laid out once for the mesh and mended as edits change it.
TEST_F(HostTest, LaterEditsScanThePolygonsAsTheyAreNow) {
    // The lists are copied during the visit and the answer 0 keeps the scan going, so the result
    // has one list for each polygon in mesh order.
    const auto pointsOf = [&](MeshEdit* edit) {
        std::vector<std::vector<PointId>> lists;
        ScanPolygons(edit, [&](const PolygonInfo& p) {
            lists.emplace_back(p.points, p.points + p.pointCount);
            return 0;
        });
        return lists;
    };
    MeshEdit* edit = Begin();
    EXPECT_EQ(pointsOf(edit), (std::vector<std::vector<PointId>>{{a_, b_}, {b_, c_}, {a_, b_, c_}}));
    // The new list is longer than the old one, three points in place of two, so it can't simply be
    // written over it without touching the face's points.
    const PointId spine[] = {a_, c_, free_};
    edit->setPolygonPoints(edit->state, spine_, 3, spine);
    End(edit);
    edit = Begin();
    EXPECT_EQ(pointsOf(edit), (std::vector<std::vector<PointId>>{{a_, b_}, {a_, c_, free_}, {a_, b_, c_}}));
    edit->removePoint(edit->state, c_);  // still used: the polygons lose it
    End(edit);
    edit = Begin();
    EXPECT_EQ(pointsOf(edit), (std::vector<std::vector<PointId>>{{a_, b_}, {a_, free_}, {a_, b_}}));
    End(edit);
}

// The records a scan hands out point into the mesh's own lists: a callback that ends the edit, and
// so applies its changes, leaves every list the scan handed out readable and as it began.
TEST_F(HostTest, ListsHandedOutStayAsTheyBeganWhenTheEditEndsInAScan) {
    MeshEdit* edit = Begin();
    ScanPolygons(edit, [](const PolygonInfo&) { return 0; });  // laid out, and kept for the mesh
    const PointId spine[] = {a_, c_};
    edit->setPolygonPoints(edit->state, spine_, 2, spine);
    std::vector<std::vector<PointId>> lists;
    ScanPolygons(edit, [&](const PolygonInfo& p) {
        // The list collection is empty at the first visit alone, so the edit is ended once; ending
        // it again would stop the program. The scan then continues over the other two polygons.
        if (lists.empty()) End(edit);
        lists.emplace_back(p.points, p.points + p.pointCount);
        return 0;
    });
    // The spine is visited after the change was applied, yet the running scan must still give its
    // old points, while the mesh already has the new ones.
    EXPECT_EQ(lists, (std::vector<std::vector<PointId>>{{a_, b_}, {b_, c_}, {a_, b_, c_}}));
    EXPECT_EQ(PolygonOf(spine_).points, (std::vector<PointId>{a_, c_}));
    // A scan begun in the next edit has to show the new list, so keeping the old one readable must
    // not leave it in later records.
    edit = Begin();
    lists.clear();
    ScanPolygons(edit, [&](const PolygonInfo& p) {
        lists.emplace_back(p.points, p.points + p.pointCount);
        return 0;
    });
    End(edit);
    EXPECT_EQ(lists, (std::vector<std::vector<PointId>>{{a_, b_}, {a_, c_}, {a_, b_, c_}}));
}

// More points than the layout keeps room for: it is laid out again.
TEST_F(HostTest, APolygonGivenALongListIsScannedWithIt) {
    // Two points take turns 3000 times, which also shows that repeated points in a list are kept
    // and not merged.
    std::vector<PointId> many;
    for (int i = 0; i < 3000; ++i) many.push_back(i % 2 == 0 ? a_ : c_);
    MeshEdit* edit = Begin();
    // Scanning before the change makes sure that a layout exists, so the long list has to be
    // fitted into it and not into a first one.
    ScanPolygons(edit, [](const PolygonInfo&) { return 0; });
    edit->setPolygonPoints(edit->state, face_, static_cast<std::int32_t>(many.size()), many.data());
    End(edit);
    edit = Begin();
    std::vector<PointId> scanned;
    ScanPolygons(edit, [&](const PolygonInfo& p) {
        if (p.id == face_) scanned.assign(p.points, p.points + p.pointCount);
        return 0;
    });
    End(edit);
    EXPECT_EQ(scanned, many);
}

// The removed points stand fourth and fifth of six, so the last one moves up by two places. It
// must keep its order and still be found by its id.
TEST_F(HostTest, RemovedPointsLeaveTheOthersInOrderAndFound) {
    MeshEdit* edit = Begin();
    const Vec3 at{7, 7, 7};
    const PointId made = edit->createPoint(edit->state, &at);
    const PointId later = edit->createPoint(edit->state, &at);
    End(edit);
    edit = Begin();
    edit->removePoint(edit->state, made);
    edit->removePoint(edit->state, free_);
    End(edit);
    std::vector<PointId> order;
    for (const Point& point : host_.GetMesh().Points()) order.push_back(point.id);
    EXPECT_EQ(order, (std::vector<PointId>{a_, b_, c_, later}));
    // A lookup that still used the old places would give a wrong point here, or none.
    for (PointId id : order) EXPECT_EQ(PointOf(id).id, id);
    EXPECT_EQ(host_.GetMesh().FindPoint(made), nullptr);
    EXPECT_TRUE(host_.Faults().empty()) << "no polygon used them";
}

// The uses have to be kept up to date from one edit to the next: the new point gets into hip_ in
// the first edit, so removing it in the second is a fault, while free_, which no polygon has, goes
// without one.
TEST_F(HostTest, APointAPolygonWasGivenIsUsedAndOneItLostIsFree) {
    MeshEdit* edit = Begin();
    const Vec3 at{7, 7, 7};
    const PointId made = edit->createPoint(edit->state, &at);
    const PointId hip[] = {made, b_};
    edit->setPolygonPoints(edit->state, hip_, 2, hip);
    End(edit);
    edit = Begin();
    edit->removePoint(edit->state, made);
    edit->removePoint(edit->state, free_);
    End(edit);
    ASSERT_EQ(host_.Faults().size(), 1u) << "hip still used the point made for it";
    EXPECT_NE(host_.Faults()[0].find("used point " + std::to_string(made)), std::string::npos);
    EXPECT_EQ(PolygonOf(hip_).points, (std::vector<PointId>{b_}));
}

// Weights belong to their points: a moved point keeps its own, a removed one leaves every map, a
// new one has none.
TEST_F(HostTest, WeightMapsFollowThePointsThroughAnEdit) {
    // One edit moves, removes and creates, so all three effects on the maps are seen together. The
    // first map loses its middle entry and keeps the order of the other two.
    MeshEdit* edit = Begin();
    const Vec3 moved{3, 3, 3};
    edit->movePoint(edit->state, a_, &moved);
    edit->removePoint(edit->state, free_);
    const PointId made = edit->createPoint(edit->state, &moved);
    End(edit);
    const Mesh& mesh = host_.GetMesh();
    ASSERT_EQ(mesh.WeightMaps().size(), 2u);
    EXPECT_EQ(mesh.WeightMaps()[0], (WeightMap{"hip", {{a_, 1.0}, {b_, 0.25}}}));
    EXPECT_EQ(mesh.WeightMaps()[1], (WeightMap{"spine", {}})) << "a map its points all left stays, empty";
    for (const WeightMap& map : mesh.WeightMaps())
        for (const Weight& weight : map.weights) EXPECT_NE(weight.point, made);
}

// Unknown ids don't stop the edit. Each bad change is left out and recorded, in call order, with
// the number of the edit it came from.
TEST_F(HostTest, ChangesNamingUnknownIdsAreSkippedAsFaults) {
    MeshEdit* edit = Begin();
    const Vec3 at = {1, 1, 1};
    edit->movePoint(edit->state, 777, &at);
    edit->setPolygonTag(edit->state, 778, kBone, "x");
    End(edit);
    EXPECT_EQ(host_.Faults(), (std::vector<std::string>{"edit #1: moved point 777 is not in the mesh: change skipped",
                                                        "edit #1: polygon 778 is not in the mesh: change skipped"}));
}

// Calls the host cannot carry out are answered as the module can cope with (no point made, no
// change) and recorded as faults; none of them throws through the module's code.
TEST_F(HostTest, CallsTheHostCannotCarryOutAreFaultsNotThrows) {
    // One coordinate that is NaN is enough for the position to be refused.
    const Vec3 nowhere = {std::numeric_limits<double>::quiet_NaN(), 0, 0};
    const Vec3 at = {1, 1, 1};
    // Each case makes one bad call and must leave exactly one fault. The fault text need only be a
    // part of the message, as some messages go on with an id.
    const struct {
        const char* name;
        std::function<void(MeshEdit*)> calls;
        const char* fault;
        std::size_t pointsAfter;  // four to begin with
    } cases[] = {
        {"a point made at NaN", [&](MeshEdit* edit) { EXPECT_EQ(edit->createPoint(edit->state, &nowhere), 0u); },
         "createPoint at (nan, 0, 0), which is no position: answered 0", 4},
        {"a polygon given a negative count of points",
         [&](MeshEdit* edit) {
             // The array itself is good, so the negative count alone makes the call fail, and the
             // spine must keep the points it had.
             const PointId points[] = {a_, b_};
             edit->setPolygonPoints(edit->state, spine_, -1, points);
         },
         "setPolygonPoints with count -1 and no points", 4},
        {"a point moved after it was removed",
         [&](MeshEdit* edit) {
             // Changes apply in call order, so by the time the move is reached the point has gone:
             // the removal counts, leaving three points, and the move is the fault.
             edit->removePoint(edit->state, free_);
             edit->movePoint(edit->state, free_, &at);
         },
         "moved point ", 3},
        {"a point removed twice",
         [&](MeshEdit* edit) {
             // The first removal succeeds and the second finds no point, which gives one fault and
             // three points left.
             edit->removePoint(edit->state, free_);
             edit->removePoint(edit->state, free_);
         },
         "removed point ", 3},
    };
    for (const auto& c : cases) {
        Host host(MakeMesh());
        const Host::Scope scope(host);
        MeshEdit* edit = host.Context()->beginEdit(0, 0, kEditModeLater);
        c.calls(edit);
        edit->endEdit(edit->state, 0, 0);
        // The next line indexes the first fault, so the test must stop here if there is none.
        ASSERT_EQ(host.Faults().size(), 1u) << c.name;
        EXPECT_NE(host.Faults()[0].find(c.fault), std::string::npos) << c.name << ": " << host.Faults()[0];
        EXPECT_EQ(host.GetMesh().FindPolygon(spine_)->points, (std::vector<PointId>{b_, c_})) << c.name;
        EXPECT_EQ(host.GetMesh().Points().size(), c.pointsAfter) << c.name;
    }
}

using HostDeathTest = HostTest;

// The ended edit's record has to stay around for this, since the call goes through its function
// pointer and the message names the edit and the function. The doubled backslashes make the
// brackets literal in the pattern.
TEST_F(HostDeathTest, ACallOnAnEndedEditStopsTheProgram) {
    MeshEdit* edit = Begin();
    End(edit);
    EXPECT_DEATH(edit->scanPolygons(edit->state, VisitPolygon, nullptr, kScanSelector),
                 "edit #1 was used after its endEdit \\(scanPolygons\\)");
    EXPECT_DEATH(End(edit), "used after its endEdit \\(endEdit\\)");
}

// This test doesn't use the fixture, whose scope counts as a running command and would let the
// call through.
TEST(HostDeath, BeginEditWithNoCommandRunningStopsTheProgram) {
    Host host;
    EXPECT_DEATH(host.Context()->beginEdit(0, 0, 0), "no command runs");
}

}  // namespace
}  // namespace modeler
