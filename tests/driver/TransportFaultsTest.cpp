/*
 * Exercises the controller's transport against a fake tracker that drops, delays, garbles,
 * duplicates, refuses or withholds replies. The fixture connects a controller, sets axis 0 of the
 * fake device to a known position and then clears the statistics, so each test's counts start from
 * zero. ExpectPositionRead demands both success and that exact position, so a stale or foreign
 * reply taken for the current one fails the check.
 */
#include "driver/CMC_Quor.h"

#include "DriverFixture.h"

#include "foundation/TimeUtil.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kPosition = 0x800000 + 1000;

class TransportFaults : public ::testing::Test {
protected:
    TransportFaults()
    {
        quor_ = link_.Connect<CMC_Quor>(2);
        link_.Tracker().WithDevice([](fake::FakeDevice& d) {
            return d.Axis(0).SetPosition(kPosition);
        });
        // The statistics reset is skipped when the connect failed; each test then stops at its
        // ASSERT_TRUE.
        if (quor_)
            quor_->ResetStatistics();
    }

    // A position read that must see the tracker's position.
    void ExpectPositionRead()
    {
        int64_t value = 0;
        EXPECT_EQ(quor_->InquireValue(MotorCommand(0, 'j'), value), kMrOk);
        EXPECT_EQ(value, kPosition);
    }

    // Replies are lost here on purpose, and each loss waits out the time-out.
    FakeLink link_{{}, FakeLink::Extra::None, test_times::kLostReplyTimeoutMs};
    std::unique_ptr<CMC_Quor> quor_;
};

TEST_F(TransportFaults, DroppedRepliesAreResent)
{
    ASSERT_TRUE(quor_);
    link_.Tracker().AddFault(fake::Fault::Drop("j1", 2));
    ExpectPositionRead();
    // Two lost replies put the request on the link three times, yet the statistics record one
    // request resent twice, and each loss waits out a full time-out.
    EXPECT_EQ(link_.Requests().size(), 3u);
    const CUART::Statistics s = quor_->GetStatistics();
    EXPECT_EQ(s.requests, 1);
    EXPECT_EQ(s.resentSucceeded, 1);
    EXPECT_EQ(s.lastResends, 2);
    EXPECT_GE(s.lastMs, 2 * test_times::kLostReplyTimeoutMs);
}

TEST_F(TransportFaults, LateReplyServesTheResendAndIsNotReadTwice)
{
    ASSERT_TRUE(quor_);
    // Both attempts' replies come late: the first one's arrives during the second attempt.
    link_.Tracker().AddFault(fake::Fault::Delay(test_times::kLostReplyTimeoutMs * 3 / 2, "j1", 2));
    ExpectPositionRead();
    CUART::Statistics s = quor_->GetStatistics();
    // Only one resend was needed, because the first attempt's late reply answered it.
    EXPECT_EQ(s.lastResends, 1);
    EXPECT_EQ(s.resentSucceeded, 1);

    // The second late reply must not pass for the reply of the next request.
    SleepMs(2 * test_times::kLostReplyTimeoutMs);
    EXPECT_EQ(quor_->ReadStatus(0), kMrOk);
    ExpectPositionRead();
    s = quor_->GetStatistics();
    // Three requests and three successes show that the leftover late reply was discarded rather
    // than taken for the status read or the next position read.
    EXPECT_EQ(s.requests, 3);
    EXPECT_EQ(s.succeeded, 3);
}

TEST_F(TransportFaults, GarbageAndDuplicates)
{
    ASSERT_TRUE(quor_);
    link_.Tracker().AddFault(fake::Fault::Garbage("j1"));
    ExpectPositionRead();
    link_.Tracker().AddFault(fake::Fault::Duplicate("j1"));
    ExpectPositionRead();
    EXPECT_EQ(quor_->ReadStatus(0), kMrOk);
    ExpectPositionRead();
    // Neither the garbled nor the duplicated reply forced a resend.
    EXPECT_EQ(quor_->GetStatistics().resent, 0);
}

TEST_F(TransportFaults, RefusalIsAnAnswerAndSilenceIsALinkFailure)
{
    ASSERT_TRUE(quor_);
    link_.Tracker().AddFault(fake::Fault::Refuse("K1", 1));
    EXPECT_EQ(quor_->McStopAxis(0), kMrFailed);
    CUART::Statistics s = quor_->GetStatistics();
    EXPECT_EQ(s.succeeded, 1);  // the transaction itself succeeded
    EXPECT_EQ(s.resent, 0);

    link_.Tracker().AddFault(fake::Fault::Silent());
    EXPECT_EQ(quor_->McStopAxis(0), kMrLinkAxis0);
    EXPECT_EQ(quor_->McStopAxis(1), kMrLinkAxis1);
    s = quor_->GetStatistics();
    EXPECT_EQ(s.requests, 3);
    EXPECT_EQ(s.succeeded, 1);
    EXPECT_EQ(s.resent, 2);
    EXPECT_EQ(s.resentSucceeded, 0);
    EXPECT_EQ(s.lastResends, 3);
    // The link saw one request for the refused stop plus three sends for each silent stop.
    EXPECT_EQ(link_.Requests().size(), 1u + 3u + 3u);
}

}  // namespace
