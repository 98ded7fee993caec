// brixolt.exe under Wine against the real shop: a text job as Korvanel
// writes it, its paths as Windows sees them.
#pragma once

#include <string>

#include "job_writer.h"
#include "real_shop_test.h"
#include "wine_session.h"

namespace realshop {

inline JobRun RunUnderWine(const testsupport::TempFolder& folder, const std::string& host, const std::string& user,
                           const std::string& pw, const std::string& what, const std::string& rest = "") {
  const std::string outcome = folder.File("ergebnis-wine.txt");
  testsupport::WriteAll(folder.File("auftrag-wine.txt"),
                        std::string(jobwriter::kUtf8Bom) +
                            jobwriter::KeyLinesText({host, user, pw, what, winetest::WinPath(outcome)}) + rest);
  winetest::WineRun run{winetest::WindowsProgram("brixolt"),
                        {"-fn:=" + winetest::WinPath(folder.File("auftrag-wine.txt"))}};
  run.timeout = std::chrono::minutes(3);
  JobRun job;
  job.run = winetest::RunWine(run);
  job.outcome = testsupport::ReadAll(outcome);
  return job;
}

}  // namespace realshop
