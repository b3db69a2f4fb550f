// A fresh machine per test, with a message sink that records what the machine
// reports and returns, as the debugger does in debug mode without a front-end.
#pragma once
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "messages/messages.h"
#include "vm/vm_state.h"

namespace vorlax::test {

class RecordingSink : public MessageSink {
 public:
  void Error(const std::string& text) override { errors.push_back(text); }
  void Warning(const std::string& text) override { warnings.push_back(text); }
  void Print(uint32_t, const std::string& text) override { prints.push_back(text); }

  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  std::vector<std::string> prints;
};

class VmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Messages::Instance().Reset();
    Messages::Instance().sink = &sink;
  }
  void TearDown() override { Messages::Instance().Reset(); }

  // The record of a handle that must be live.
  ArrayRecord& Array(int32_t handle) {
    ArrayRecord* array = vm.arrays.FindArray(handle);
    if (!array) throw std::runtime_error("no array " + std::to_string(handle));
    return *array;
  }

  // The errors reported since the last call.
  std::vector<std::string> Errors() {
    std::vector<std::string> errors;
    errors.swap(sink.errors);
    return errors;
  }

  // A one-dimensional INT32 array holding the values, bounds lower.. .
  int32_t IntArray(std::vector<int32_t> values, int32_t lower = 1) {
    int32_t handle = vm.arrays.CreateArray(INT32, lower, lower + static_cast<int32_t>(values.size()) - 1);
    for (size_t k = 0; k < values.size(); ++k)
      vm.arrays.SetElement(Array(handle), lower + static_cast<int32_t>(k), values[k]);
    return handle;
  }

  // Every element of a one-dimensional array from lower to upper.
  std::vector<int32_t> Elements(int32_t handle) {
    ArrayRecord& array = Array(handle);
    std::vector<int32_t> values;
    for (int64_t i = array.lower; i <= array.upper; ++i)
      values.push_back(vm.arrays.RawElement(array, static_cast<int32_t>(i)));
    return values;
  }

  std::string Text(int32_t handle) { return vm.arrays.StringText(Array(handle)); }

  RecordingSink sink;
  VmState vm;
};

using Strings = std::vector<std::string>;
using Ints = std::vector<int32_t>;

}  // namespace vorlax::test
