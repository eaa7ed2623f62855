#include "engine/QuorManager.h"

#include <gtest/gtest.h>

namespace {

TEST(CycleTimeTest, AddsItsTermsOneAfterAnother)
{
    const double delays[] = {0.47577077995433387, 0.7371969116479914, 1.2637661342536994, 1.5165193611044392};
    // Without a rate: the exposure and the four delays, added in order (not their sum at once).
    double expected = 30.0;
    for (const double d : delays)
        expected += d;
    EXPECT_EQ(CycleTime(30.0, 0.0), expected);
    EXPECT_NE(CycleTime(30.0, 0.0), 30.0 + (0.47577077995433387 + 0.7371969116479914 + 1.2637661342536994 +
                                            1.5165193611044392));

    // At the sidereal rate an exposure covers its angle in a 51st of its time.
    const double sidereal = 7.292115845221407e-05;
    EXPECT_EQ(CycleTime(51.0, sidereal), 51.0 + 51.0 * sidereal / 0.0037189790810629175 + 0.47577077995433387 +
                                              0.7371969116479914 + 1.2637661342536994 + 1.5165193611044392);
    EXPECT_NEAR(CycleTime(51.0, sidereal), 55.99325, 1e-5);
}

} // namespace
