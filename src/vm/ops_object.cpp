// Objects and classes: creation and deletion, class queries, method calls,
// script starts and callbacks. Which method of which class runs is the
// class table's decision (CallMethod); the instructions take the receiver
// from the stack or the frame and carry out the start modes.
#include <string>

#include "messages/messages.h"
#include "vm/class_table.h"
#include "vm/interpreter.h"
#include "vm/object_store.h"
#include "vm/opcodes.h"
#include "vm/ops_storage.h"

namespace vorlax {

namespace {

// --- Objects -----------------------------------------------------------------------

void ExecuteNew(Interpreter& in) {
  int32_t entry = in.FetchWord();
  int32_t class_handle = in.vm.classes.ResolveClassRef(in.current_class(), entry);
  int32_t object = class_handle != 0 ? in.vm.object_store.CreateObject(class_handle) : 0;
  in.stack.Push(OBJECT, object);
}

// Creates the object and runs its "_new_()V" as a nested call when the
// class has one. The new object is the callee frame's receiver while the
// constructor runs, which keeps it alive through a collection before it is
// on the stack.
void ExecuteNewExpr(Interpreter& in) {
  int32_t class_handle = in.stack.PopPayload();
  int32_t object = in.vm.object_store.NewObject(class_handle);
  in.stack.Push(OBJECT, object);
}

void ExecuteDelete(Interpreter& in) {
  int32_t object = PopObjectHandle(in.stack);
  if (object != 0) in.vm.object_store.DeleteObject(object, true);
}

// --- Classes -----------------------------------------------------------------------

// class_handle: the referenced class, loaded when its class file exists; 0
// without an error when there is no such class.
void ExecuteClassHandle(Interpreter& in) {
  int32_t entry = in.FetchWord();
  ClassRecord& record = in.current_class();
  const int32_t count = record.RefCount();
  if (entry < 0 || entry > count) {
    FatalError("Class ref %d out of range (%d..%d)\n", entry, 0, count);
    in.stack.PushInt(0);
    return;
  }
  if (entry == 0 || record.refs[static_cast<size_t>(entry)].type != REF_CLASS) {
    FatalError("Class ref %d does not contains a valid Class\n", entry);
    in.stack.PushInt(0);
    return;
  }
  int32_t handle = record.refs[static_cast<size_t>(entry)].resolved_class;
  if (handle == 0) {
    const char* name = in.vm.classes.StringAt(record, record.refs[static_cast<size_t>(entry)].nameI);
    // Loading may run scripts, but the record never moves and its reference
    // table never changes size.
    handle = name ? in.vm.classes.FindOrLoadClass(name, false) : 0;
    if (handle != 0) record.refs[static_cast<size_t>(entry)].resolved_class = handle;
  }
  in.stack.PushInt(handle);
}

void ExecuteClassNameHandle(Interpreter& in) {
  std::string name = in.stack.PopString();
  in.stack.PushInt(name.empty() ? 0 : in.vm.classes.FindOrLoadClass(name, false));
}

void ExecuteClassName(Interpreter& in) {
  int32_t handle = in.stack.PopPayload();
  if (handle > kObjectHandleBase && handle <= kObjectHandleLimit) {
    const ObjectRecord* object = in.vm.object_store.FindObject(handle);
    handle = object ? object->class_handle : 0;
  }
  in.stack.PushString(std::string_view(in.vm.classes.ClassNameOf(handle)));
}

void ExecuteClassType(Interpreter& in) {
  const ObjectRecord* object = in.vm.object_store.FindObject(in.stack.PopPayload());
  in.stack.PushInt(object ? object->class_handle : 0);
}

void ExecuteIsFrom(Interpreter& in) {
  int32_t ancestor = in.stack.PopPayload();
  const ObjectRecord* object = in.vm.object_store.FindObject(in.stack.PopPayload());
  in.stack.PushInt(object && in.vm.classes.IsFrom(object->class_handle, ancestor) ? 1 : 0);
}

// --- Calls and starts --------------------------------------------------------------

enum class Receiver { kNone, kPopped, kMe };

// The receiver of a call or start; false after "... from NULL object" for
// a popped 0 handle.
template <Receiver R>
bool TakeReceiver(Interpreter& in, const char* null_message, int32_t& object) {
  object = 0;
  if constexpr (R == Receiver::kMe) {
    object = in.frame().me;
  } else if constexpr (R == Receiver::kPopped) {
    object = PopObjectHandle(in.stack);
    if (object == 0) {
      FatalError("%s", null_message);
      return false;
    }
  }
  return true;
}

template <Receiver R, bool kParent>
void ExecuteCall(Interpreter& in) {
  int32_t entry = in.FetchWord();
  int32_t object = 0;
  if (!TakeReceiver<R>(in, "calling method from NULL object", object)) return;
  in.vm.classes.CallMethod(in.frame().class_handle, entry, object, kModeCall, R == Receiver::kNone, kParent);
}

// Mode 0 calls; 1 starts; 2 starts and pushes the thread's handle; 3 starts
// and makes the caller wait until the new thread is gone. Other modes start
// as 1 does.
template <Receiver R, bool kParent>
void ExecuteStart(Interpreter& in) {
  const int32_t mode = in.FetchByte();
  const int32_t entry = in.FetchWord();
  int32_t object = 0;
  int32_t thread = 0;
  if (TakeReceiver<R>(in, "starting script from NULL object", object))
    thread = in.vm.classes.CallMethod(in.frame().class_handle, entry, object, mode, R == Receiver::kNone, kParent);
  if (mode == kModeStartPush) {
    in.stack.PushInt(thread);
  } else if (mode == kModeStartWait && thread != 0) {
    in.thread().wait_thread = thread;
    in.frame().status = FrameStatus::kYield;
  }
}

// The first class from `class_handle` up that defines `descriptor` as a
// static method with code, and its code index; 0 when none does.
int32_t FindStaticInChain(ClassTable& classes, int32_t class_handle, const std::string& descriptor,
                          int32_t& found_class) {
  for (int32_t steps = 0; steps < classes.entry_count() && class_handle != 0; ++steps) {
    const ClassRecord* record = classes.Find(class_handle);
    if (!record) return 0;
    int32_t entry = classes.FindMethodRef(*record, descriptor);
    if (entry != 0) {
      const RefEntry& ref = record->refs[static_cast<size_t>(entry)];
      if ((ref.flags & METHOD_STATIC) && ref.dataI != 0) {
        found_class = class_handle;
        return ref.dataI;
      }
    }
    class_handle = record->parent;
  }
  return 0;
}

// start_callback and call_callback: start the method named by a descriptor
// on an object (searching its class and ancestors) or the static method of
// a class (searching it and its ancestors). The caller does not wait.
void ExecuteCallback(Interpreter& in) {
  std::string descriptor = in.stack.PopString();
  int32_t scope = in.stack.PopPayload();
  if (in.vm.object_store.IsLiveObject(scope)) {
    in.vm.classes.StartMethodOf(scope, descriptor);
    return;
  }
  if (in.vm.classes.IsClassHandle(scope)) {
    int32_t found_class = 0;
    int32_t code = FindStaticInChain(in.vm.classes, scope, descriptor, found_class);
    if (code != 0) in.StartThread(found_class, 0, code);
    return;
  }
  FatalError("callback scope not a object or class");
}

}  // namespace

void RegisterObjectOps(Interpreter& in) {
  in.SetOpcode(OP_NEW, ExecuteNew);
  in.SetOpcode(OP_NEW_EXPR, ExecuteNewExpr);
  in.SetOpcode(OP_DELETE, ExecuteDelete);

  in.SetOpcode(OP_CLASS_HANDLE, ExecuteClassHandle);
  in.SetOpcode(OP_CLASSNAME_HANDLE, ExecuteClassNameHandle);
  in.SetOpcode(OP_CLASS_NAME, ExecuteClassName);
  in.SetOpcode(OP_CLASS_TYPE, ExecuteClassType);
  in.SetOpcode(OP_IS_FROM, ExecuteIsFrom);

  in.SetOpcode(OP_CALL_STATIC, ExecuteCall<Receiver::kNone, false>);
  in.SetOpcode(OP_CALL_METHOD, ExecuteCall<Receiver::kPopped, false>);
  in.SetOpcode(OP_CALL_ME, ExecuteCall<Receiver::kMe, false>);
  in.SetOpcode(OP_CALL_PARENT, ExecuteCall<Receiver::kPopped, true>);
  in.SetOpcode(OP_START_STATIC, ExecuteStart<Receiver::kNone, false>);
  in.SetOpcode(OP_START_METHOD, ExecuteStart<Receiver::kPopped, false>);
  in.SetOpcode(OP_START_ME, ExecuteStart<Receiver::kMe, false>);
  in.SetOpcode(OP_START_PARENT, ExecuteStart<Receiver::kPopped, true>);

  in.SetOpcode(OP_START_CALLBACK, ExecuteCallback);
  in.SetOpcode(OP_CALL_CALLBACK, ExecuteCallback);
}

}  // namespace vorlax
