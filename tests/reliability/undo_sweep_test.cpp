// Undo and redo on random meshes (chains, branches, rings, shared starts and tips, Ostrods of one,
// two and more points, free points, polygons of other types), through the program's watch of the
// session as the terminal and scripts reach it: random drops, renames and weight maps, then every
// step taken back leaves the mesh as it was given, byte for byte as a mesh file writes it, and
// every step made again leaves it as the changes did.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/session_watch.h"
#include "formats/meshjson/mesh_file.h"
#include "tests/reliability/session.h"
#include "tests/support/activation.h"

namespace reliability {
namespace {

// Random changes, the same for the same seed and the same rows, then as many undos as asked and
// as many redos, then the window closed.
class ChangesThenTurns : public kx::InputSource {
public:
    ChangesThenTurns(std::uint64_t seed, int changes, int undos, int redos)
        : choices_(seed), changes_(changes), undos_(undos), redos_(redos) {}

    std::optional<kx::Input> Next(WObjHandle window) override {
        if (!kx::IsTreeWindow(window)) {
            // A dialog: a new text, committed.
            if (typed_) return kx::Input::Enter();
            typed_ = true;
            return kx::Input::Type("T" + std::to_string(choices_.Below(5)));
        }
        typed_ = false;
        const int rows = kx::ShownRowCount(kx::TreePaneOf(window));
        if (changes_ > 0 && rows > 0) {
            --changes_;
            const int row = static_cast<int>(choices_.Below(static_cast<std::uint32_t>(rows)));
            const int other = static_cast<int>(choices_.Below(static_cast<std::uint32_t>(rows)));
            switch (choices_.Below(4)) {
                case 0: return kx::Input::DragOnto(row, other);
                case 1: return kx::Input::DragTop(row, static_cast<int>(choices_.Below(3)));
                default: return kx::Input::DoubleClick(row, static_cast<int>(choices_.Below(2)));
            }
        }
        if (undos_-- > 0) return kx::Input::Undo();
        if (redos_-- > 0) return kx::Input::Redo();
        return std::nullopt;
    }

private:
    SeededChoices choices_;
    int changes_;
    int undos_;
    int redos_;
    bool typed_ = false;
};

// The mesh a session leaves, as a mesh file writes it.
std::string Session(const modeler::Mesh& mesh, std::uint64_t seed, int changes, int undos, int redos) {
    modeler::Host host(mesh);
    ChangesThenTurns inputs(seed, changes, undos, redos);
    app::SessionWatch watch(host, "mesh.json", &inputs, [](const std::string&, app::SessionWatch::Kind) {});
    kx::Reset();
    EXPECT_EQ(test_support::RunActivation(host, &watch), 0);
    kx::Reset();
    EXPECT_TRUE(host.Faults().empty()) << host.Faults().front();
    return meshjson::FormatMesh(host.GetMesh());
}

TEST(UndoSweep, EveryStepTakenBackAndMadeAgainOnRandomMeshes) {
    const std::vector<std::uint64_t> seeds = Seeds(40, 400);
    std::size_t changedSessions = 0;
    for (const std::uint64_t seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SeededChoices choices(seed);
        const modeler::Mesh mesh = RandomMesh(choices);
        const int changes = 1 + static_cast<int>(seed % 6);
        const std::string given = meshjson::FormatMesh(mesh);
        const std::string changed = Session(mesh, seed, changes, 0, 0);
        if (changed != given) ++changedSessions;
        // One more than the changes: an undo with nothing left to take back does nothing.
        EXPECT_EQ(Session(mesh, seed, changes, changes + 1, 0), given);
        EXPECT_EQ(Session(mesh, seed, changes, changes + 1, changes + 1), changed);
    }
    if (!OneSeedAsked()) {
        EXPECT_GT(changedSessions, seeds.size() / 2) << "the sessions change the mesh";
    }
}

}  // namespace
}  // namespace reliability
