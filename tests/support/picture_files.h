// Small pictures of every kind the picture box takes, made on the spot, for
// the picture checks' tests on Linux and under Wine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace testsupport {

std::string Gif(int frames);
std::string Tiff(const std::filesystem::path& scratch, bool tiled);
std::string Bmp();
std::string Png();
std::string Ico(bool withPng);
std::string Emf();
std::string Wmf(bool placeable);
std::string Cut(const std::string& bytes, double keep);

}  // namespace testsupport
