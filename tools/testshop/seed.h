// Filling the shop from a seed document (format: see testshop.h).
#pragma once

#include "testshop/rest.h"

namespace testshop {

// Throws std::runtime_error for a seed the shop cannot hold.
void ApplySeed(const Json& data, ShopContext& context);

}  // namespace testshop
