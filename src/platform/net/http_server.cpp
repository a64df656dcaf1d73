#include "platform/net/http_server.h"

#include <httplib.h>

#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace eng {

struct HttpServer::Impl {
    httplib::Server server;
    std::thread thread;
};

HttpServer::HttpServer() : impl_(std::make_unique<Impl>()) {
    // One request per connection: a client's idle kept-alive connection would
    // otherwise hold Stop() for the keep-alive timeout.
    impl_->server.set_keep_alive_max_count(1);
    // The library's default, SO_REUSEPORT, lets a second server listen on a port in
    // use and take half of its requests. SO_REUSEADDR alone only allows a restart
    // while old connections wait out their close.
    impl_->server.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
}

HttpServer::~HttpServer() { Stop(); }

void HttpServer::Get(const std::string& path, Handler handler) {
    // Exact path: cpp-httplib takes a regular expression, so special characters are escaped.
    std::string pattern;
    for (char c : path) {
        if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos) pattern += '\\';
        pattern += c;
    }
    impl_->server.Get(pattern, [handler](const httplib::Request& req, httplib::Response& res) {
        HttpServerRequest r;
        r.path = req.path;
        for (auto& [k, v] : req.params) r.query[k] = v;
        r.remoteAddress = req.remote_addr;
        HttpServerReply reply = handler(r);
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers) res.set_header(name, value);
        res.set_content(reply.body, reply.contentType.c_str());
    });
}

int HttpServer::Start(int port) {
    errno = 0;
    if (port == 0) {
        port_ = impl_->server.bind_to_any_port("127.0.0.1");
    } else {
        port_ = impl_->server.bind_to_port("127.0.0.1", port) ? port : -1;
    }
    if (port_ <= 0) {
        const int err = errno;
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) +
                                 (err == EADDRINUSE ? std::string(": the port is in use; choose another one")
                                  : err        ? std::string(": ") + std::strerror(err)
                                               : std::string()));
    }
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // Stop() only ends a running server; wait until it runs so a quick Stop cannot be lost.
    while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port_;
}

void HttpServer::Wait() {
    if (impl_->thread.joinable()) impl_->thread.join();
}

void HttpServer::Stop() {
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

std::string HttpServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

}  // namespace eng
