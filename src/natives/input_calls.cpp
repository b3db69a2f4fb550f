// Group 40000: the keyboard and the mouse as the last input poll left them,
// live key tests and the key queue.
#include "natives/native_groups.h"
#include "natives/native_services.h"
#include "vm/native_call.h"

namespace vorlax {
namespace {

// Null without services or an engine; every handler then pushes 0 or does nothing.
EngineCalls* Engine(NativeCall& call) {
  NativeServices* services = call.services();
  return services ? services->engine : nullptr;
}

// A state call: the value, or 0 when no engine is attached.
template <int32_t MouseState::*kField>
void PushMouseField(NativeCall& call) {
  // One instantiation per MouseState field in the table; each reads mouse() as the last poll left
  // it.
  EngineCalls* engine = Engine(call);
  call.PushInt(engine ? engine->mouse().*kField : 0);
}

void ShiftState(NativeCall& call) {
  EngineCalls* engine = Engine(call);
  call.PushInt(engine ? engine->shift_state() : 0);
}

void CtrlState(NativeCall& call) {
  EngineCalls* engine = Engine(call);
  call.PushInt(engine ? engine->ctrl_state() : 0);
}

void KeyState(NativeCall& call) {
  int32_t code = call.PopInt();
  EngineCalls* engine = Engine(call);
  // Pushes 1 only when the engine reports the key; no engine pushes 0.
  call.PushInt(engine && engine->KeyState(code) ? 1 : 0);
}

void ClearMouseEvents(NativeCall& call) {
  // Without an engine nothing is cleared.
  if (EngineCalls* engine = Engine(call)) engine->mouse().ClearEvents();
}

void PopKey(NativeCall& call) {
  EngineCalls* engine = Engine(call);
  // No engine pushes 0; otherwise PopKey's result.
  call.PushInt(engine ? engine->PopKey() : 0);
}

void PushKey(NativeCall& call) {
  int32_t code = call.PopInt();
  EngineCalls* engine = Engine(call);
  // A code of 0 is dropped, so it never enters the queue; no engine drops every code.
  if (engine && code != 0) engine->PushKey(code);
}

// Each mouse entry is the same template bound to a different field of MouseState.
constexpr NativeCallEntry kInputCalls[] = {
    {40008, PushMouseField<&MouseState::x>},
    {40009, PushMouseField<&MouseState::y>},
    {40010, PushMouseField<&MouseState::left_down>},
    {40011, PushMouseField<&MouseState::right_down>},
    {40012, PushMouseField<&MouseState::press_event>},
    {40013, PushMouseField<&MouseState::second_press_event>},
    {40023, PushMouseField<&MouseState::left_double_click>},
    {40024, PushMouseField<&MouseState::right_double_click>},
    {40027, PushMouseField<&MouseState::wheel_steps>},
    {40016, ClearMouseEvents},
    {40025, PopKey},
    {40026, PushKey},
    {40007, KeyState},
    {40004, ShiftState},
    {40005, CtrlState},
};

}  // namespace

NativeCallTable InputCalls() { return kInputCalls; }

}  // namespace vorlax
