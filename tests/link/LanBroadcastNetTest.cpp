// End to end over a real broadcast: this test's private network namespace and a second
// one, joined by a veth pair. The tracker lives in the second namespace, the search in
// this one; nothing touches the machine's own interfaces.

#include "support/FakeTracker.h"

#include "link/CStreamComm_QevCompoundUDP.h"
#include "link/LanBroadcast.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr const char* kSearchAddress = "10.77.0.1";
constexpr const char* kTrackerAddress = "10.77.0.2";

bool Run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

// A second network namespace with one end of a veth pair; the other end is in this
// process's namespace. The namespace lives while `peerNs_` is open or a socket made in it.
class VethLink {
public:
    VethLink()
    {
        bool ok = false;
        const std::string self = std::to_string(::getpid());
        std::thread([&] {
            if (::unshare(CLONE_NEWNET) != 0)
                return;
            peerNs_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
            ok = peerNs_ >= 0 && Run("ip link set lo up") && Run("ip link add vsearch type veth peer name vtracker") &&
                 Run("ip link set vsearch netns " + self) &&
                 Run(std::string("ip addr add ") + kTrackerAddress + "/24 dev vtracker") &&
                 Run("ip link set vtracker up");
        }).join();
        // The default route makes this side look like an ordinary LAN host, whose
        // unbound broadcasts leave through it.
        ready_ = ok && Run(std::string("ip addr add ") + kSearchAddress + "/24 dev vsearch") &&
                 Run("ip link set vsearch up") && Run("ip route add default dev vsearch");
    }
    ~VethLink()
    {
        Run("ip link del vsearch 2>/dev/null");
        if (peerNs_ >= 0)
            ::close(peerNs_);
    }
    bool Ready() const { return ready_; }

    // Runs f on a thread inside the second namespace: sockets it makes stay there.
    void InPeer(const std::function<void()>& f) const
    {
        std::thread([&] {
            if (::setns(peerNs_, CLONE_NEWNET) == 0)
                f();
        }).join();
    }

private:
    int peerNs_ = -1;
    bool ready_ = false;
};

class LanBroadcastNetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(link.Ready()) << "could not build the veth pair (needs CAP_NET_ADMIN)";
        fake::FakeTrackerOptions options;
        options.bindAddress = "0.0.0.0";
        options.udpPort = 11880;
        link.InPeer([&] { tracker = std::make_unique<fake::FakeTracker>(options); });
        ASSERT_NE(tracker, nullptr);
    }

    VethLink link;
    std::unique_ptr<fake::FakeTracker> tracker;
};

// What the name callback saw, through its context.
struct NameQueries {
    int calls = 0;
    ConnectionInfo last;
};

std::string NameOf(void* context, ConnectionInfo request, int32_t)
{
    auto* queries = static_cast<NameQueries*>(context);
    ++queries->calls;
    queries->last = request;
    return "tracker";
}

TEST_F(LanBroadcastNetTest, SearchFindsTheTrackerOnceThroughItsInterface)
{
    EXPECT_EQ(LocalAddressList(), std::vector<std::string>{kSearchAddress});
    ConnectionInfo request;
    request.commType = kCommNetwork;
    request.resends = 2;
    request.timeoutMs = 200;
    NameQueries queries;
    const auto found = BroadcastSearch(request, &NameOf, &queries);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].ip, kTrackerAddress);
    EXPECT_EQ(found[0].localAddress, kSearchAddress);
    EXPECT_EQ(found[0].name, "tracker");
    EXPECT_NE(found[0].value, 0);
    // Named once, with the search's request aimed at the device.
    EXPECT_EQ(queries.calls, 1);
    EXPECT_EQ(queries.last.ip, kTrackerAddress);
    EXPECT_EQ(queries.last.timeoutMs, 200);
    EXPECT_EQ(queries.last.resends, 2);
    // All three rounds reached the tracker and each was answered.
    EXPECT_EQ(tracker->RequestTexts(), std::vector<std::string>(3, ":e1\r"));
}

TEST_F(LanBroadcastNetTest, WithoutACallbackNamesStayEmpty)
{
    ConnectionInfo request;
    const auto found = BroadcastSearch(request, nullptr, nullptr);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "");
}

TEST_F(LanBroadcastNetTest, NetworkStreamTalksToTheFoundTracker)
{
    StreamSettings s;
    s.ip = kTrackerAddress;
    s.port = 11880;
    s.timeoutMs = 500;
    CStreamComm_QevCompoundUDP stream(s);
    ASSERT_TRUE(stream.Connect());
    for (int transaction = 0; transaction < 2; ++transaction) {
        stream.ResetForTransaction();
        stream.PurgeRx();
        // The first asks by broadcast, the second directly; both answers come from the tracker.
        if (transaction == 0) {
            ASSERT_TRUE(stream.Broadcast(":e1\r"));
        } else {
            uint32_t done = 0;
            ASSERT_TRUE(stream.Write(reinterpret_cast<const uint8_t*>(":e1\r"), 4, &done));
        }
        uint8_t reply[16];
        uint32_t done = 0;
        ASSERT_TRUE(stream.Read(reply, sizeof reply, &done));
        ASSERT_EQ(done, 8u);
        int32_t value = 0;
        EXPECT_TRUE(ParseSearchReply(std::vector<uint8_t>(reply, reply + done), value));
    }
}

} // namespace
