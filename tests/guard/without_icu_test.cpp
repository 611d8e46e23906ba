#include "guard/guard.h"

#include <gtest/gtest.h>
#include <string>

using namespace tokiro;

// This suite's guard names a case-mapping library that cannot be loaded. A name it cannot lower
// it cannot tell from a protected one, so it refuses the move rather than guess.
TEST(GuardWithoutIcu, RefusesWhatItCannotLower) {
    const struct {
        std::string path;
        bool expected;
    } cases[] = {
        {"/Applications/A.app", true}, // judged without lowering a name
        {"/Users/x/.ssh/id", false},
        {"/Users/x/Downloads/\u00C9T\u00C9.zip", false},
        {"/Users/x/Drivers/Foo.\u212AEXT", false},
#ifdef __linux__
        // The records' folder is a named place whose name is not ASCII: any path in the home
        // could be it.
        {"/Users/x/Downloads/a.zip", false},
#else
        {"/Users/x/Downloads/a.zip", true},
#endif
    };
    for (const auto& c : cases)
        EXPECT_EQ(Guard::canTrash(c.path, "/Users/x"), c.expected) << c.path;
}
