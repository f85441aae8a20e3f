// A TCP proxy that delays each direction by the same time: what a network between workstation and
// server adds to every round trip, for the benchmarks (bench_books --pg 127.0.0.1:PORT:postgres).
//
//   delay_proxy LISTEN_PORT SERVER_PORT [MICROSECONDS_EACH_WAY]   (default 250: 0.5 ms a trip)
//
// Only the connections made through it are delayed; loopback stays as it is for everything else.
// Each direction has a reader, which stamps what it reads with the moment it is due, and a
// writer, which sends each piece at that moment, in order.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Direction {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::pair<Clock::time_point, std::string>> pieces;
    bool closed = false;
};

void carry(int from, int to, std::chrono::microseconds delay)
{
    auto d = std::make_shared<Direction>();
    std::thread writer([d, to] {
        for (;;) {
            std::pair<Clock::time_point, std::string> p;
            {
                std::unique_lock lock(d->m);
                d->cv.wait(lock, [&] { return d->closed || !d->pieces.empty(); });
                if (d->pieces.empty())
                    break;
                p = std::move(d->pieces.front());
                d->pieces.pop_front();
            }
            std::this_thread::sleep_until(p.first);
            for (size_t sent = 0; sent < p.second.size();) {
                const ssize_t n = ::send(to, p.second.data() + sent, p.second.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    return;
                sent += size_t(n);
            }
        }
        ::shutdown(to, SHUT_WR);
    });
    char buf[65536];
    for (;;) {
        const ssize_t n = ::recv(from, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        std::lock_guard lock(d->m);
        d->pieces.emplace_back(Clock::now() + delay, std::string(buf, size_t(n)));
        d->cv.notify_one();
    }
    {
        std::lock_guard lock(d->m);
        d->closed = true;
        d->cv.notify_one();
    }
    writer.join();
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
