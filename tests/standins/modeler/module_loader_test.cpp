/*
 * Loads module files through Module and checks both outcomes. A good module is activated against
 * an empty mesh, and the host's edit counts and the kx driver's leftovers are read once it is
 * destroyed. Each path in the table of bad ones must make the constructor throw a ProblemError.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "base/problems/located_problem.h"
#include "standins/kxtools3/driver.h"
#include "standins/modeler/host.h"
#include "standins/modeler/module_loader.h"

namespace modeler {
namespace {

TEST(ModuleLoader, RunsTheCommandOfAGoodModule) {
    kx::Reset();
    Host host(Mesh{});
    // Starts at -1 so that the 0 expected below can only come from Activate.
    std::int32_t result = -1;
    {
        // Declared before the scope, so it outlives it; both are gone before the leftovers are
        // checked.
        const Module module(TEST_MODULE_GOOD);
        EXPECT_NE(module.StartupToken(), 0);
        const Host::Scope current(host);
        result = module.Activate(host.Context());  // no input: the window closes at its first pump
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(host.Count(HostOp::BeginEdit), 1);
    EXPECT_EQ(host.Count(HostOp::EndEdit), 1);
    EXPECT_EQ(host.OpenEdit(), 0);
    EXPECT_TRUE(kx::LiveBlocks().empty());
    EXPECT_TRUE(kx::Windows().empty());
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct Broken {
    const char* name;
    const char* path;
    const char* message;
};

// NotARegularFile spells out its reason, as "cannot load the module" alone would also match the
// two rows above it.
const Broken kBroken[] = {
    {"WrongSyncNumber", TEST_MODULE_BAD_SYNC, "sync number 0x04121995, expected 0x04121994"},
    {"WrongVersion", TEST_MODULE_BAD_VERSION, "module version 2, expected 3"},
    {"NoServer", TEST_MODULE_NO_SERVER, "no server of class \"CommandSequence\" named \"OstrodTree\""},
    {"NoRecord", TEST_MODULE_NO_RECORD, "no _mod_descrip record"},
    {"NotAModule", TEST_NOT_A_MODULE, "cannot load the module"},
    {"NotThere", "/nonexistent/module.p", "cannot load the module"},
    {"NotARegularFile", "/dev/null", "cannot load the module: not a regular file"},
};

std::ostream& operator<<(std::ostream& out, const Broken& c) { return out << c.name; }

class ModuleLoaderRefuses : public testing::TestWithParam<Broken> {};

TEST_P(ModuleLoaderRefuses, WithAMessageNamingTheFile) {
    try {
        const Module module(GetParam().path);
        FAIL() << "loaded";
    } catch (const problems::ProblemError& error) {
        const std::string message = error.what();
        // Searching back from position 0 can match only at the start, so 0 means the message
        // begins with the path.
        EXPECT_EQ(message.rfind(GetParam().path, 0), 0u) << message;
        EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ModuleLoaderRefuses, testing::ValuesIn(kBroken),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace modeler
