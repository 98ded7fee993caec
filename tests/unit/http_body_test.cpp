#include "platform/http_body.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// A body filled up to its bound in the pieces a transport hands over never
// holds more room than the bound, and it moves to new room only from room
// of at most half the bound: the string's own growth would end near twice
// the bound, after copying nearly all of it.
TEST(MakeRoomWithin, GrowsInHalvesOfTheBoundAndNeverPastIt) {
  for (const std::uint64_t bound : {std::uint64_t{64} << 20, std::uint64_t{300000}}) {
    for (const std::size_t first : {std::size_t{17}, std::size_t{1234}, std::size_t{16384}}) {
      SCOPED_TRACE(std::to_string(bound) + " / " + std::to_string(first));
      std::string body;
      std::vector<std::size_t> rooms;
      std::size_t piece = first;
      while (body.size() + piece <= bound) {
        MakeRoomWithin(body, piece, bound);
        ASSERT_GE(body.capacity(), body.size() + piece);
        if (rooms.empty() || rooms.back() != body.capacity()) rooms.push_back(body.capacity());
        body.append(piece, 'x');
        piece = 16384;
      }
      EXPECT_LE(rooms.back(), bound);
      for (std::size_t i = 0; i + 1 < rooms.size(); ++i) EXPECT_LE(rooms[i], bound / 2) << i;
    }
  }
}

TEST(MakeRoomWithin, WithoutABoundLeavesTheStringAlone) {
  std::string body = "abc";
  const std::size_t before = body.capacity();
  MakeRoomWithin(body, 1000, 0);
  EXPECT_EQ(body.capacity(), before);
}

}  // namespace
}  // namespace platform
