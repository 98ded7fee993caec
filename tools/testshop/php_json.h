// JSON text as the shop's PHP writes and reads it.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace testshop {

// Members keep the order in which they were added, as PHP arrays do.
using Json = nlohmann::ordered_json;

// PHP's json_encode without flags: "/" is written "\/", every character
// outside ASCII as \uXXXX (UTF-16, lower-case hex). Invalid UTF-8 becomes
// U+FFFD.
std::string PhpJsonText(const Json& value);

// json_decode($body, true) as the REST server runs it on a JSON body.
struct PhpJsonParse {
  Json value;
  int errorCode = 0;         // json_last_error(): 0 none, 3 control character, 4 syntax, 5 UTF-8
  std::string errorMessage;  // json_last_error_msg()
};
PhpJsonParse ParsePhpJson(const std::string& text);

}  // namespace testshop
