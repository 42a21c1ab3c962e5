// The names derived from a mesh or solution name: the parameter file, the
// view-state file and a batch frame's image. Only the file's own name is cut,
// never a folder whose name holds ".mesh" or ".sol".
#include <gtest/gtest.h>

#include "app/framelist.h"
#include "app/paramfile.h"
#include "app/program.h"

namespace {

TEST(DerivedFileNames, OnlyTheFileOwnNameIsCut)
{
    struct Case {
        const char* name;
        const char* parameters;
        const char* viewState;
        const char* image;
    } cases[] = {
        {"wing.mesh", "wing.orvex", "wing.data", "wing.png"},
        {"wing", "wing.orvex", "wing.data", "wing.png"},
        {"run.mesh.d/wing.meshb", "run.mesh.d/wing.orvex", "run.mesh.d/wing.data",
         "run.mesh.d/wing.png"},
        {"run.mesh.d/wing", "run.mesh.d/wing.orvex", "run.mesh.d/wing.data", "run.mesh.d/wing.png"},
        {"a.sol.d/b.mesh.sol", "a.sol.d/b.orvex", "a.sol.d/b.data", "a.sol.d/b.png"},
        {"../r.mesh/x.solb", "../r.mesh/x.solb.orvex", "../r.mesh/x.solb.data", "../r.mesh/x.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parameterFileName(c.name), c.parameters);
        EXPECT_EQ(viewStateFileName(c.name), c.viewState);
        EXPECT_EQ(frameImageName(c.name), c.image);
    }
}

} // namespace
