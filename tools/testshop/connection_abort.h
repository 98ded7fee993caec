// Dropping a connection from inside a request handler, which cpp-httplib
// itself cannot do: the socket is found by its two ports and shut down.
#pragma once

#include <string>

namespace testshop {

// Shuts down the TCP connection between the local port and the peer's
// address and port. Returns false when no such socket is open.
bool AbortConnection(int localPort, const std::string& peerAddress, int peerPort);

}  // namespace testshop
