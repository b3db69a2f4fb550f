/*
 * Holds the process-wide list of path variables and expands a leading "$name" in paths. Set and
 * Get search the list in order with case ignored, each under the mutex, so a name is entered once
 * and later Sets overwrite its value. ExpandPath looks the name up through Get and joins the value
 * to the rest.
 */
#include <string>

#include "platform/paths.h"
#include "text/text_compare.h"

namespace vorlax {

PathVariables& PathVariables::Instance() {
  static PathVariables variables;
  return variables;
}

void PathVariables::Set(const std::string& name, const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& entry : entries_) {
    if (EqualNoCase(entry.first, name)) {
      entry.second = value;
      return;
    }
  }
  entries_.emplace_back(name, value);
}

std::optional<std::string> PathVariables::Get(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& entry : entries_) {
    if (EqualNoCase(entry.first, name)) return entry.second;
  }
  return std::nullopt;
}

void PathVariables::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}

void SetPathVariable(const std::string& name, const std::string& folder) {
  PathVariables::Instance().Set(name, folder);
}

std::string ExpandPath(const std::string& path) {
  if (path.empty() || path[0] != '$') return path;
  size_t end = path.find_first_of("\\/", 1);
  // For "$game\data\x.pak" end is 5, the name is "game" and the rest "data\x.pak".
  std::string name = path.substr(1, end == std::string::npos ? std::string::npos : end - 1);
  std::optional<std::string> value = PathVariables::Instance().Get(name);
  if (!value) return path;
  if (end == std::string::npos) return *value;
  std::string rest = path.substr(end + 1);
  std::string result = *value;
  // An empty value or an empty rest gets no separator added.
  if (!rest.empty() && !result.empty() && result.back() != '\\' && result.back() != '/') {
    result += '\\';
  }
  return result + rest;
}

}  // namespace vorlax
