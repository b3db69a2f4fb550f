// A tile map's script objects on the script machine: made from their class
// by name, told onCreate with the record's values, and told onDelete when
// the map goes.
#pragma once
#include <cstdint>
#include <string>

#include "graphics/tile_map_stage.h"

namespace vorlax {

class VirtualMachine;

inline constexpr char kMapObjectCreated[] = "onCreate(SAssetID;IIIC[)V";
inline constexpr char kMapObjectDeleted[] = "onDelete()V";

class MachineMapObjects : public MapScriptObjects {
 public:
  // Null until the engine has a machine: nothing is made then.
  void set_machine(VirtualMachine* machine) { machine_ = machine; }

  int32_t Make(const std::string& class_name) override;
  void SendCreate(int32_t object, const PieObject& record) override;
  void Remove(int32_t object) override;

 private:
  VirtualMachine* machine_ = nullptr;
};

}  // namespace vorlax
