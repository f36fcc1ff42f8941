// The record the host reads, its server list and what the entries answer; then the built module
// file, loaded the way the host loads it and run on a mesh.
#include <gtest/gtest.h>

#include <string>

#include "plugin/module/module_entry.h"
#include "standins/kxtools3/driver.h"
#include "standins/modeler/host.h"
#include "standins/modeler/module_loader.h"

namespace {

// Checks the module twice: once through its linked-in record, whose fields are compared and whose
// startup and shutdown are called, and once as the built file, loaded and activated on a
// three-point mesh. In the second test a scripted rows command runs during the activation and
// collects what the tree shows. The input source has to be set before the activation that reads
// it, and is cleared before the leftovers are counted.
TEST(ModuleRecord, WordsAndServerList) {
    EXPECT_EQ(_mod_descrip.syncNumber, 0x04121994u);
    EXPECT_EQ(_mod_descrip.moduleVersion, 3);
    EXPECT_EQ(_mod_descrip.platformCode, 0x300u);
    ASSERT_NE(_mod_descrip.startup, nullptr);
    EXPECT_EQ(_mod_descrip.startup(), 4);
    ASSERT_NE(_mod_descrip.shutdown, nullptr);
    _mod_descrip.shutdown();
    const ServerEntry* servers = _mod_descrip.servers;
    ASSERT_NE(servers, nullptr);
    EXPECT_STREQ(servers[0].serverClass, "CommandSequence");
    EXPECT_STREQ(servers[0].serverName, "OstrodTree");
    EXPECT_EQ(servers[0].activate, &ActivateOstrodTree);
    EXPECT_EQ(servers[0].fourth, 0u);
    EXPECT_EQ(servers[1].serverClass, nullptr);
    EXPECT_EQ(servers[1].serverName, nullptr);
    EXPECT_EQ(servers[1].activate, nullptr);
    EXPECT_EQ(servers[1].fourth, 0u);
}

TEST(ModuleFile, LoadsAndShowsTheMeshTree) {
    kx::Reset();
    modeler::Mesh mesh;
    PointId a = mesh.AddPoint({0, 0, 0});
    PointId b = mesh.AddPoint({0, 1, 0});
    PointId c = mesh.AddPoint({0, 2, 0});
    // The child is added before its parent, yet Thigh must come out at depth 0 and Shin at depth
    // 1: the shared point b decides, not the scan order.
    mesh.AddPolygon(TagMake("BONE"), {b, c}, {{TagMake("BONE"), "Shin"}});
    mesh.AddPolygon(TagMake("BONE"), {a, b}, {{TagMake("BONE"), "Thigh"}, {TagMake("BNWT"), "thigh"}});
    modeler::Host host(std::move(mesh));
    modeler::Host::Scope scope(host);

    kx::ScriptParse parse = kx::ParseScript("rows\n", "rows.script");
    ASSERT_TRUE(parse.script != nullptr);
    std::string rows;
    kx::ScriptInput input(parse.script, [&](std::string_view text) { rows += text; });
    kx::SetInputSource(&input);
    {
        // The module object dies with this block, so the checks below also cover what its teardown
        // leaves behind.
        modeler::Module module(OSTROD_MODULE_FILE);
        EXPECT_EQ(module.StartupToken(), 4);
        EXPECT_EQ(module.Activate(host.Context()), 0);
    }
    kx::SetInputSource(nullptr);
    // The columns are depth, open bit, name and weight map; Shin has no BNWT tag and shows two
    // dashes.
    EXPECT_EQ(rows, "0\t1\tThigh\tthigh\n1\t1\tShin\t--\n\n");
    EXPECT_EQ(host.OpenEdit(), 0);
    EXPECT_EQ(host.Count(modeler::HostOp::EndEdit), 1);
    EXPECT_TRUE(host.Faults().empty());
    EXPECT_TRUE(kx::LiveBlocks().empty());
    EXPECT_TRUE(kx::Windows().empty());
    kx::Reset();
}

}  // namespace
