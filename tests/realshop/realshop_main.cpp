#include <gtest/gtest.h>

#include <cstdio>

#include "shop_rest.h"

// Without a shop the suite has nothing to do: it says so and succeeds, so it
// never stands in the way of a build that has no shop for it.
int main(int argc, char** argv) {
  std::string missing;
  if (!realshop::ShopAccess::FromEnvironment(&missing)) {
    std::printf("realshop_tests: no real shop given (missing: %s); nothing to do. See tests/realshop/README.md.\n",
                missing.c_str());
    return 0;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
