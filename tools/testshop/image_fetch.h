// Fetching a product picture from its address, as the shop does when a
// product names an image by "src".
#pragma once

#include <chrono>
#include <string>

namespace testshop {

struct FetchedFile {
  std::string error;  // empty: fetched; else the reason the shop reports
  std::string bytes;
};

FetchedFile FetchFile(const std::string& url, std::chrono::milliseconds timeout);

}  // namespace testshop
