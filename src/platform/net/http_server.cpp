#include "platform/net/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

namespace eng {

namespace {

using Clock = std::chrono::steady_clock;

// A request head larger than this is refused (431); GET requests carry no body.
constexpr size_t kMaxHeadBytes = 16 * 1024;

// Returns -1 for anything but a hex digit, which Decode takes as "not an escape".
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX decoded; in a query '+' is a space too.
std::string Decode(std::string_view text, bool query) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // An escape needs two hex digits after the '%': "%2F" gives 2 * 16 + 15 = 47, a '/'. A cut
        // or malformed one such as "%4" or "%zz" is copied as it stands.
        if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else if (query && c == '+') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        // A handler may use a status not listed: 204 reads "OK", 418 reads "Error".
        default: return status < 400 ? "OK" : "Error";
    }
}

// The length counts the body's bytes, and "Connection: close" tells the client that a socket
// carries one request only, as the worker closes it after the reply.
std::string ResponseText(const HttpServerReply& reply) {
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n";
    for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
    out += "\r\n";
    out += reply.body;
    return out;
}

HttpServerReply Plain(int status, std::string body) {
    HttpServerReply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// Writes what it can without waiting (a refusal to a client that may not read).
void WriteNow(int fd, const std::string& text) { (void)::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT); }

// Writes all of it, each wait for the socket bounded by `timeout`.
void WriteAll(int fd, const std::string& text, std::chrono::milliseconds timeout) {
    size_t done = 0;
    while (done < text.size()) {
        // MSG_NOSIGNAL turns a write to a client that has gone into an error return; the default
        // SIGPIPE would end the process.
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return;  // a client that does not read
            continue;
        }
        return;
    }
}

}  // namespace

struct HttpServer::Impl {
    // A connection whose head is still incomplete, touched by the loop thread alone. The
    // descriptor is a plain int that nothing closes by itself: whoever drops the entry must first
    // close it or hand it to a job.
    struct Connection {
        int fd = -1;
        std::string remote;
        std::string head;
        // Set once on accepting; bytes that arrive later do not extend it.
        Clock::time_point deadline;
    };
    // A parsed request on its way to a worker, which then owns the descriptor and closes it.
    struct Job {
        int fd = -1;
        HttpServerRequest request;
        Handler handler;  // empty: the path has no handler
        bool badMethod = false;
    };

    Limits limits;
    // Looked up by the loop thread without the lock, so it must not change while the server runs.
    std::map<std::string, Handler> routes;
    int listenFd = -1;
    // A pipe that interrupts the loop's poll: Stop writes to [1], the loop watches [0].
    int wake[2] = {-1, -1};
    std::thread loop;
    std::vector<std::thread> workers;

    // Guards jobs, stopping and stopped.
    std::mutex mutex;
    std::condition_variable jobReady, stoppedCv;
    std::deque<Job> jobs;
    // Neither flag goes back to false, so one object serves for one run.
    bool stopping = false;
    bool stopped = false;

    void Loop();
    void Work();
    // Reads what has come; answers whether the connection stays in the read set.
    bool Read(Connection& c);
    void Dispatch(Connection& c);
};

HttpServer::HttpServer() : HttpServer(Limits{}) {}

HttpServer::HttpServer(Limits limits) : impl_(std::make_unique<Impl>()) { impl_->limits = limits; }

// The threads hold references into impl_, so they must have ended before it is destroyed.
HttpServer::~HttpServer() { Stop(); }

// A second handler for the same path replaces the first.
void HttpServer::Get(const std::string& path, Handler handler) { impl_->routes[path] = std::move(handler); }

int HttpServer::Start(int port) {
    Impl& s = *impl_;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error(std::string("cannot open a socket: ") + std::strerror(errno));
    // SO_REUSEADDR only: a restart may listen while old connections wait out their
    // close, but a second server cannot share a port in use (SO_REUSEPORT would let it
    // take half of the first one's requests).
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // Loopback only: other machines cannot connect.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd, 128) != 0) {
        // Kept before close, which may overwrite errno.
        const int err = errno;
        ::close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) +
                                 (err == EADDRINUSE ? std::string(": the port is in use; choose another one")
                                  : err        ? std::string(": ") + std::strerror(err)
                                               : std::string()));
    }
    // With port 0 the system picks a free port; reading the address back gives port_ the real
    // number.
    socklen_t len = sizeof(addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Non-blocking at both ends: the loop drains the pipe until it is empty without getting stuck,
    // and Stop's write cannot hang.
    if (::pipe2(s.wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        ::close(fd);
        throw std::runtime_error(std::string("cannot start the server: ") + std::strerror(errno));
    }
    // Set before the threads start, as the loop polls it from its first round.
    s.listenFd = fd;
    for (int i = 0; i < std::max(1, s.limits.workers); ++i) s.workers.emplace_back([&s] { s.Work(); });
    s.loop = std::thread([&s] { s.Loop(); });
    return port_;
}

void HttpServer::Wait() {
    std::unique_lock lock(impl_->mutex);
    // Returns at once on a server that was never started, since listenFd is still -1.
    impl_->stoppedCv.wait(lock, [&] { return impl_->stopped || impl_->listenFd < 0; });
}

// May be called again, as the destructor does: by then there are no threads to join and the
// descriptors are -1. Not for use inside a handler, where it would join the worker it runs on. A
// handler already running is waited for.
void HttpServer::Stop() {
    Impl& s = *impl_;
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
    }
    // The '!' uses the result, because a cast to void alone does not quiet the compiler's
    // unused-result warning for write.
    if (s.wake[1] >= 0) (void)!::write(s.wake[1], "x", 1);
    s.jobReady.notify_all();
    if (s.loop.joinable()) s.loop.join();
    for (auto& w : s.workers)
        if (w.joinable()) w.join();
    s.workers.clear();
    std::lock_guard lock(s.mutex);
    // Jobs no worker took; their clients are disconnected without an answer.
    for (Impl::Job& j : s.jobs) ::close(j.fd);
    s.jobs.clear();
    for (int& fd : s.wake) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    if (s.listenFd >= 0) ::close(s.listenFd);
    s.listenFd = -1;
    s.stopped = true;
    s.stoppedCv.notify_all();
}

std::string HttpServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

// Every connection is read here, none blocking another: a client that sends its
// request slowly holds only its own socket, and is dropped when its time for the
// whole request head has passed. Whole requests go to the workers.
void HttpServer::Impl::Loop() {
    std::list<Connection> connections;
    // Fractions of a second count: 0.25 becomes 250 ms.
    const auto headTime = std::chrono::milliseconds(static_cast<long long>(limits.requestSeconds * 1000.0));
    std::vector<pollfd> fds;
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (stopping) break;
        }
        // Rebuilt each round: slot 0 is the wake pipe, slot 1 the listener, and the connections
        // follow in list order from slot 2.
        fds.clear();
        fds.push_back({wake[0], POLLIN, 0});
        fds.push_back({listenFd, POLLIN, 0});
        Clock::time_point next = Clock::now() + std::chrono::seconds(1);
        for (const Connection& c : connections) {
            fds.push_back({c.fd, POLLIN, 0});
            next = std::min(next, c.deadline);
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
        // The remaining time is cut to whole milliseconds, so 0.4 ms would become 0 and poll would
        // spin until the deadline; the extra 1 ms makes it sleep past it. A deadline already
        // behind counts as 0.
        const int n = ::poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(0, wait) + 1));
        if (n < 0 && errno != EINTR) break;
        if (fds[0].revents) {
            char buf[16];
            while (::read(wake[0], buf, sizeof buf) > 0) {
            }
        }
        if (fds[1].revents & POLLIN) {
            // Takes all waiting clients; the non-blocking listener fails with EAGAIN when none is
            // left.
            for (;;) {
                sockaddr_in peer{};
                socklen_t len = sizeof(peer);
                const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0) break;
                // Counts only connections still being read; those handed to workers have left the
                // list.
                if (connections.size() >= static_cast<size_t>(std::max(1, limits.maxConnections))) {
                    WriteNow(fd, ResponseText(Plain(503, "too many connections\n")));
                    ::close(fd);
                    continue;
                }
                char ip[INET_ADDRSTRLEN] = {};
                ::inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof ip);
                connections.push_back({fd, ip, {}, Clock::now() + headTime});
            }
        }
        size_t i = 2;
        const auto now = Clock::now();
        // i moves on with every entry, erased or not, to stay in step with fds. Clients accepted
        // this round lie past its end: with three polled, fds has 5 slots and a fourth connection
        // gets i = 5, so it is first read next round.
        for (auto it = connections.begin(); it != connections.end(); ++i) {
            Connection& c = *it;
            bool keep = true;
            // Any event leads to Read, hang-ups and errors too: recv then reports them and Read
            // closes the socket.
            if (i < fds.size() && fds[i].fd == c.fd && fds[i].revents) keep = Read(c);
            if (keep && now >= c.deadline) {
                WriteNow(c.fd, ResponseText(Plain(408, "the request took too long\n")));
                ::close(c.fd);
                keep = false;
            }
            it = keep ? std::next(it) : connections.erase(it);
        }
    }
    for (Connection& c : connections) ::close(c.fd);
}

// False means the descriptor was closed or passed on, so the caller erases the entry without
// closing it.
bool HttpServer::Impl::Read(Connection& c) {
    char buf[4096];
    for (;;) {
        const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        if (n > 0) {
            c.head.append(buf, static_cast<size_t>(n));
            // Searches the whole head, not just the new piece, as the blank line may be split
            // between two reads.
            if (c.head.find("\r\n\r\n") != std::string::npos) {
                Dispatch(c);
                return false;
            }
            if (c.head.size() > kMaxHeadBytes) {
                WriteNow(c.fd, ResponseText(Plain(431, "the request head is too large\n")));
                ::close(c.fd);
                return false;
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        ::close(c.fd);  // closed by the client, or reset
        return false;
    }
}

// Each way out either closes the descriptor or leaves it to a queued job. The views point into
// c.head, which goes away with the connection; Decode makes new strings for the job.
void HttpServer::Impl::Dispatch(Connection& c) {
    // "GET /path?query HTTP/1.1"
    const std::string_view head(c.head);
    const std::string_view line = head.substr(0, head.find("\r\n"));
    const size_t sp1 = line.find(' ');
    // For "GET /a?x=1 HTTP/1.1" sp1 is 3 and sp2 is 10, so the target is the 6 characters from 4
    // on, "/a?x=1".
    const size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || line.substr(sp2 + 1, 5) != "HTTP/") {
        WriteNow(c.fd, ResponseText(Plain(400, "not an HTTP request\n")));
        ::close(c.fd);
        return;
    }
    const std::string_view method = line.substr(0, sp1);
    const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    Job job;
    job.fd = c.fd;
    job.badMethod = method != "GET";
    const size_t q = target.find('?');
    // Split first, decoded afterwards: an escaped "%3F" stays part of the path, and "%26" in a
    // query value does not end the pair.
    job.request.path = Decode(target.substr(0, q), false);
    job.request.remoteAddress = c.remote;
    if (q != std::string_view::npos) {
        std::string_view query = target.substr(q + 1);
        while (!query.empty()) {
            const size_t amp = query.find('&');
            const std::string_view pair = query.substr(0, amp);
            if (!pair.empty()) {
                const size_t eq = pair.find('=');
                // "flag" without '=' gets an empty value, "a=b=c" gives "b=c", and the last of a
                // repeated name wins.
                job.request.query[Decode(pair.substr(0, eq), true)] =
                    eq == std::string_view::npos ? std::string() : Decode(pair.substr(eq + 1), true);
            }
            query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        }
    }
    // The decoded path must match exactly. Without a match the handler stays empty and the worker
    // answers 404.
    if (auto it = routes.find(job.request.path); it != routes.end()) job.handler = it->second;
    std::unique_lock lock(mutex);
    // The pool is bounded and so is its queue: past it a client is told to come back.
    if (jobs.size() >= static_cast<size_t>(std::max(1, limits.queuedRequests))) {
        // Released before writing, so the workers can go on taking jobs.
        lock.unlock();
        WriteNow(c.fd, ResponseText(Plain(503, "the server is busy\n")));
        ::close(c.fd);
        return;
    }
    jobs.push_back(std::move(job));
    lock.unlock();
    jobReady.notify_one();
}

// Runs on several threads at once, so handlers must cope with being called concurrently.
void HttpServer::Impl::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex);
            jobReady.wait(lock, [&] { return stopping || !jobs.empty(); });
            // Checked before the queue: on stopping, waiting jobs are left for Stop to close.
            if (stopping) return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        HttpServerReply reply;
        if (job.badMethod) {
            reply = Plain(405, "only GET is served\n");
        } else if (!job.handler) {
            reply = Plain(404, "no such path\n");
        } else {
            // A standard exception becomes a 500 with its message as the body, and the worker goes
            // on to the next job.
            try {
                reply = job.handler(job.request);
            } catch (const std::exception& e) {
                reply = Plain(500, std::string(e.what()) + "\n");
            }
        }
        WriteAll(job.fd, ResponseText(reply), std::chrono::milliseconds(static_cast<long long>(limits.requestSeconds * 1000.0)));
        ::shutdown(job.fd, SHUT_WR);
        ::close(job.fd);
    }
}

}  // namespace eng
