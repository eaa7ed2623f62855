/*
 * Tests the response-time page against the fake tracker link of DevicePageTest. OpenPage hands the
 * page the core's current connection before each opening, and Start runs a timed test of repeated
 * requests that fills the ListBox1 figures and the LbH histogram. The helpers read those figures
 * back and count the test's requests at the fake, so the page's counts can be checked against what
 * the tracker actually received.
 */
#include "screens/Tf_ResponseTime.h"

#include "DevicePageFixture.h"

#include "ui/AniIndicator.h"
#include "ui/ListBox.h"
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
        ui.Open(*page_);
    }

    // std::stoi throws on a row whose detail text is not a number, which fails the test rather
    // than reading zero.
    int Figure(const char* row) const { return std::stoi(ui.Detail("ListBox1", row)); }

    int HistogramTotal() const
    {
        // Each finished request falls into one bin, so the sum matches LsiCmdCount.
        int total = 0;
        for (QLabel* bin : page_->LbH)
            total += bin->text().toInt();
        return total;
    }

    // Requests of the test the fake received: position and status reads of axis 1.
    size_t TestRequests() const
    {
        // rfind with position 0 is a prefix test, so only requests starting with ":j1" or ":f1"
        // are counted.
        size_t count = 0;
        for (const std::string& r : link_.Requests())
            if (r.rfind(":j1", 0) == 0 || r.rfind(":f1", 0) == 0)
                ++count;
        return count;
    }

    // The same page object serves every OpenPage in a test, so state left by one opening shows in
    // the next.
    Tf_ResponseTime* page_ = GetResponseTimeForm();
};

TEST_F(ResponseTimeTest, WithoutAConnectionOnlyTheUnavailablePanelShows)
{
    OpenPage();
    EXPECT_TRUE(ui.Visible("PanelUnavailable"));
    EXPECT_FALSE(ui.Visible("BtnClear"));
    EXPECT_EQ(ui.Text("Label1"), "Statistics Unavailable");
    ui.Click("BtnStartStop"); // lands on the panel that covers it
    EXPECT_FALSE(page_->Timer->Enabled());
}

TEST_F(ResponseTimeTest, TheTestCountsLostRepliesAndResendsAsTheTrackerSawThem)
{
    link_.SetTimeoutMs(test_times::kLostReplyTimeoutMs);
    Connect();
    // Two resends give each request three attempts; the reset makes every figure start at zero.
    GetAppCore().Connection()->resends = 2;
    GetAppCore().Connection()->ResetStatistics();
    // The first request loses all three attempts, the second only its first one.
    link_.Tracker().AddFault(fake::Fault::Drop("", 4));
    OpenPage();
    ASSERT_FALSE(page_->PanelUnavailable->isVisible());

    ui.Click("BtnStartStop");
    EXPECT_EQ(ui.Text("BtnStartStop"), "Stop");
    EXPECT_TRUE(page_->Spinner->Spinning());
    ASSERT_TRUE(pages::WaitUntil([&] { return Figure("LsiCmdCount") >= 8; }));
    ui.Click("BtnStartStop");
    EXPECT_EQ(ui.Text("BtnStartStop"), "Start");
    EXPECT_FALSE(ui.Visible("Spinner"));
    EXPECT_FALSE(page_->Timer->Enabled());

    // Resent counts requests, not attempts: the failed first request and the second were both
    // resent (2), and only the second then succeeded (1). Their extra attempts are 2 + 1 = 3.
    const int all = Figure("LsiCmdCount");
    EXPECT_EQ(Figure("LsiCmdFailed"), 1);
    EXPECT_EQ(Figure("LsiCmdResent"), 2);
    EXPECT_EQ(Figure("LsiCmdResentSucceed"), 1);
    // Every attempt reached the tracker: one request per figure plus the three resends.
    EXPECT_EQ(TestRequests(), static_cast<size_t>(all + 3));
    EXPECT_EQ(HistogramTotal(), all);
    // The failed request waited out three reply time-outs.
    EXPECT_GE(page_->LbH[5]->text().toInt(), 1);
    // Each of the failed request's three attempts waited one lost-reply time-out.
    EXPECT_GE(Figure("LsiMaxResp"), 3 * test_times::kLostReplyTimeoutMs);
    EXPECT_LT(Figure("LsiMaxSuccessfulResp"), Figure("LsiMaxResp"));

    ui.Click("BtnClear");
    for (const char* row : {"LsiCmdCount", "LsiCmdFailed", "LsiCmdResent", "LsiCmdResentSucceed", "LsiLastResp",
                            "LsiAvgResp", "LsiMaxResp", "LsiMaxSuccessfulResp"})
        EXPECT_EQ(ui.Detail("ListBox1", row), "0") << row;
    EXPECT_EQ(HistogramTotal(), 0);
}

TEST_F(ResponseTimeTest, LeavingThePageStopsTheTest)
{
    Connect();
    OpenPage();
    ui.Click("BtnStartStop");
    ui.Click("BtnBack");
    EXPECT_FALSE(page_->Timer->Enabled());
    // Cleared after Back, so only requests sent after leaving the page are counted.
    link_.Tracker().ClearRequests();
    pages::ProcessEventsFor(300);
    EXPECT_EQ(TestRequests(), 0u);

    OpenPage();
    EXPECT_EQ(ui.Text("BtnStartStop"), "Start");
    EXPECT_FALSE(ui.Visible("Spinner"));
}

TEST_F(ResponseTimeTest, ADisconnectDuringTheTestStopsItAndLetsGoOfTheConnection)
{
    Connect();
    OpenPage();
    ui.Click("BtnStartStop");
    ASSERT_TRUE(pages::WaitUntil([&] { return Figure("LsiCmdCount") >= 3; }));

    GetAppCore().Disconnect(true, false); // the connection is destroyed here
    // The page must drop its pointer here, because the connection it held no longer exists.
    EXPECT_EQ(page_->Connection, nullptr);
    EXPECT_FALSE(page_->Timer->Enabled());
    EXPECT_EQ(ui.Text("BtnStartStop"), "Start");
    EXPECT_TRUE(ui.Visible("PanelUnavailable"));
    EXPECT_FALSE(ui.Visible("BtnClear"));

    // Nothing more reaches the tracker; the handlers, called past the panel, touch nothing.
    link_.Tracker().ClearRequests();
    pages::ProcessEventsFor(300);
    page_->BtnStartStopClick();
    page_->BtnClearClick();
    page_->TimerTimer();
    EXPECT_EQ(TestRequests(), 0u);
    EXPECT_FALSE(page_->Timer->Enabled());
}

} // namespace
