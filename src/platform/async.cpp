/*
 * Stores and looks up an event record's named values; setting an existing key replaces its value,
 * even one of the other kind.
 */
#include "platform/async.hpp"

namespace heartfill {

AsyncRecord& AsyncRecord::set(const std::string& key, double value) {
  values_[key] = value;
  return *this;
}

AsyncRecord& AsyncRecord::set(const std::string& key, std::string value) {
  values_[key] = std::move(value);
  return *this;
}

double AsyncRecord::number(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return 0;
  // get_if gives null when the key holds a text, so a mismatch falls through instead of throwing.
  if (const double* d = std::get_if<double>(&it->second)) return *d;
  return 0;
}

std::string AsyncRecord::text(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return "";
  if (const std::string* s = std::get_if<std::string>(&it->second)) return *s;
  return "";
}

}  // namespace heartfill
