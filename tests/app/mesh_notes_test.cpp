// What the user is told about Ostrods the tree cannot show: the first five by name, the rest
// counted.
#include "app/mesh_notes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// `count` Ostrods whose tips are their own starts, named H1, H2, ...
modeler::Mesh SelfLoops(int count) {
    modeler::Mesh mesh;
    for (int at = 1; at <= count; ++at) {
        const PointId point = mesh.AddPoint({static_cast<double>(at), 0, 0});
        mesh.AddPolygon(TagMake("BONE"), {point, point}, {{TagMake("BONE"), "H" + std::to_string(at)}});
    }
    return mesh;
}

TEST(HiddenOstrods, AreNamedUpToFiveAndCountedPastThem) {
    EXPECT_EQ(app::HiddenOstrodsNote(SelfLoops(0)), std::nullopt);
    const std::string five = app::HiddenOstrodsNote(SelfLoops(5)).value_or("");
    EXPECT_NE(five.find("(\"H1\", \"H2\", \"H3\", \"H4\", \"H5\")"), std::string::npos) << five;
    const std::string six = app::HiddenOstrodsNote(SelfLoops(6)).value_or("");
    EXPECT_NE(six.find("(\"H1\", \"H2\", \"H3\", \"H4\", \"H5\" and 1 more)"), std::string::npos) << six;
}

}  // namespace
