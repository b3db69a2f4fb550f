// The table of native call groups: registration order, id blocks, the ids
// that stay empty, and the call tables of the groups that are built.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "natives/native_groups.h"
#include "vm/native_call.h"

namespace vorlax {
namespace {

// Lists ids by registration slot, from 0 up to size() - 1, so the result follows the order of
// registration.
std::vector<SyscallId> RegisteredIds(const SyscallRegistry& registry) {
  std::vector<SyscallId> ids;
  for (size_t k = 0; k < registry.size(); ++k) ids.push_back(registry.IdAt(static_cast<int32_t>(k)));
  return ids;
}

// The order is fixed rather than ascending; 110000, for example, follows 160000. Each group's
// first id must be a multiple of kNativeGroupSize and each name must be unique.
TEST(NativeGroupsTest, GroupsComeInTheirFixedOrderInBlocksOfTenThousand) {
  std::vector<SyscallId> firsts;
  std::set<std::string> names;
  for (const NativeGroup& group : NativeGroups()) {
    firsts.push_back(group.first_id);
    EXPECT_EQ(group.first_id % kNativeGroupSize, 0) << group.name;
    EXPECT_TRUE(names.insert(group.name).second) << group.name;
  }
  EXPECT_EQ(firsts, (std::vector<SyscallId>{20000, 60000, 120000, 140000, 150000, 160000, 110000, 30000, 40000, 90000,
                                            100000, 80000, 180000}));
}

TEST(NativeGroupsTest, EveryIdLiesInItsGroupsBlockAndNoneIsRegisteredTwice) {
  // The seen set is shared across all groups, so an id registered by two different groups is also
  // caught.
  std::set<SyscallId> seen;
  for (const NativeGroup& group : NativeGroups()) {
    auto check = [&](SyscallId id) {
      EXPECT_GE(id, group.first_id) << group.name;
      EXPECT_LT(id, group.first_id + kNativeGroupSize) << group.name;
      // The range check covers both empty ids and ids that have a call.
      EXPECT_TRUE(seen.insert(id).second) << group.name << " registers " << id << " twice";
    };
    for (SyscallId id : group.empty_ids) check(id);
    // Groups whose calls are null add only their empty ids.
    if (group.calls)
      for (const NativeCallEntry& entry : group.calls()) {
        check(entry.id);
        EXPECT_NE(entry.handler, nullptr) << entry.id;
      }
  }
}

TEST(NativeGroupsTest, TheEmptyIdsAreRegisteredWithTheEmptyHandler) {
  SyscallRegistry registry;
  // Uses the full registration, so these ids must resolve to EmptySyscall there.
  RegisterAllSyscalls(registry);
  for (SyscallId id : {60008, 60009, 60016, 120004, 180002, 180003, 180004, 180005, 180006})
    EXPECT_EQ(registry.HandlerAt(registry.FindSyscall(id)), EmptySyscall) << id;
}

// The two handlers push different values, so the handler found for an id can be told apart.
void PushOne(NativeCall& call) { call.PushInt(1); }
void PushTwo(NativeCall& call) { call.PushInt(2); }

// Listed out of id order, to show that registration keeps the table's order.
constexpr NativeCallEntry kFirstCalls[] = {{10001, PushOne}, {10000, PushTwo}};
NativeCallTable FirstCalls() { return kFirstCalls; }
// Tries to replace its own empty id.
constexpr NativeCallEntry kSecondCalls[] = {{20005, PushOne}, {20000, PushOne}};
NativeCallTable SecondCalls() { return kSecondCalls; }
// Id 20005 is also in SecondCalls.
constexpr SyscallId kSecondEmpty[] = {20005};

TEST(NativeGroupsTest, GroupsRegisterInOrderWithTheirEmptyIdsFirst) {
  // A {} entry means no empty ids, and a nullptr in place of a table marks a group that is not
  // built.
  const NativeGroup groups[] = {
      {"first", 10000, {}, FirstCalls},
      {"not built", 30000, {}, nullptr},
      {"second", 20000, kSecondEmpty, SecondCalls},
  };
  SyscallRegistry registry;
  RegisterNativeGroups(registry, groups);
  // Ids 10001 and 10000 keep their table order. The unbuilt group registers nothing. The second
  // group's empty id comes first, and its table entry for 20005 adds no second slot.
  EXPECT_EQ(RegisteredIds(registry), (std::vector<SyscallId>{10001, 10000, 20005, 20000}));
  // The later table entry does not replace the empty handler.
  EXPECT_EQ(registry.HandlerAt(registry.FindSyscall(20005)), EmptySyscall) << "the empty id stays empty";
  EXPECT_EQ(registry.HandlerAt(registry.FindSyscall(10000)), PushTwo);
}

TEST(NativeGroupsTest, TheDisplayGroupsRegisterTheirCallsInTheirOrder) {
  // Collects ids in table order without registering them.
  auto ids = [](NativeCallTable table) {
    std::vector<SyscallId> out;
    for (const NativeCallEntry& entry : table) out.push_back(entry.id);
    return out;
  };
  EXPECT_EQ(ids(InputCalls()), (std::vector<SyscallId>{40008, 40009, 40010, 40011, 40012, 40013, 40023,
                                                      40024, 40027, 40016, 40025, 40026, 40007, 40004,
                                                      40005}));
  EXPECT_EQ(ids(TimeCalls()), (std::vector<SyscallId>{150001, 150002, 150003, 150004}));
  EXPECT_EQ(ids(WindowCalls()), (std::vector<SyscallId>{90001, 90002, 90003, 90006, 90007, 90008, 90009,
                                                       90010, 90012, 90013, 90014, 90015, 90016, 90017}));
  EXPECT_EQ(ids(DrawingCalls()), (std::vector<SyscallId>{100001, 100002, 100003, 100004}));
}

}  // namespace
}  // namespace vorlax
