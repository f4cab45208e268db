// Asynchronous event records: what an HTTP reply, a loaded image, a dialog answer or an ads
// event brings into the frame loop. A record is a small map from names to a number or a text.
#pragma once

#include <map>
#include <string>
#include <variant>

namespace heartfill {

enum class AsyncKind { http, image_loaded, dialog, ads };

class AsyncRecord {
 public:
  using Value = std::variant<double, std::string>;

  AsyncRecord& set(const std::string& key, double value);
  AsyncRecord& set(const std::string& key, std::string value);
  AsyncRecord& set(const std::string& key, const char* value) {
    return set(key, std::string(value));
  }

  bool has(const std::string& key) const { return values_.count(key) != 0; }
  // A missing key, or a key holding the other kind, reads as 0 or "".
  double number(const std::string& key) const;
  std::string text(const std::string& key) const;
  const std::map<std::string, Value>& values() const { return values_; }

 private:
  std::map<std::string, Value> values_;
};

}  // namespace heartfill
