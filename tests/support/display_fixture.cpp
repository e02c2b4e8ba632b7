/*
 * Supplies X display fixtures: loopback and Unix listening sockets, a search for a free display
 * number, and a private Xvfb process. The server is started by fork and exec and reports its
 * display number through a pipe, so the constructor returns only after that number has arrived.
 * Each socket and process belongs to one object, whose destructor releases it.
 */
#include "display_fixture.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <random>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace testsupport {
namespace {

constexpr int kFirstTcpPort = 6000;

// Binds a new stream socket of `family` to `address` and listens; -1 when the address is
// taken.
int listenAt(int family, const sockaddr* address, socklen_t length, int backlog) {
    int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "socket");
    if (::bind(fd, address, length) != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// 32 random hexadecimal digits: an X authorization cookie.
std::string newCookie() {
    std::random_device random;
    std::string cookie;
    for (int i = 0; i < 32; ++i) cookie += "0123456789abcdef"[random() % 16];
    return cookie;
}

}  // namespace

ListeningSocket ListeningSocket::atPath(const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name starts with a zero byte, which the zeroed structure already holds; the path
    // then begins at index 1.
    std::size_t offset = abstract ? 1 : 0;
    if (offset + path.size() >= sizeof address.sun_path) throw std::length_error(path);
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    // Counts just the bytes in use, because in an abstract name trailing zeros would be part of
    // the name. For /tmp/.X11-unix/X600 that is 19 characters plus the leading zero and the offset
    // of sun_path.
    auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    return ListeningSocket(
        listenAt(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length, 16));
}

ListeningSocket ListeningSocket::onPort(int port, int backlog) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ListeningSocket(
        listenAt(AF_INET, reinterpret_cast<const sockaddr*>(&address), sizeof address, backlog));
}

ListeningSocket::ListeningSocket(ListeningSocket&& other) noexcept : fd_(other.fd_) {
    // Leaves the source without a descriptor, so that only the new object closes it.
    other.fd_ = -1;
}

ListeningSocket::~ListeningSocket() {
    if (fd_ >= 0) ::close(fd_);
}

int unusedDisplayNumber() {
    // Display N uses TCP port 6000 + N, so this range tries ports 6600 to 7999. A number counts as
    // free when both its abstract socket and its port can be bound. Both sockets close on return,
    // so the number is not reserved for the caller.
    for (int number = 600; number < 2000; ++number) {
        ListeningSocket local =
            ListeningSocket::atPath("/tmp/.X11-unix/X" + std::to_string(number), true);
        ListeningSocket tcp = ListeningSocket::onPort(kFirstTcpPort + number);
        if (local.listening() && tcp.listening()) return number;
    }
    throw std::runtime_error("no display number is free");
}

VirtualXServer::VirtualXServer(bool withAuthorization) {
    std::vector<std::string> arguments = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp"};
    if (withAuthorization) {
        std::string file = folder_ / "Xauthority";
        // The entry is filed under :0 because the server's number is not known before it starts.
        Outcome made = run({{"xauth", "-f", file, "add", ":0", ".", newCookie()}});
        if (made.status != 0) throw std::runtime_error("xauth: " + made.err);
        arguments.insert(arguments.end(), {"-auth", file});
    }
    int pipe[2];
    // Close-on-exec keeps the original pipe ends out of Xvfb. dup2 clears the flag on the copy at
    // descriptor 3; if the write end already is 3, dup2 would change nothing, so the child clears
    // the flag itself.
    if (::pipe2(pipe, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category());
    pid_ = ::fork();
    if (pid_ == 0) {
        // The display number goes to descriptor 3, what Xvfb says to /dev/null.
        if (pipe[1] == 3) {
            ::fcntl(3, F_SETFD, 0);
        } else {
            ::dup2(pipe[1], 3);
        }
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        // execvp needs a null-terminated array; the pointers refer to the strings in `arguments`,
        // which must stay unchanged until the call.
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    // With the parent's write end closed, the read loop ends at the newline or, if the child exits
    // first, at end of file.
    std::string number;
    char c;
    while (::read(pipe[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(pipe[0]);
    if (number.empty()) {
        // The destructor does not run when a constructor throws, so the child must be ended and
        // reaped here.
        stop();
        throw std::runtime_error("Xvfb did not start (scripts/packages lists it)");
    }
    display_ = ":" + number;
}

VirtualXServer::~VirtualXServer() {
    stop();
}

void VirtualXServer::stop() {
    // Also covers a failed fork, where pid_ is -1: passing that to kill would signal every process
    // it may reach.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Makes a second call do nothing, so a reused process id is not signalled.
    pid_ = -1;
}

}  // namespace testsupport
