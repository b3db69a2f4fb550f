// Calls must not allocate: a method with up to 48 locals keeps them inside
// its frame, and the frames of nested calls live on the native stack. This
// program replaces the global allocation operators with counting ones, so
// it is a test program of its own.
#include <cstdlib>
#include <new>

#include "vm/interpreter_test_support.h"

// The replacements pair malloc with free on purpose.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
bool g_counting = false;
long g_allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (g_counting) ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (g_counting) ++g_allocations;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace vorlax::test {
namespace {

std::string Locals(int count) {
  std::string text = "  .locals INT32";
  for (int k = 1; k < count; ++k) text += ", INT32";
  return text + "\n";
}

class CallAllocationTest : public InterpreterTest {};

TEST_F(CallAllocationTest, CallsWithUpTo48LocalsAllocateNothing) {
  // deep(n) calls itself n levels down; each level has 48 locals.
  Load("Calls", ".class Calls\n.method \"deep(I)I\" static\n" + Locals(48) + R"(  .args 1
  push_local 1
  if_eq more
  push_int8 0
  return
more:
  push_local 1
  push_int8 1
  sub_int
  call_static "deep(I)I"
  return
.end
.method "main()V" static
  push_int8 100
  call_static "deep(I)I"
  pop
  end
.end
)");
  ASSERT_EQ(Call("Calls", "main()V"), FrameStatus::kDone);  // resolves and caches the references
  ASSERT_TRUE(Errors().empty());
  g_allocations = 0;
  g_counting = true;
  FrameStatus status = Call("Calls", "main()V");
  g_counting = false;
  EXPECT_EQ(status, FrameStatus::kDone);
  EXPECT_EQ(g_allocations, 0);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CallAllocationTest, FortyNineLocalsTakeOneBlockPerCall) {
  Load("Wide", ".class Wide\n.method \"wide()V\" static\n" + Locals(49) + R"(  end
.end
.method "main()V" static
  call_static "wide()V"
  call_static "wide()V"
  end
.end
)");
  ASSERT_EQ(Call("Wide", "main()V"), FrameStatus::kDone);
  g_allocations = 0;
  g_counting = true;
  Call("Wide", "main()V");
  g_counting = false;
  EXPECT_EQ(g_allocations, 2);
}

}  // namespace
}  // namespace vorlax::test
