/*
 * Finds out where to listen in two independent ways: by turning a numeric address and port into a
 * socket address, or by taking over a socket that systemd has already opened.
 */
#include "listen_address.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

namespace ListenAddress {

std::optional<sockaddr_storage> parse(std::string_view text) {
    // The last colon separates the port, since an IPv6 address has colons itself: "[::1]:80" gives
    // "[::1]" and "80".
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    std::string_view host = text.substr(0, colon);
    const std::string_view portText = text.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    unsigned port = 0;
    const auto [end, error] = std::from_chars(portText.begin(), portText.end(), port);
    // Comparing end refuses trailing characters, as in "80x", which from_chars alone would accept
    // up to the 8.
    if (host.empty() || error != std::errc() || end != portText.end() || port > 65535)
        return std::nullopt;

    addrinfo hints{};
    // The numeric flags keep getaddrinfo from looking up names, so a host name fails at once.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const std::string hostText(host);
    const std::string service = std::to_string(port);
    if (getaddrinfo(hostText.c_str(), service.c_str(), &hints, &found) != 0 || !found)
        return std::nullopt;
    sockaddr_storage address{};
    std::copy_n(reinterpret_cast<const char *>(found->ai_addr), found->ai_addrlen,
                reinterpret_cast<char *>(&address));
    freeaddrinfo(found);
    return address;
}

int inheritedSocket() {
    // systemd's protocol: the sockets start at descriptor 3 and are meant for this process.
    constexpr int firstSocket = 3;
    const char *pid = std::getenv("LISTEN_PID");
    const char *count = std::getenv("LISTEN_FDS");
    // The variables may have been inherited from a parent process; only a matching process id
    // makes the descriptor ours.
    if (!pid || !count || std::atol(pid) != long(getpid()) || std::atoi(count) < 1)
        return -1;
    // Once cleared, child processes do not see them, and a second call returns -1.
    unsetenv("LISTEN_PID");
    unsetenv("LISTEN_FDS");
    unsetenv("LISTEN_FDNAMES");
    fcntl(firstSocket, F_SETFD, FD_CLOEXEC);
    return firstSocket;
}

} // namespace ListenAddress
