#include "platform/http_body.h"

#include <algorithm>

namespace platform {

void MakeRoomWithin(std::string& body, std::size_t more, std::uint64_t bound) {
  const std::uint64_t needed = std::uint64_t{body.size()} + more;
  if (bound == 0 || needed <= body.capacity()) return;
  // The string doubles a request below twice its room by itself; a step of
  // at least that keeps it from overshooting the bound.
  const std::uint64_t smallest = std::max<std::uint64_t>(2 * std::uint64_t{body.capacity()}, 4096);
  std::uint64_t room = bound;
  while (room / 2 >= needed && room / 2 >= smallest) room /= 2;
  body.reserve(static_cast<std::size_t>(std::max(room, needed)));
}

}  // namespace platform
