#include "LinkTestUtil.h"

#include "foundation/DLog.h"
#include "foundation/Exception.h"
#include "link/LanBroadcast.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

namespace {

using Datagram = SearchResponder::Datagram;

// Collects the log's "Broadcast:" lines while it lives.
class BroadcastLog {
public:
    BroadcastLog()
    {
        // The listener can be called from the search's threads, hence the mutex; only the text
        // from "Broadcast: " onward is kept, so anything before it on the line is ignored.
        DLog::Instance().SetListener([this](const std::string& line) {
            const auto at = line.find("Broadcast: ");
            if (at == std::string::npos)
                return;
            std::lock_guard lock(mutex_);
            lines_.push_back(line.substr(at));
        });
    }
    // Clears the listener so the lambda, which captures this, never runs after the object is gone.
    ~BroadcastLog() { DLog::Instance().SetListener(nullptr); }
    std::vector<std::string> Lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Searches from `locals` towards the responder on 127.0.0.1, counting the name queries.
std::vector<FoundDevice> Search(const SearchResponder& responder, const std::vector<std::string>& locals,
                                int* nameQueries = nullptr)
{
    // Left empty when no counter is given, so the search runs without a namer and the found names
    // stay empty.
    DeviceNamer namer;
    if (nameQueries != nullptr) {
        namer = [nameQueries](const std::string& ip, int32_t value) {
            ++*nameQueries;
            // The name combines the ip and the value, so a test can see which reply was named.
            return "T" + ip + "/" + std::to_string(value);
        };
    }
    return SearchTrackers(responder.Port(), SearchNetwork{locals, "127.0.0.1"}, namer);
}

TEST(LanBroadcastThreadTest, TrackerAnsweringEveryRoundIsListedOnce)
{
    BroadcastLog log;
    SearchResponder responder({"127.0.0.1"}, [](const std::string&, int) {
        return std::vector<Datagram>{{"127.0.0.1", "=00ab12\r"}};
    });
    int names = 0;
    const auto found = Search(responder, {"127.0.0.5"}, &names);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].ip, "127.0.0.1");
    EXPECT_EQ(found[0].value, 43794);
    EXPECT_EQ(found[0].localAddress, "127.0.0.5");
    EXPECT_EQ(found[0].name, "T127.0.0.1/43794");
    EXPECT_EQ(names, 1);
    EXPECT_EQ(responder.Requests(), std::vector<std::string>(3, "127.0.0.5::e1\r"));
    EXPECT_TRUE(log.Lines().empty());
}

TEST(LanBroadcastThreadTest, TrackersKeepTheOrderOfTheirFirstValidReply)
{
    BroadcastLog log;
    // In round 0, .3 sends a malformed reply before .2 sends a valid one, so .2 is listed first.
    // Later rounds add .3 and also send a seven-byte reply from .2, which is logged even though .2
    // is already listed.
    SearchResponder responder({"127.0.0.1", "127.0.0.2", "127.0.0.3"}, [](const std::string&, int n) {
        if (n == 0)
            return std::vector<Datagram>{{"127.0.0.3", "=bad\r"}, {"127.0.0.2", "=000002\r"}};
        return std::vector<Datagram>{{"127.0.0.3", "=000003\r"}, {"127.0.0.2", "=000002\r"},
                                     {"127.0.0.2", "=00002\r"}};
    });
    const auto found = Search(responder, {"127.0.0.5"});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].ip, "127.0.0.2");
    EXPECT_EQ(found[1].ip, "127.0.0.3");
    EXPECT_EQ(found[1].value, 3);
    EXPECT_EQ(found[0].name, "");  // no namer
    // Every malformed reply is logged, also one from an address already listed.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "Broadcast: unexpected response from 127.0.0.3",
                               "Broadcast: unexpected response from 127.0.0.2",
                               "Broadcast: unexpected response from 127.0.0.2",
                           }));
}

TEST(LanBroadcastThreadTest, TrackerSeenThroughTwoAddressesIsListedUnderTheFirst)
{
    // The first request from .6 goes unanswered, so the earliest reply comes through .7.
    SearchResponder responder({"127.0.0.1"}, [](const std::string& from, int n) {
        if (from == "127.0.0.6" && n == 0)
            return std::vector<Datagram>{};
        return std::vector<Datagram>{{"127.0.0.1", "=000001\r"}};
    });
    int names = 0;
    const auto found = Search(responder, {"127.0.0.6", "127.0.0.7"}, &names);
    ASSERT_EQ(found.size(), 1u);
    // The entry carries .6, the first address in the list, even though round 0's earliest reply
    // came through .7.
    EXPECT_EQ(found[0].localAddress, "127.0.0.6");
    EXPECT_EQ(names, 1);
    // Three rounds, each address in turn.
    const std::vector<std::string> expected = {"127.0.0.6::e1\r", "127.0.0.7::e1\r", "127.0.0.6::e1\r",
                                               "127.0.0.7::e1\r", "127.0.0.6::e1\r", "127.0.0.7::e1\r"};
    EXPECT_EQ(responder.Requests(), expected);
}

TEST(LanBroadcastThreadTest, MalformedRepliesAreLoggedOnceEachAndIgnored)
{
    BroadcastLog log;
    SearchResponder responder({"127.0.0.1"}, [](const std::string&, int n) {
        if (n > 0)
            return std::vector<Datagram>{};
        // Five malformed replies, all in round 0: too short, too long, with a space, with a sign,
        // and empty; each produces exactly one log line and no entry.
        return std::vector<Datagram>{{"127.0.0.1", "=12345\r"}, {"127.0.0.1", "=1234567\r"},
                                     {"127.0.0.1", "=12 345\r"}, {"127.0.0.1", "=-12345\r"},
                                     {"127.0.0.1", ""}};
    });
    EXPECT_TRUE(Search(responder, {"127.0.0.5"}).empty());
    EXPECT_EQ(log.Lines(), std::vector<std::string>(5, "Broadcast: unexpected response from 127.0.0.1"));
}

TEST(LanBroadcastThreadTest, AnyValidDatagramIsListedLikeAReply)
{
    // A datagram nobody asked for, from another address and port, still counts.
    SearchResponder responder({"127.0.0.1", "127.0.0.9"}, [](const std::string&, int n) {
        if (n == 0)
            return std::vector<Datagram>{{"127.0.0.9", "=0A1B2C\r"}};
        return std::vector<Datagram>{};
    });
    const auto found = Search(responder, {"127.0.0.5"});
    ASSERT_EQ(found.size(), 1u);
    // The reply is sent from .9's socket, not from the address that was asked, yet it is listed
    // under .9 with 0x0A1B2C = 662316.
    EXPECT_EQ(found[0].ip, "127.0.0.9");
    EXPECT_EQ(found[0].value, 662316);
}

TEST(LanBroadcastThreadTest, AnAddressThatCannotBeBoundEndsTheSearchWithAnError)
{
    SearchResponder responder({"127.0.0.1"}, [](const std::string&, int) { return std::vector<Datagram>{}; });
    EXPECT_THROW(Search(responder, {"127.0.0.5", "192.0.2.1"}), Exception);
    EXPECT_TRUE(responder.Requests().empty());
}

} // namespace
