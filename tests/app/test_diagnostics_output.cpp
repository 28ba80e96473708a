// Tests of ShownDiagnostics: the library's messages shown once each, on the stream of their topic.
#include <gtest/gtest.h>

#include <sstream>

#include "diagnostics_output.h"

namespace ostrel {
namespace {

TEST(ShownDiagnostics, ShowsEachMessageOnceOnTheStreamOfItsTopic) {
    CDiagnostics notes;
    notes.add(EDiagnosticTopic::DATA, "data/NI60.GAM: the decay data of Ni-60 cannot be read");
    notes.add(EDiagnosticTopic::AGING, "Error, halflives equal", 504);
    ShownDiagnostics shown;
    std::ostringstream out;
    std::ostringstream err;
    shown.show(notes, out, err);
    // Handed back again with the next result, and one more: only the new one is shown.
    notes.add(EDiagnosticTopic::DATA, "data/X.BRM: another");
    shown.show(notes, out, err);
    EXPECT_EQ(out.str(), "Error, halflives equal\n");
    EXPECT_EQ(err.str(),
              "data/NI60.GAM: the decay data of Ni-60 cannot be read\ndata/X.BRM: another\n");
}

}  // namespace
}  // namespace ostrel
