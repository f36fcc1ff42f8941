#include "formats/gltf/gltf_export.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/formats/gltf/gltf_reading.h"
#include "tests/formats/gltf/rig_builder.h"
#include "tests/support/gltf_validator.h"
#include "tests/support/test_folder.h"

namespace gltf {
namespace {

using gltf_test::ReadGltf;
using gltf_test::RigBuilder;

// A column of four rings of four points, quads between them and a cap at each end, on a spine of
// Hips, Spine and Chest; each ring weighed by the joint at its height, the middle rings by two.
RigBuilder Column() {
    RigBuilder rig;
    std::vector<std::vector<PointId>> rings;
    for (int level = 0; level < 4; ++level) {
        rings.push_back({rig.Point(-0.5, level, -0.5), rig.Point(0.5, level, -0.5), rig.Point(0.5, level, 0.5),
                         rig.Point(-0.5, level, 0.5)});
    }
    for (int level = 0; level + 1 < 4; ++level)
        for (int side = 0; side < 4; ++side)
            rig.Face({rings[level][side], rings[level][(side + 1) % 4], rings[level + 1][(side + 1) % 4],
                      rings[level + 1][side]});
    rig.Face({rings[0][3], rings[0][2], rings[0][1], rings[0][0]});
    rig.Face(rings[3]);
    const PointId hips = rig.Point(0, 0, 0), spine = rig.Point(0, 1, 0), chest = rig.Point(0, 2, 0),
                  top = rig.Point(0, 3, 0);
    rig.Ostrod(hips, spine, "Hips", "Hips");
    rig.Ostrod(spine, chest, "Spine", "Spine");
    rig.Ostrod(chest, top, "Chest", "Chest");
    std::vector<modeler::Weight> hipsWeights, spineWeights, chestWeights;
    for (const PointId p : rings[0]) hipsWeights.push_back({p, 1});
    for (const PointId p : rings[1]) hipsWeights.push_back({p, 0.5}), spineWeights.push_back({p, 0.5});
    for (const PointId p : rings[2]) spineWeights.push_back({p, 0.25}), chestWeights.push_back({p, 0.75});
    for (const PointId p : rings[3]) chestWeights.push_back({p, 1});
    rig.Map("Hips", hipsWeights);
    rig.Map("Spine", spineWeights);
    rig.Map("Chest", chestWeights);
    return rig;
}

class GltfExport : public test_support::TestFolder {
protected:
    std::string WriteGlb(const modeler::Mesh& mesh, const std::string& name = "rig.glb") {
        const GltfFile file = ExportGltf(mesh, Container::Binary);
        return Write(name, file.document);
    }
};

TEST_F(GltfExport, ASkinnedColumnPassesTheValidatorAsGlbAndAsGltf) {
    const RigBuilder rig = Column();
    const std::string glb = WriteGlb(rig.mesh);
    const GltfFile separate = ExportGltf(rig.mesh, Container::Separate, BufferUri("column.bin"));
    const std::string gltf = Write("column.gltf", separate.document);
    Write("column.bin", separate.buffer);
    EXPECT_TRUE(test_support::PassesGltfValidator({glb, gltf}));
    const ReadGltf read = ReadGltf::FromBytes(test_support::Slurp(glb));
    for (auto& r : test_support::ValidateGltf({glb, gltf})) std::cout << r.Describe();
}

}  // namespace
}  // namespace gltf
