// The transport a program's main sends through. The product links
// program_transport.cpp, the platform's own transport; the test builds link
// tests/support/short_timeout_transport.cpp in its place.
#pragma once

#include <memory>

#include "platform/http.h"

namespace platform {

std::unique_ptr<Transport> ProgramTransport();

}  // namespace platform
