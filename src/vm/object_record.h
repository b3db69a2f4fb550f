// The record of one script object: its class and its member Values.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "vm/value.h"

namespace vorlax {

struct ObjectRecord {
  // Members 1..M; place 0 of the block holds no member. Objects with fewer
  // than this many members keep them inside the record.
  static constexpr int32_t kInlineMembers = 50;

  // The class record's own name: classes are never unloaded, so the text
  // outlives every object of the class.
  const std::string* class_name = nullptr;
  int32_t class_handle = 0;
  int32_t handle = 0;
  int32_t member_count = 0;
  int32_t lock_count = 0;
  bool mark = false;
  // Set while DeleteObject runs its destructor and ends its threads: a
  // second deletion from that code does nothing.
  bool being_deleted = false;
  std::array<Value, kInlineMembers> inline_members{};
  // M + 1 Values for classes with 50 members or more.
  std::unique_ptr<Value[]> member_block;

  Value* members() { return member_block ? member_block.get() : inline_members.data(); }
  const Value* members() const { return member_block ? member_block.get() : inline_members.data(); }
  const std::string& ClassName() const {
    static const std::string kUnknown = "(unknown)";
    return class_name ? *class_name : kUnknown;
  }
};

}  // namespace vorlax
