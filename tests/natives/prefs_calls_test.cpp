// The INIPrefs calls' reports where the error routine returns: bad handles
// name the handle, calls with a result push none or 0, and nothing else is
// done.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/messages.h"
#include "natives/call_runner.h"
#include "natives/native_groups.h"
#include "natives/native_services.h"
#include "prefs/prefs_table.h"
#include "vm/native_call.h"
#include "vm/vm_state.h"

namespace vorlax {
namespace {

// Records error text as it is and warning text with a prefix, and drops prints. The expected texts
// below therefore carry no error prefix.
class KeepErrors : public MessageSink {
 public:
  void Error(const std::string& text) override { lines.push_back(text); }
  void Warning(const std::string& text) override { lines.push_back("Warning: " + text); }
  void Print(uint32_t, const std::string&) override {}
  std::vector<std::string> lines;
};

class PrefsCallsTest : public ::testing::Test {
 protected:
  // Handle 1 stays valid, while handle 2 is created and then deleted. Its slot remains and reads
  // as null, so slot_count is 2.
  void SetUp() override {
    Messages::Instance().Reset();
    Messages::Instance().sink = &errors_;
    services_.prefs_documents = &table_;
    vm_.native_services = &services_;
    table_.Create();
    table_.Create();
    table_.Delete(2);
  }
  void TearDown() override { Messages::Instance().Reset(); }

  // Results as (type, payload) pairs, bottom first.
  std::vector<Value> Call(SyscallId id, const std::vector<Value>& arguments) {
    // Results keep their types, so the string results can be checked by type as well as payload.
    return testing::RunNativeCall(vm_, SystemCalls(), id, arguments);
  }
  static Value Int(int32_t n) { return Value{INT32, n}; }
  // A STRING_TYPE value whose payload is 0, used both as an argument and as an expected result.
  static Value None() { return Value{STRING_TYPE, 0}; }

  KeepErrors errors_;
  PrefsTable table_;
  NativeServices services_;
  VmState vm_;
};

TEST_F(PrefsCallsTest, BadHandlesAreReportedWithTheirNumber) {
  struct Case {
    SyscallId id;
    std::vector<Value> arguments;  // in script order
    std::string message;
    std::vector<Value> results;
  };
  // A deleted handle that still has a slot is reported as "null" and any other bad handle as
  // "unknown", except that deleting handle 2 again reports "unknown". What a case pushes varies:
  // 0, a string with payload 0, nothing, or for 60050 the -4 argument pushed back.
  const std::vector<Case> cases = {
      {60032, {Int(3)}, "Referencing unknown INIPrefs internal object 3", {Int(0)}},
      {60032, {Int(0)}, "Referencing unknown INIPrefs internal object 0", {Int(0)}},
      {60032, {Int(2)}, "Referencing null INIPrefs internal object 2", {Int(0)}},
      {60036, {Int(2), None(), None(), None(), Int(0)}, "Referencing null INIPrefs internal object 2", {None()}},
      {60038, {Int(-1)}, "Referencing unknown INIPrefs internal object -1", {None()}},
      {60037, {Int(9), None(), None(), None(), Int(1)}, "Referencing unknown INIPrefs internal object 9", {}},
      {60041, {Int(2)}, "Deleting unknown INIPrefs internal object 2", {}},
      {60041, {Int(5)}, "Deleting unknown INIPrefs internal object 5", {}},
      {60050, {Int(2), None(), Int(-4)}, "Referencing null INIPrefs internal object 2", {Int(-4)}},
      {60049, {Int(1)}, "Illegal basic type 1 on call to prefsQuickRead()", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    errors_.lines.clear();
    std::vector<Value> results = Call(c.id, c.arguments);
    // Stops the case before indexing if the counts differ.
    ASSERT_EQ(results.size(), c.results.size());
    for (size_t i = 0; i < results.size(); ++i) {
      EXPECT_EQ(results[i].type, c.results[i].type);
      EXPECT_EQ(results[i].payload, c.results[i].payload);
    }
    EXPECT_EQ(errors_.lines, std::vector<std::string>{c.message});
  }
  // After every case, handle 1 is still valid and no slot has been added or removed.
  EXPECT_EQ(table_.Check(1), PrefsHandleCheck::kValid);
  EXPECT_EQ(table_.slot_count(), 2u);
}

}  // namespace
}  // namespace vorlax
