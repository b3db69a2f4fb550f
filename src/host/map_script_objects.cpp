#include "host/map_script_objects.h"

#include "messages/messages.h"
#include "vm/virtual_machine.h"

namespace vorlax {

int32_t MachineMapObjects::Make(const std::string& class_name) {
  if (!machine_) return 0;
  VmState& vm = machine_->state;
  const int32_t class_handle = vm.classes.FindOrLoadClass(class_name, false);
  if (class_handle == 0) return 0;
  const int32_t object = vm.object_store.CreateObject(class_handle);
  if (object != 0) vm.object_store.LockObject(object, true);
  return object;
}

void MachineMapObjects::SendCreate(int32_t object, const PieObject& record) {
  if (!machine_) return;
  VmState& vm = machine_->state;
  OperandStack& stack = vm.stack;
  stack.PushInt(record.asset);
  stack.PushInt(record.animation);
  stack.PushInt(record.x);
  stack.PushInt(record.y);
  if (record.extra) {
    stack.PushString(std::string_view(*record.extra));
  } else {
    stack.PushString(static_cast<const char*>(nullptr));
  }
  // A class without the handler leaves its arguments unused.
  if (!vm.classes.StartMethodOf(object, kMapObjectCreated)) {
    for (int i = 0; i < 5; ++i) stack.Pop();
  }
}

void MachineMapObjects::Remove(int32_t object) {
  // After a script error the objects are left as they are.
  if (!machine_ || Messages::Instance().error_flag) return;
  VmState& vm = machine_->state;
  // The script may have deleted the object itself.
  if (!vm.object_store.IsLiveObject(object)) return;
  vm.classes.StartMethodOf(object, kMapObjectDeleted);
  vm.object_store.LockObject(object, false);
  vm.object_store.DeleteObject(object, true);
}

}  // namespace vorlax
