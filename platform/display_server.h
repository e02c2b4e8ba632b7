// Whether a display server that the environment names can be reached: the X server of a
// DISPLAY value, or the Wayland compositor of a WAYLAND_DISPLAY value, found as the windowing
// libraries find them and tried with a connection that must be made within a time limit.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Whether the X server that `display` names accepts a connection within `limitNanoseconds`.
// `display` is "[PROTOCOL/][HOST]:NUMBER[.SCREEN]" (HOST an IPv6 address in brackets, or a
// name the system's resolver looks up, under its own time limits), or a socket's path. No
// HOST, HOST "unix" or PROTOCOL "unix" name this machine's socket of that NUMBER: the abstract
// socket "/tmp/.X11-unix/XNUMBER", then the file of that path, then, without HOST and
// PROTOCOL, TCP port 6000 + NUMBER on this machine; any other HOST is reached by TCP at that
// port (PROTOCOL absent, "tcp", "inet" or "inet6"). A value that names nothing this way,
// another PROTOCOL among them, is not reachable. Only the connection is tried: no X request is
// sent, so a server that would refuse this user's authorization counts as reachable.
bool xServerReachable(const std::string& display, std::int64_t limitNanoseconds);

// Whether the Wayland compositor whose socket `name` names accepts a connection within
// `limitNanoseconds`: `name` itself when it is an absolute path, else `name` in the folder
// `runtimeFolder` (XDG_RUNTIME_DIR), which must then be an absolute path.
bool waylandCompositorReachable(const std::string& name, const std::string& runtimeFolder,
                                std::int64_t limitNanoseconds);

}  // namespace platform
