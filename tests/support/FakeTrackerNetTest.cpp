#include "support/FakeTracker.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace fake {
namespace {

// Runs inside a private network namespace with only loopback up (scripts/in-netns), so
// the fixed port and the broadcast reach nothing but this process.
TEST(FakeTrackerNetTest, AnswersTheSearchBroadcastOnTheDefaultPort)
{
    FakeTrackerOptions options;
    options.bindAddress = "0.0.0.0"; // broadcasts reach only a wildcard-bound socket
    FakeTracker tracker(options);
    ASSERT_EQ(tracker.UdpPort(), 11880);

    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ASSERT_EQ(setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(11880);
    inet_pton(AF_INET, "127.255.255.255", &to.sin_addr); // loopback's broadcast address
    ASSERT_EQ(sendto(fd, ":e1\r", 4, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 4);

    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    char reply[64];
    ssize_t n = recv(fd, reply, sizeof reply, 0);
    close(fd);
    EXPECT_EQ(std::string(reply, static_cast<size_t>(std::max<ssize_t>(n, 0))), "=030A21\r"); // 8 bytes
    EXPECT_EQ(tracker.RequestTexts(), std::vector<std::string>{":e1\r"});
}

} // namespace
} // namespace fake
