#include "mount/TrackingDiag.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Runs inside a private network namespace: the fixed diagnostics port is free there.
class Listener {
public:
    Listener()
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(kDiagStreamPort);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ok_ = bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(fd_, 4) == 0;
    }
    ~Listener() { close(fd_); }
    bool ok() const { return ok_; }

    // Accepts one connection (within 2 s) and reads exactly n bytes from it.
    std::string Receive(size_t n)
    {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 2000) != 1)
            return {};
        const int conn = accept(fd_, nullptr, nullptr);
        std::string data;
        char buf[256];
        while (data.size() < n) {
            pollfd q{conn, POLLIN, 0};
            if (poll(&q, 1, 2000) != 1)
                break;
            const ssize_t got = recv(conn, buf, sizeof buf, 0);
            if (got <= 0)
                break;
            data.append(buf, static_cast<size_t>(got));
        }
        close(conn);
        return data;
    }

private:
    int fd_ = -1;
    bool ok_ = false;
};

TEST(TrackingDiagStream, SendsToTheLocalListenerAndReconnects)
{
    diagToStream = true;
    // No listener yet: dropped without complaint.
    DiagTrackingStart(5.0, 0.03, 0, 0, 0.05);
    DiagTrackingStep(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

    Listener listener;
    ASSERT_TRUE(listener.ok());
    // The next record tries to connect again.
    DiagTrackingStep(2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const std::string step = listener.Receive(105);
    ASSERT_EQ(step.size(), 105u);
    EXPECT_EQ(step[0], 'A');

    // A start record always begins a fresh connection.
    DiagTrackingStart(5.0, 0.03, 0, 0, 0.05);
    DiagTrackingStep(3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const std::string fresh = listener.Receive(21 + 105);
    ASSERT_EQ(fresh.size(), 126u);
    EXPECT_EQ(fresh[0], 'S');
    EXPECT_EQ(fresh[21], 'A');
    diagToStream = false;
}

} // namespace
