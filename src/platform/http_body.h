// Room for an answer's body as it arrives, within a bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Makes room in `body` for `more` bytes. With a bound (above 0), the room
// grows in steps of the bound halved, each step exactly twice the last, so
// that the body never holds more room than the bound and the last step
// copies only half of it: while a body reaches the bound, the memory it
// takes stays near the bound, not near twice or thrice it. Without a bound
// the string grows as it would.
void MakeRoomWithin(std::string& body, std::size_t more, std::uint64_t bound);

}  // namespace platform
