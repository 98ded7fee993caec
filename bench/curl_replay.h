// Replaying requests that the test shop logged with curl's command-line
// tool: one config file, one curl process, every request again with the
// same method, target, header lines and body bytes.
#pragma once

#include <string>
#include <vector>

#include "testshop/testshop.h"

namespace bench {

// Writes the config for `curl -K` and one body file per request with a body
// into `folder`. curl adds Host and Content-Length itself; every line curl
// would add beyond what was logged is switched off. The answers go to
// `output`; `perRequest` (config lines) is added to every request.
std::string WriteCurlConfig(const std::vector<testshop::LoggedRequest>& log, const std::string& baseUrl,
                            const std::string& folder, const std::string& output = "/dev/null",
                            const std::string& perRequest = "");

// Where the replay put something else on the wire than the original: one
// text per request that differs (Host values are not compared, the port
// differs between shops). Empty when both match line for line.
std::vector<std::string> WireDifferences(const std::vector<testshop::LoggedRequest>& original,
                                         const std::vector<testshop::LoggedRequest>& replay);

// Request counts by kind, "GET /products/categories" and the like: the
// target without base path, query and ids.
std::vector<std::pair<std::string, int>> CountByKind(const std::vector<testshop::LoggedRequest>& log);

}  // namespace bench
