/*
 * Fetches a page from a server on the loopback address over a raw socket with a hand-written
 * HTTP/1.0 request. The body comes back only when the status line starts with a 200 from HTTP/1.0
 * or 1.1.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

namespace talvern::testing {

// The body of `http://127.0.0.1:port/path` (HTTP/1.0, one request on its own
// connection); nothing when the server does not answer 200.
inline std::optional<std::string> http_get(int port, const std::string& path) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return std::nullopt;
    // A five-second receive timeout keeps a silent server from blocking the read loop forever.
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &at.sin_addr);
    std::string response;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0) {
        const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (::send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            // Under HTTP/1.0 the server closes the connection after its reply, so reading until
            // recv returns zero or an error gathers the whole response.
            for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) response.append(buffer, got);
        }
    }
    ::close(fd);
    const std::size_t body = response.find("\r\n\r\n");
    // A failed connect or send leaves the response empty, which fails this check too.
    if (response.rfind("HTTP/1.1 200", 0) != 0 && response.rfind("HTTP/1.0 200", 0) != 0) return std::nullopt;
    if (body == std::string::npos) return std::nullopt;
    return response.substr(body + 4);
}

}  // namespace talvern::testing
