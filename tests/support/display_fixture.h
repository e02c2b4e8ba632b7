// Display servers for the tests of the installer window's check of its display: sockets that
// listen where an X server or a Wayland compositor would, and a real X server (Xvfb).
#pragma once

#include <sys/types.h>

#include <string>

#include "support.h"

namespace testsupport {

// A stream socket listening until the object ends. It never accepts a connection; the system
// completes connections up to its backlog. A socket's file stays behind it, with no listener.
class ListeningSocket {
  public:
    // At `path`: in the file system, or, when `abstract`, in Linux's abstract namespace.
    static ListeningSocket atPath(const std::string& path, bool abstract = false);
    // On TCP port `port` of 127.0.0.1, with the backlog `backlog`.
    static ListeningSocket onPort(int port, int backlog = 16);

    ListeningSocket(ListeningSocket&& other) noexcept;
    ~ListeningSocket();
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;
    ListeningSocket& operator=(ListeningSocket&&) = delete;

    // Whether the address was free and the socket listens there.
    bool listening() const { return fd_ >= 0; }

  private:
    explicit ListeningSocket(int fd) : fd_(fd) {}
    int fd_;
};

// A display number no X server uses now: its abstract socket "/tmp/.X11-unix/XNUMBER" and its
// TCP port 6000 + NUMBER on this machine could be taken, and were let go again.
int unusedDisplayNumber();

// Xvfb, a real X server on a display number of its choosing, ended with the object. With
// authorization, it takes only the clients that hold the cookie of its authorization file
// (made by `xauth`, kept to itself); without, every client of this machine.
class VirtualXServer {
  public:
    explicit VirtualXServer(bool withAuthorization = false);
    ~VirtualXServer();
    VirtualXServer(const VirtualXServer&) = delete;
    VirtualXServer& operator=(const VirtualXServer&) = delete;

    // The DISPLAY value that names it, ":NUMBER".
    const std::string& display() const { return display_; }

  private:
    void stop();

    TempDir folder_;
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace testsupport
