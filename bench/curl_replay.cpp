/*
 * Turns a test-shop request log into one curl config plus body files, so a single curl process can
 * send the same requests again. It also checks a replay's log against the original and counts
 * logged requests by kind. WriteCurlConfig gives each request its own block. WireDifferences
 * compares the two logs pair by pair, and CountByKind folds each target into a kind such as "PUT
 * /products/{id}".
 */
#include "curl_replay.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>

namespace bench {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A quoted value of a curl config line.
std::string Quoted(const std::string& text) {
  // Escapes whatever would end or break a quoted config value, so a"b becomes "a\"b" and a line
  // break stays within one config line.
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

// True when request.Header(name) gives a non-empty text, so a header logged with an empty value
// counts as absent here.
bool Has(const testshop::LoggedRequest& request, const std::string& name) { return !request.Header(name).empty(); }

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

bool IsNumber(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

std::string WriteCurlConfig(const std::vector<testshop::LoggedRequest>& log, const std::string& baseUrl,
                            const std::string& folder, const std::string& output, const std::string& perRequest) {
  std::string config;
  int number = 0;
  for (const auto& request : log) {
    ++number;
    // From the second request on, next opens a new block, and the block's options are written
    // again for it.
    if (number > 1) config += "next\n";
    // As sent: no globbing of brackets, no folding of dot segments.
    config += "globoff\npath-as-is\nsilent\nshow-error\noutput = " + Quoted(output) + "\n";
    config += "url = " + Quoted(baseUrl + request.target) + "\n" + perRequest;
    // A logged Content-Length counts as a body even with no bytes, so an empty body file is sent
    // and curl still sends a Content-Length, here 0.
    const bool hasBody = !request.body.empty() || Has(request, "Content-Length");
    if (hasBody) {
      const std::string bodyFile = folder + "/body" + std::to_string(number);
      WriteFile(bodyFile, request.body);
      config += "data-binary = " + Quoted("@" + bodyFile) + "\n";
    }
    // curl picks GET without data and POST with data on its own; any other pairing, such as PUT
    // with a body or GET with one, needs an explicit method.
    if (!(request.method == "GET" && !hasBody) && !(request.method == "POST" && hasBody)) {
      config += "request = " + Quoted(request.method) + "\n";
    }
    for (const auto& [name, value] : request.headers) {
      const std::string key = Lower(name);
      if (key == "host" || key == "content-length") continue;
      // curl writes Host and Content-Length itself. "Name;" is curl's way to send a header with an
      // empty value, since "Name:" would remove it.
      config += "header = " + Quoted(value.empty() ? name + ";" : name + ": " + value) + "\n";
    }
    // A bare "Name:" suppresses a header curl adds by default, and only for names the original
    // lacked.
    for (const char* added : {"User-Agent", "Accept", "Expect"}) {
      if (!Has(request, added)) config += "header = " + Quoted(std::string(added) + ":") + "\n";
    }
    // With data-binary curl adds a form Content-Type; an empty line suppresses it when the
    // original sent none.
    if (hasBody && !Has(request, "Content-Type")) config += "header = \"Content-Type:\"\n";
  }
  WriteFile(folder + "/replay.curl", config);
  return folder + "/replay.curl";
}

std::vector<std::string> WireDifferences(const std::vector<testshop::LoggedRequest>& original,
                                         const std::vector<testshop::LoggedRequest>& replay) {
  std::vector<std::string> differences;
  // A length mismatch is noted once, then only the common prefix is compared.
  if (original.size() != replay.size()) {
    differences.push_back(std::to_string(original.size()) + " requests against " + std::to_string(replay.size()));
  }
  // Names are lowercased and the Host value blanked; order and duplicates are kept.
  const auto withoutHost = [](const testshop::LoggedRequest& request) {
    std::vector<std::pair<std::string, std::string>> lines;
    for (const auto& [name, value] : request.headers) {
      lines.emplace_back(Lower(name), Lower(name) == "host" ? std::string() : value);
    }
    return lines;
  };
  for (std::size_t i = 0; i < std::min(original.size(), replay.size()); ++i) {
    const auto& a = original[i];
    const auto& b = replay[i];
    const std::string where = "request " + std::to_string(i + 1) + " (" + a.method + " " + a.target + "): ";
    if (a.method != b.method || a.target != b.target) {
      differences.push_back(where + "replayed as " + b.method + " " + b.target);
    } else if (a.body != b.body) {
      differences.push_back(where + "body differs");
    } else {
      auto linesA = withoutHost(a);
      auto linesB = withoutHost(b);
      // Sorting both sides tells a reordering from lines that really differ.
      if (linesA == linesB) continue;
      std::sort(linesA.begin(), linesA.end());
      std::sort(linesB.begin(), linesB.end());
      differences.push_back(where + (linesA == linesB ? "header lines in another order" : "header lines differ"));
    }
  }
  return differences;
}

std::vector<std::pair<std::string, int>> CountByKind(const std::vector<testshop::LoggedRequest>& log) {
  std::vector<std::pair<std::string, int>> counts;
  for (const auto& request : log) {
    // Drops the query and a leading API base, so PUT /wp-json/wc/v3/products/207?force=true
    // becomes "PUT /products/{id}".
    std::string path = request.target.substr(0, request.target.find('?'));
    for (const char* base : {"/wp-json/wc/v3", "/wp-json/wp/v2"}) {
      if (path.rfind(base, 0) == 0) path.erase(0, std::string(base).size());
    }
    std::string kind = request.method + " ";
    std::size_t start = 0;
    // Each pass takes the text up to the next slash: for "/products/207", first "products", then
    // "207". Empty segments are dropped.
    while (start < path.size()) {
      const std::size_t slash = path.find('/', start + 1);
      std::string segment = path.substr(start + 1, slash == std::string::npos ? std::string::npos : slash - start - 1);
      if (!segment.empty()) kind += "/" + (IsNumber(segment) ? std::string("{id}") : segment);
      if (slash == std::string::npos) break;
      start = slash;
    }
    // Kinds keep the order in which they first appear in the log.
    const auto found = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == kind; });
    if (found == counts.end()) {
      counts.emplace_back(kind, 1);
    } else {
      ++found->second;
    }
  }
  return counts;
}

}  // namespace bench
