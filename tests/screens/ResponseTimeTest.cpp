#include "screens/Tf_ResponseTime.h"

#include "DevicePageFixture.h"

#include "ui/Timer.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <numeric>

namespace {

class ResponseTimeTest : public DevicePageTest {
protected:
    void OpenPage()
    {
        page_->Connection = GetAppCore().Connection();
        Open(page_);
    }

    int Figure(QFrame* row) const { return row->findChild<QLabel*>("detail")->text().toInt(); }

    int HistogramTotal() const
    {
        int total = 0;
        for (QLabel* bin : page_->LbH)
            total += bin->text().toInt();
        return total;
    }

    // Requests of the test the fake received: position and status reads of axis 1.
    size_t TestRequests() const
    {
        size_t count = 0;
        for (const std::string& r : link_.Requests())
            if (r.rfind(":j1", 0) == 0 || r.rfind(":f1", 0) == 0)
                ++count;
        return count;
    }

    Tf_ResponseTime* page_ = GetResponseTimeForm();
};

TEST_F(ResponseTimeTest, WithoutAConnectionOnlyTheUnavailablePanelShows)
{
    OpenPage();
    EXPECT_TRUE(page_->PanelUnavailable->isVisible());
    EXPECT_FALSE(page_->BtnClear->isVisible());
    EXPECT_EQ(page_->PanelUnavailable->findChild<QLabel*>("Label1")->text(), "Statistics Unavailable");
}

TEST_F(ResponseTimeTest, TheTestCountsLostRepliesAndResendsAsTheTrackerSawThem)
{
    Connect();
    GetAppCore().Connection()->resends = 2;
    GetAppCore().Connection()->ResetStatistics();
    // The first request loses all three attempts, the second only its first one.
    link_.Tracker().AddFault(fake::Fault::Drop("", 4));
    OpenPage();
    ASSERT_FALSE(page_->PanelUnavailable->isVisible());

    page_->BtnStartStop->click();
    EXPECT_EQ(page_->BtnStartStop->text(), "Stop");
    EXPECT_TRUE(page_->Spinner->isVisible());
    ASSERT_TRUE(pages::WaitUntil([&] { return Figure(page_->LsiCmdCount) >= 8; }));
    page_->BtnStartStop->click();
    EXPECT_EQ(page_->BtnStartStop->text(), "Start");
    EXPECT_FALSE(page_->Spinner->isVisible());
    EXPECT_FALSE(page_->Timer->Enabled());

    const int all = Figure(page_->LsiCmdCount);
    EXPECT_EQ(Figure(page_->LsiCmdFailed), 1);
    EXPECT_EQ(Figure(page_->LsiCmdResent), 2);
    EXPECT_EQ(Figure(page_->LsiCmdResentSucceed), 1);
    // Every attempt reached the tracker: one request per figure plus the three resends.
    EXPECT_EQ(TestRequests(), static_cast<size_t>(all + 3));
    EXPECT_EQ(HistogramTotal(), all);
    // The failed request waited out three reply time-outs.
    EXPECT_GE(page_->LbH[5]->text().toInt(), 1);
    EXPECT_GE(Figure(page_->LsiMaxResp), 3 * FakeLink::kTimeoutMs);
    EXPECT_LT(Figure(page_->LsiMaxSuccessfulResp), Figure(page_->LsiMaxResp));

    page_->BtnClear->click();
    for (QFrame* row : {page_->LsiCmdCount, page_->LsiCmdFailed, page_->LsiCmdResent, page_->LsiCmdResentSucceed,
                        page_->LsiLastResp, page_->LsiAvgResp, page_->LsiMaxResp, page_->LsiMaxSuccessfulResp})
        EXPECT_EQ(row->findChild<QLabel*>("detail")->text(), "0") << row->objectName().toStdString();
    EXPECT_EQ(HistogramTotal(), 0);
}

TEST_F(ResponseTimeTest, LeavingThePageStopsTheTest)
{
    Connect();
    OpenPage();
    page_->BtnStartStop->click();
    page_->BtnBack->click();
    EXPECT_FALSE(page_->Timer->Enabled());
    link_.Tracker().ClearRequests();
    pages::ProcessEventsFor(300);
    EXPECT_EQ(TestRequests(), 0u);

    OpenPage();
    EXPECT_EQ(page_->BtnStartStop->text(), "Start");
    EXPECT_FALSE(page_->Spinner->isVisible());
}

TEST_F(ResponseTimeTest, ADisconnectDuringTheTestStopsItAndLetsGoOfTheConnection)
{
    Connect();
    OpenPage();
    page_->BtnStartStop->click();
    ASSERT_TRUE(pages::WaitUntil([&] { return Figure(page_->LsiCmdCount) >= 3; }));

    GetAppCore().Disconnect(true, false); // the connection is destroyed here
    EXPECT_EQ(page_->Connection, nullptr);
    EXPECT_FALSE(page_->Timer->Enabled());
    EXPECT_EQ(page_->BtnStartStop->text(), "Start");
    EXPECT_TRUE(page_->PanelUnavailable->isVisible());
    EXPECT_FALSE(page_->BtnClear->isVisible());

    // Nothing more reaches the tracker, and the page's buttons touch nothing.
    link_.Tracker().ClearRequests();
    pages::ProcessEventsFor(300);
    page_->BtnStartStop->click();
    page_->BtnClear->click();
    page_->BtnStartStop->click();
    EXPECT_EQ(TestRequests(), 0u);
}

} // namespace
