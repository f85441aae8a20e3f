// A TCP proxy that delays each direction by the same time: what a network between workstation and
// server adds to every round trip, for the benchmarks (bench_books --pg 127.0.0.1:PORT:postgres).
//
//   delay_proxy LISTEN_PORT SERVER_PORT [MICROSECONDS_EACH_WAY]   (default 250: 0.5 ms a trip)
//
// Only the connections made through it are delayed; loopback stays as it is for everything else.
// Each direction is one thread: it stamps what it reads with the moment it is due and sends each
// piece at that moment, in order. It waits in ppoll with the timer slack at its least and spins
// through the last stretch, so that a trip costs the delay asked and little more: handing pieces
// to a second thread and sleeping until the moment added about 0.2 ms each way on a virtual
// machine, nearly doubling a 0.5 ms trip.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Woken this long before a piece is due, the thread spins the rest of the way.
constexpr std::chrono::microseconds kSpin(100);

bool sendAll(int to, const std::string &piece)
{
    for (size_t sent = 0; sent < piece.size();) {
        const ssize_t n = ::send(to, piece.data() + sent, piece.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

void carry(int from, int to, std::chrono::microseconds delay)
{
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    std::deque<std::pair<Clock::time_point, std::string>> pieces;
    bool open = true;
    char buf[65536];
    while (open || !pieces.empty()) {
        const Clock::time_point now = Clock::now();
        // What is due goes now, in order.
        while (!pieces.empty() && pieces.front().first <= now) {
            if (!sendAll(to, pieces.front().second))
                return;
            pieces.pop_front();
        }
        if (!open) {
            if (!pieces.empty())
                std::this_thread::sleep_until(pieces.front().first);
            continue;
        }
        // Wait for more to read, or until the next piece is nearly due; then spin.
        timespec wait{};
        timespec *timeout = nullptr;
        if (!pieces.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(pieces.front().first - now - kSpin);
            const long long ns = std::max<long long>(0, left.count());
            wait.tv_sec = time_t(ns / 1000000000);
            wait.tv_nsec = long(ns % 1000000000);
            timeout = &wait;
        }
        pollfd p{from, POLLIN, 0};
        const int ready = ::ppoll(&p, 1, timeout, nullptr);
        if (ready > 0) {
            const ssize_t n = ::recv(from, buf, sizeof buf, 0);
            if (n <= 0) {
                open = false;
                continue;
            }
            pieces.emplace_back(Clock::now() + delay, std::string(buf, size_t(n)));
        }
    }
    ::shutdown(to, SHUT_WR);
}

int connectTo(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "delay_proxy LISTEN_PORT SERVER_PORT [MICROSECONDS_EACH_WAY]\n");
        return 2;
    }
    const int listenPort = std::atoi(argv[1]), serverPort = std::atoi(argv[2]);
    const std::chrono::microseconds delay(argc > 3 ? std::atoi(argv[3]) : 250);
    const int l = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(l, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(listenPort));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(l, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(l, 64) != 0) {
        std::perror("listen");
        return 1;
    }
    for (;;) {
        const int c = ::accept(l, nullptr, nullptr);
        if (c < 0)
            continue;
        const int s = connectTo(serverPort);
        if (s < 0) {
            ::close(c);
            continue;
        }
        for (const int fd : {c, s})
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        std::thread([c, s, delay] {
            std::thread back([c, s, delay] { carry(s, c, delay); });
            carry(c, s, delay);
            back.join();
            ::close(c);
            ::close(s);
        }).detach();
    }
}
