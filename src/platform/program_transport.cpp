#include "platform/program_transport.h"

namespace platform {

std::unique_ptr<Transport> ProgramTransport() { return MakeTransport(); }

}  // namespace platform
