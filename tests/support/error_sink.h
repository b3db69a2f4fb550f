// A message sink that keeps the errors reported to it and drops the rest.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "messages/messages.h"

namespace vorlax::testing {

class ErrorSink : public MessageSink {
 public:
  void Error(const std::string& text) override { errors.push_back(text); }
  void Warning(const std::string&) override {}
  void Print(uint32_t, const std::string&) override {}
  std::vector<std::string> errors;
};

}  // namespace vorlax::testing
