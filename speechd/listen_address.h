#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/socket.h>

namespace ListenAddress {

// Where the service listens unless told otherwise: loopback only, both APIs on one port.
inline constexpr std::string_view defaultAddress = "127.0.0.1:7395";

// "ADDR:PORT" with a numeric IPv4 address, or "[ADDR]:PORT" with an IPv6 one.
std::optional<sockaddr_storage> parse(std::string_view text);

// The listening socket systemd passed by socket activation (LISTEN_PID, LISTEN_FDS), or -1.
int inheritedSocket();

} // namespace ListenAddress
