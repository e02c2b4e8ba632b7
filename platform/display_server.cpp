#include "platform/display_server.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/files.h"
#include "platform/monotonic_clock.h"

namespace platform {
namespace {

constexpr int kFirstTcpPort = 6000;
constexpr int kLastTcpPort = 65535;
constexpr const char* kLocalSockets = "/tmp/.X11-unix/X";

// Connects a new stream socket to `address` without blocking; true when the connection is
// made before `deadline` (monotonic nanoseconds). The socket is closed again at once.
bool connects(int family, const sockaddr* address, socklen_t length, std::int64_t deadline) {
    Descriptor socket(::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket) return false;
    if (::connect(socket.get(), address, length) == 0) return true;
    // A connection interrupted by a signal goes on being made, as one in progress does.
    if (errno != EINPROGRESS && errno != EINTR) return false;
    pollfd wait{socket.get(), POLLOUT, 0};
    for (;;) {
        std::int64_t remaining = deadline - uptimeNanoseconds();
        if (remaining <= 0) return false;
        int ready = ::poll(&wait, 1, static_cast<int>((remaining + 999'999) / 1'000'000));
        if (ready > 0) break;
        if (ready < 0 && errno != EINTR) return false;
    }
    int error = 0;
    socklen_t size = sizeof error;
    return ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

// The Unix socket at `path`, in the file system or, when `abstract`, in Linux's abstract
// namespace under that name.
bool unixSocketAccepts(const std::string& path, bool abstract, std::int64_t deadline) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::size_t offset = abstract ? 1 : 0;
    if (offset + path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    return connects(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length, deadline);
}

// Every address the resolver gives for `host` and `port` in `family`, until one connects.
bool tcpAccepts(const std::string& host, int port, int family, std::int64_t deadline) {
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return false;
    }
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (connects(entry->ai_family, entry->ai_addr, entry->ai_addrlen, deadline)) return true;
    }
    return false;
}

struct XDisplay {
    std::string protocol;  // empty when absent
    std::string host;      // without the brackets of an IPv6 address
    int number = 0;
};

// A run of 1 to 5 ASCII digits, the largest display number a TCP port can carry.
std::optional<int> displayNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    int number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number;
}

// "[PROTOCOL/][HOST]:NUMBER[.SCREEN]"; nullopt for anything else, DECnet's "HOST::NUMBER"
// among them.
std::optional<XDisplay> parseDisplay(std::string_view display) {
    XDisplay parsed;
    if (std::size_t slash = display.find('/'); slash != std::string_view::npos) {
        parsed.protocol = display.substr(0, slash);
        display.remove_prefix(slash + 1);
    }
    std::size_t colon = display.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view host = display.substr(0, colon);
    if (host.ends_with(':')) return std::nullopt;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    parsed.host = host;
    std::string_view rest = display.substr(colon + 1);
    std::size_t dot = rest.find('.');
    std::optional<int> number = displayNumber(rest.substr(0, dot));
    if (!number || (dot != std::string_view::npos && !displayNumber(rest.substr(dot + 1)))) {
        return std::nullopt;
    }
    parsed.number = *number;
    return parsed;
}

// The address family a TCP protocol name asks for; nullopt for a protocol that is not TCP.
std::optional<int> tcpFamily(const std::string& protocol) {
    if (protocol.empty() || protocol == "tcp") return AF_UNSPEC;
    if (protocol == "inet") return AF_INET;
    if (protocol == "inet6") return AF_INET6;
    return std::nullopt;
}

bool xServerAccepts(const XDisplay& display, std::int64_t deadline) {
    int port = kFirstTcpPort + display.number;
    bool local = display.protocol == "unix" || display.host.empty() || display.host == "unix";
    std::optional<int> family = tcpFamily(display.protocol);
    if (!local) {
        return family && port <= kLastTcpPort && tcpAccepts(display.host, port, *family, deadline);
    }
    std::string socket = kLocalSockets + std::to_string(display.number);
    if (unixSocketAccepts(socket, true, deadline) || unixSocketAccepts(socket, false, deadline)) {
        return true;
    }
    bool tcpToo = display.protocol.empty() && display.host.empty() && port <= kLastTcpPort;
    return tcpToo && tcpAccepts("localhost", port, AF_UNSPEC, deadline);
}

// A DISPLAY that is a socket's path, as some launchers of X servers set it: the whole value,
// or the value without a final ".SCREEN".
bool socketPathAccepts(const std::string& display, std::int64_t deadline) {
    if (unixSocketAccepts(display, false, deadline)) return true;
    std::size_t dot = display.rfind('.');
    return dot != std::string::npos && displayNumber(std::string_view(display).substr(dot + 1)) &&
           unixSocketAccepts(display.substr(0, dot), false, deadline);
}

}  // namespace

bool xServerReachable(const std::string& display, std::int64_t limitNanoseconds) {
    std::int64_t deadline = uptimeNanoseconds() + limitNanoseconds;
    if (display.starts_with('/')) return socketPathAccepts(display, deadline);
    std::optional<XDisplay> parsed = parseDisplay(display);
    return parsed && xServerAccepts(*parsed, deadline);
}

bool waylandCompositorReachable(const std::string& name, const std::string& runtimeFolder,
                                std::int64_t limitNanoseconds) {
    std::int64_t deadline = uptimeNanoseconds() + limitNanoseconds;
    if (name.starts_with('/')) return unixSocketAccepts(name, false, deadline);
    return runtimeFolder.starts_with('/') &&
           unixSocketAccepts(joinPath(runtimeFolder, name), false, deadline);
}

}  // namespace platform
