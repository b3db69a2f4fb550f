// Locals, members, statics and their elements: ranges, structure moves,
// the receiver of the me forms, pop order and the element forms.
#include <algorithm>

#include "ops_test_support.h"

namespace vorlax::test {
namespace {

class VariableOpsTest : public OpsTest {
 protected:
  // Assembles the class, calls its "main()V" and returns what the method
  // left on the stack (bottom first), emptying the stack.
  Values RunStack(const std::string& name, const std::string& source) {
    EXPECT_EQ(RunMain(name, source), FrameStatus::kDone);
    Values stack = StackValues();
    vm.stack.Clear();
    return stack;
  }
};

TEST_F(VariableOpsTest, LocalSlotsAndTheirRange) {
  // Slot 0 is me: a store replaces its payload and keeps its type.
  EXPECT_EQ(RunStack("Zero", R"(
.class Zero
.method "main()V" static
  .locals INT32 a, INT32 b
  push_int8 9
  pop_local 0
  push_local 0
  end
.end
)"),
            Values{Typed(OBJECT, 9)});
  EXPECT_EQ(Errors(), Strings{});

  struct Case {
    const char* code;
    const char* error;
  };
  const Case cases[] = {
      {"push_local 3", "Local variable 3 out of range (0..2)"},
      {"push_local 65535", "Local variable 65535 out of range (0..2)"},
      {"push_local 1, 3", "Local variable 1 out of range (0..2)"},  // the run 1..3 passes the end
      {"push_int8 2\n  push_local_idx 3", "Local variable 3 out of range (0..2)"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // A class of its own per case: a loaded class is never read again.
    const std::string name = "Range" + std::to_string(++n);
    EXPECT_EQ(RunStack(name, ".class " + name + "\n.method \"main()V\" static\n  .locals INT32, INT32\n  push_int8 1\n  " +
                                 c.code + "\n  end\n.end\n"),
              Values{Int(1)})
        << "nothing pushed; an index form still takes its index";
    EXPECT_EQ(Errors(), Strings{c.error});
  }

  // A pop out of range takes the value and stores nothing.
  EXPECT_EQ(RunStack("PopRange", R"(
.class PopRange
.method "main()V" static
  .locals INT32 a
  push_int8 5
  push_int8 6
  pop_local 2
  push_local a
  end
.end
)"),
            (Values{Int(5), Int(0)}));
  EXPECT_EQ(Errors(), Strings{"Local variable 2 out of range (0..1)"});
}

TEST_F(VariableOpsTest, StructureMovesOfLocals) {
  // Operand 0x00030004: slots 4, 5 and 6, the first pushed first; a pop
  // stores the top into slot 6.
  EXPECT_EQ(RunStack("Words", R"(
.class Words
.method "main()V" static
  .locals INT32, INT32, INT32, INT32, INT32, INT32 last
  push_int8 1
  push_int8 2
  push_int8 3
  pop_local 4, 3
  push_local last
  push_local 4, 3
  end
.end
)"),
            (Values{Int(3), Int(1), Int(2), Int(3)}));
  EXPECT_EQ(Errors(), Strings{});

  // Each word is a typed store: slot 5 is FLOAT and refuses an integer.
  EXPECT_EQ(RunStack("TypedWords", R"(
.class TypedWords
.method "main()V" static
  .locals INT32, INT32, INT32, INT32, FLOAT, INT32
  push_int8 1
  push_int8 2
  push_int8 3
  pop_local 4, 3
  push_local 4, 3
  end
.end
)"),
            (Values{Int(1), Float(0), Int(3)}));
  EXPECT_EQ(Errors(), Strings{"Can't convert from INT32 to FLOAT"});
}

const char kObjClass[] = R"(
.class Obj
.member INT32 hp = 3
.member INT32 x = 10
.member INT32 y = 20
.member INT32[] list
.member CHAR[] name
.method "get()I"
  push_me hp
  end
.end
.method "put(I)V"
  .locals INT32 v
  .args 1
  push_local v
  pop_me hp
  end
.end
)";

TEST_F(VariableOpsTest, MembersOfObjectsAndOfMe) {
  EXPECT_EQ(RunStack("Mem", std::string(kObjClass) + R"(
.class Mem
.method "main()V" static
  .locals OBJECT o
  new Obj
  pop_local o
  push_int8 42
  push_local o
  pop_member Obj.hp
  push_local o
  push_member Obj.hp
  push_int8 7
  push_local o
  call_method Obj."put(I)V"
  push_local o
  call_method Obj."get()I"
  push_local o
  push_member Obj.x, 2
  end
.end
)"),
            (Values{Int(42), Int(7), Int(10), Int(20)}));
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(VariableOpsTest, MemberFormsRefuseMissingReceivers) {
  struct Case {
    const char* code;
    Values stack;
    const char* error;
  };
  const Case cases[] = {
      {"push_int8 0\n  push_member Obj.hp", {}, "Accessing member variable from a NULL object"},
      {"push_int8 5\n  push_int8 0\n  pop_member Obj.hp", {}, "Accessing member variable from a NULL object"},
      {"push_int8 0\n  push_int8 1\n  push_member_idx Obj.list", {}, "Accessing member variable from a NULL object"},
      {"push_me Obj.hp", {}, "push_me called from static method"},
      {"push_int8 5\n  pop_me Obj.hp", {}, "pop_me called from static method"},
      {"push_int8 1\n  push_me_idx Obj.list", {}, "pop_me called from static method"},
      {"push_int8 1\n  push_int8 1\n  push_me_idx2 Obj.list", {}, "pop_me called from static method"},
      {"push_string \"k\"\n  push_me_key Obj.list", {}, "pop_me called from static method"},
      {"push_int32 3000001\n  push_member Obj.hp", {Int(3)}, "Popped wrong type INT32, expected OBJECT"},
  };
  // One object exists (handle 3000001), so that the wrongly typed handle
  // names it.
  ASSERT_EQ(vm.object_store.CreateObject(Load("Obj", kObjClass)), 3000001);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // A class of its own per case: a loaded class is never read again.
    const std::string name = "Null" + std::to_string(++n);
    std::string source = ".class " + name + "\n.method \"main()V\" static\n  " + c.code + "\n  end\n.end\n";
    EXPECT_EQ(RunStack(name, source), c.stack);
    EXPECT_EQ(Errors(), Strings{c.error});
  }
}

TEST_F(VariableOpsTest, MeFormsLookTheReceiverUpOnEveryUse) {
  // The method deletes its own object: the member is no longer reachable.
  Assemble("Self", R"(
.class Self
.member INT32 hp = 5
.method "run()V"
  push_me hp
  push_local 0
  delete
  push_me hp
  end
.end
)");
  int32_t handle = vm.classes.FindOrLoadClass("Self", true);
  int32_t object = vm.object_store.CreateObject(handle);
  EXPECT_EQ(Call("Self", "run()V", object), FrameStatus::kDone);
  EXPECT_EQ(StackValues(), Values{Int(5)});
  EXPECT_EQ(Errors(), Strings{"push_me called from static method"});
}

TEST_F(VariableOpsTest, StaticsAndTheirMeTwins) {
  EXPECT_EQ(RunStack("Stat", R"(
.class Other
.static INT32 shared = 17
.class Stat
.static INT32 count = 4
.static FLOAT speed = 1.5
.method "main()V" static
  push_static count
  push_static_me count
  push_int8 8
  pop_static_me count
  push_static count
  push_static Other.shared
  push_int8 1
  pop_static speed
  push_static count, 2
  end
.end
)"),
            (Values{Int(4), Int(4), Int(8), Int(17), Int(8), Float(0)}))
      << "a refused store leaves 0";
  EXPECT_EQ(Errors(), Strings{"Can't convert from INT32 to FLOAT"});
}

TEST_F(VariableOpsTest, ElementFormsPopIndexThenObjectThenValue) {
  Values stack = RunStack("Elems", std::string(kObjClass) + R"(
.class Elems
.static INT32[] grid
.method "main()V" static
  .locals OBJECT o, INT32[] a, CHAR[][] words
  # a = new INT32[1..3]; a[2] = 5
  push_int8 3
  push_local a
  dim
  pop_local a
  push_int8 5
  push_int8 2
  pop_local_idx a
  push_int8 2
  push_local_idx a
  # grid = new INT32[1..2, 1..3]; grid[2, 3] = 6, the second index on top
  push_int8 2
  push_int8 3
  push_static grid
  dim2
  pop_static grid
  push_int8 6
  push_int8 2
  push_int8 3
  pop_static_idx2 grid
  push_int8 2
  push_int8 3
  push_static_idx2 grid
  # a member array of an object: o.list = a; o.list[1] = 9
  new Obj
  pop_local o
  push_local a
  push_local o
  pop_member Obj.list
  push_int8 9
  push_local o
  push_int8 1
  pop_member_idx Obj.list
  push_int8 1
  push_local_idx a
  # string keys; the key compares without regard to case
  push_int8 0
  push_local words
  dim
  pop_local words
  push_string "v"
  push_string "Key"
  pop_local_key words
  push_string "KEY"
  push_local_key words
  end
.end
)");
  ASSERT_EQ(stack.size(), 4u);
  EXPECT_EQ(Values(stack.begin(), stack.begin() + 3), (Values{Int(5), Int(6), Int(9)}));
  EXPECT_EQ(stack[3].type, STRING_TYPE);
  EXPECT_EQ(Text(stack[3].payload), "v");
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(VariableOpsTest, OnlySomeLoadsTestTheIndexType) {
  // A FLOAT index with a non-zero payload: the member and static loads of
  // one index test it; the local loads and every store do not.
  struct Case {
    const char* code;
    bool tested;
  };
  const Case cases[] = {
      {"push_float 1.0\n  push_local_idx a", false},
      {"push_float 1.0\n  push_static_idx s", true},
      {"push_float 1.0\n  push_static_me_idx s", true},
      {"push_int8 1\n  push_float 1.0\n  push_static_idx2 g", false},
      {"push_int8 1\n  push_float 1.0\n  push_local_idx2 g2", false},
      {"push_int8 4\n  push_float 1.0\n  pop_static_idx s", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string name = "Index" + std::to_string(++n);
    RunStack(name, ".class " + name + std::string(R"(
.static INT32[] s
.static INT32[] g
.method "main()V" static
  .locals INT32[] a, INT32[] g2
  push_int8 3
  push_local a
  dim
  pop_local a
  push_int8 3
  push_static s
  dim
  pop_static s
  )") + c.code + "\n  end\n.end\n");
    Strings errors = Errors();
    bool typed = std::find(errors.begin(), errors.end(), "Popped wrong type FLOAT, expected INT32") != errors.end();
    EXPECT_EQ(typed, c.tested);
  }
}

// A structure of three words: STRUCT with 3 in the word-count bits.
constexpr ValueType kTriple = StructType(3);

TEST_F(VariableOpsTest, StructureElementsMoveTheirWords) {
  Values stack = RunStack("Structs", R"(
.class Structs
.method "main()V" static
  .locals 0x0031000A points
  push_int8 2
  push_local points
  dim
  pop_local points
  push_int8 7
  push_int8 8
  push_int8 9
  push_int8 2
  pop_local_idx points, 3
  push_int8 2
  push_local_idx points, 3
  push_int8 1
  push_local_idx points, 3
  end
.end
)");
  const ValueType word = ElementType(ARRAY_FLAG | kTriple);
  EXPECT_EQ(stack, (Values{Typed(word, 7), Typed(word, 8), Typed(word, 9), Typed(word, 0), Typed(word, 0),
                           Typed(word, 0)}));
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(VariableOpsTest, StructureMovesOnElementsWithoutWordsAreInternalErrors) {
  // A string's one-byte elements have no words to move.
  EXPECT_EQ(RunStack("NoWords", R"(
.class NoWords
.static CHAR[] text
.method "main()V" static
  .locals CHAR[] s
  push_string "abc"
  pop_local s
  push_int8 1
  push_local_idx s, 2
  push_int8 1
  push_int8 2
  push_int8 1
  pop_local_idx s, 2
  push_string "abc"
  pop_static text
  push_int8 1
  push_static_idx text, 2
  end
.end
)"),
            Values{});
  EXPECT_EQ(Errors(), (Strings{"Internal error (push_local1)", "Internal error (pop_local1)",
                               "Internal error (push_static1)"}));
}

TEST_F(VariableOpsTest, RawLocalReadsStayInsideTheArray) {
  // An integer-key array: the raw read ignores the keys and reads places;
  // outside the bounds it gives the out-of-bounds value without a message.
  EXPECT_EQ(RunStack("Raw", R"(
.class Raw
.method "main()V" static
  .locals INT32[] keyed
  push_local keyed
  dim_int
  pop_local keyed
  push_int8 11
  push_int32 1000
  pop_local_idx keyed
  push_int8 22
  push_int32 2000
  pop_local_idx keyed
  push_int8 1
  push_local_idx keyed
  push_int32 2000
  push_local_idx keyed
  push_int8 1
  push_raw_local_idx keyed
  push_int8 2
  push_raw_local_idx keyed
  push_int32 -1
  push_local keyed
  array_assignoob
  push_int32 1000000
  push_raw_local_idx keyed
  push_int32 -5
  push_raw_local_idx keyed, 2
  end
.end
)"),
            (Values{Int(0), Int(22), Int(11), Int(22), Int(-1), Int(0), Int(0)}));
  EXPECT_EQ(Errors(), Strings{});
}

}  // namespace
}  // namespace vorlax::test
