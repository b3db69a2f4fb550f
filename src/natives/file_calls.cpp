// Group 20000: files. Scripts open files and streams over byte arrays and
// assets, read and write lines, numbers and blocks, and manage files and
// folders: existence, deletion, copies and moves, attributes, listings, the
// current folder, drives, file dialogs and volume aliases. The streams live
// in the game's FileStreams table; the path calls in scriptlib/file_library.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "assets/asset_manager.h"
#include "natives/native_groups.h"
#include "natives/native_services.h"
#include "scriptlib/file_library.h"
#include "scriptlib/file_streams.h"
#include "vm/array_record.h"
#include "vm/native_call.h"

namespace vorlax {
namespace {

// Null without services; every stream handler then pushes a fixed fallback or does nothing.
FileStreams* Streams(NativeCall& call) {
  NativeServices* services = call.services();
  return services ? services->file_streams : nullptr;
}

// The bytes of an array's elements, never past its data block.
std::span<const uint8_t> ElementBytes(const ArrayRecord& array) {
  // A two-dimensional array counts rows times columns from byte 0; a one-dimensional one skips
  // front_slack elements first.
  const bool two_d = array.dimensions == 2;
  const int64_t elements = two_d ? array.rows() * array.count() : array.count();
  const int64_t offset = two_d ? 0 : int64_t{array.front_slack} * array.element_size;
  // The data block holds 32-bit words, so its byte size is four times the word count.
  const int64_t block = static_cast<int64_t>(array.data.size()) * 4;
  // An offset outside the block gives an empty span rather than a pointer past the data.
  if (offset < 0 || offset >= block) return {};
  // Clamped to what the block holds: 10 words (40 bytes), front_slack 2, 4-byte elements and a
  // count of 12 give offset 8 and min(48, 32) = 32 bytes.
  const int64_t size = std::min(elements * array.element_size, block - offset);
  return {array.bytes() + offset, static_cast<size_t>(size)};
}

// An array argument's bytes; none for handle 0 or a dead handle (reported).
std::optional<std::span<const uint8_t>> PopArrayBytes(NativeCall& call, ValueType type) {
  const int32_t handle = call.PopTyped(type);
  // Handle 0 skips the lookup, so it is turned away with no message at all.
  const ArrayRecord* array = handle != 0 ? call.Array(handle) : nullptr;
  if (!array) return std::nullopt;
  return ElementBytes(*array);
}

void Open(NativeCall& call) {
  // The mode is the last argument, so it is popped first.
  const int32_t mode = call.PopInt();
  const std::optional<std::string> path = call.PopOptionalString();
  FileStreams* streams = Streams(call);
  // Pushes 0 when there is no stream table or the path is null; otherwise Open's handle.
  call.PushInt(streams && path ? streams->Open(*path, mode) : 0);
}

void ReadLine(NativeCall& call) {
  const int32_t handle = call.PopInt();
  FileStreams* streams = Streams(call);
  // No stream table pushes an absent string.
  call.PushOptionalString(streams ? streams->ReadLine(handle) : std::nullopt);
}

void IsEof(NativeCall& call) {
  const int32_t handle = call.PopInt();
  FileStreams* streams = Streams(call);
  // No stream table reports end of file, so a script loop waiting on it ends rather than running
  // on.
  call.PushInt(!streams || streams->IsEof(handle) ? 1 : 0);
}

void Close(NativeCall& call) {
  const int32_t handle = call.PopInt();
  if (FileStreams* streams = Streams(call)) streams->Close(handle);
}

void WriteString(NativeCall& call) {
  const std::optional<std::string> text = call.PopOptionalString();
  const int32_t handle = call.PopInt();
  FileStreams* streams = Streams(call);
  // A null string writes nothing.
  if (streams && text) streams->WriteString(handle, *text);
}

void IsFile(NativeCall& call) { call.PushInt(IsFileResult(call.PopString())); }

void Delete(NativeCall& call) { call.PushInt(DeleteResult(call.PopString())); }

void ChooseFileCall(NativeCall& call) {
  // A nonzero flag asks for a save dialog, zero for an open dialog.
  const int32_t save = call.PopInt();
  const std::string title = call.PopString();
  call.PushOptionalString(ChooseFile(title, save != 0));
}

void WriteBits(NativeCall& call) {
  const int32_t handle = call.PopInt();
  const int32_t value = call.PopInt();
  const int32_t bits = call.PopInt();
  // The stack holds bits, value, handle from bottom to top; WriteBits takes them in the order
  // bits, value.
  if (FileStreams* streams = Streams(call)) streams->WriteBits(handle, bits, value);
}

void ReadBits(NativeCall& call) {
  const int32_t handle = call.PopInt();
  const int32_t bits = call.PopInt();
  FileStreams* streams = Streams(call);
  // No stream table reads as 0.
  call.PushInt(streams ? streams->ReadBits(handle, bits) : 0);
}

void Seek(NativeCall& call) {
  const int32_t handle = call.PopInt();
  const int32_t origin = call.PopInt();
  const int32_t offset = call.PopInt();
  // Seek takes offset before origin, the reverse of the popping order.
  if (FileStreams* streams = Streams(call)) streams->Seek(handle, offset, origin);
}

void Tell(NativeCall& call) {
  const int32_t handle = call.PopInt();
  FileStreams* streams = Streams(call);
  // No stream table reports -1 as the position.
  call.PushInt(streams ? streams->Tell(handle) : -1);
}

void ReadBlock(NativeCall& call) {
  const int32_t handle = call.PopInt();
  const int32_t count = call.PopInt();
  const int32_t kind = call.PopInt();
  FileStreams* streams = Streams(call);
  // Without a stream table, a default-constructed BlockRead goes through the switch below.
  const BlockRead block = streams ? streams->ReadBlock(handle, kind, count) : BlockRead{};
  // Kind 1 makes BYTE, 2 INT32 and 4 CHAR arrays.
  const ValueType element_type = kind == 1 ? BYTE : kind == 2 ? INT32 : CHAR;
  switch (block.status) {
    case BlockRead::Status::kNoStream:
      // No stream gives an untyped array value with handle 0.
      call.Push(Value{ARRAY_FLAG, 0});
      return;
    case BlockRead::Status::kBadKind:
      call.Error("readBlock() not implemented for type %d", kind);
      call.Push(Value{ARRAY_FLAG, 0});
      return;
    case BlockRead::Status::kEmpty:
      // An empty read gives a typed array value with handle 0, not an array of length 0.
      call.Push(Value{ARRAY_FLAG | element_type, 0});
      return;
    case BlockRead::Status::kArray:
      break;
  }
  // A CHAR array has one element more: the end after the bytes read.
  const int64_t upper = int64_t{block.elements} + (element_type == CHAR ? 1 : 0);
  if (upper > INT32_MAX) {
    // Too large for any array: the machine's own message, and no array.
    call.PushNewArray(element_type, nullptr, block.elements);
    return;
  }
  // A one-dimensional array sized by upper; the bytes read are copied to its start below.
  const int32_t array_handle = call.NewArray(element_type, 1, static_cast<int32_t>(upper));
  // Copies only when the array was made and something was read.
  if (array_handle != 0 && !block.bytes.empty()) {
    if (ArrayRecord* array = call.Array(array_handle)) {
      std::memcpy(array->bytes(), block.bytes.data(), block.bytes.size());
    }
  }
  // The handle is pushed even when NewArray gave 0.
  call.Push(Value{ARRAY_FLAG | element_type, array_handle});
}

void WriteBlock(NativeCall& call) {
  // The stack holds an integer, the array, then the handle; the integer is popped and discarded.
  const int32_t handle = call.PopInt();
  // Any element type is accepted, and its elements are written as raw bytes.
  const std::optional<std::span<const uint8_t>> bytes = PopArrayBytes(call, ANY);
  call.PopInt();
  FileStreams* streams = Streams(call);
  // A missing table or an absent or dead array writes nothing.
  if (streams && bytes) streams->WriteBlock(handle, *bytes);
}

void SplitPath(NativeCall& call) {
  // Pushes one string per part in order; the number of results is however many parts
  // SplitPathParts returns.
  for (const std::string& part : SplitPathParts(call.PopString())) call.PushString(part);
}

void Move(NativeCall& call) {
  // The destination is the last argument and comes off first; the script passes from, then to.
  const std::string to = call.PopString();
  const std::string from = call.PopString();
  call.PushInt(MoveResult(from, to));
}

void ListFilesCall(NativeCall& call) {
  const std::string pattern = call.PopString();
  const int32_t kind = call.PopInt();
  std::vector<int32_t> names;
  // Each name becomes a script string first; the array then holds those string handles.
  for (const std::string& name : ListFiles(kind, pattern)) names.push_back(call.NewString(name));
  // The result is an array of string handles, one per listed name.
  call.PushNewArray(NESTED_FLAG | CHAR, names.data(), static_cast<int32_t>(names.size()));
}

void FileInfoCall(NativeCall& call) {
  const std::string path = call.PopString();
  const int32_t what = call.PopInt();
  // Nothing is pushed when FileInfo has no value for the request.
  if (std::optional<int32_t> value = FileInfo(what, path)) call.PushInt(*value);
}

void Copy(NativeCall& call) {
  const std::string to = call.PopString();
  const std::string from = call.PopString();
  call.PushInt(CopyResult(from, to));
}

void FullPathCall(NativeCall& call) { call.PushOptionalString(FullPath(call.PopString())); }

void MakePath(NativeCall& call) { call.PushInt(MakePathResult(call.PopString())); }

void GetCurrentDirectory(NativeCall& call) { call.PushString(CurrentFolder()); }

void SetCurrentDirectory(NativeCall& call) { call.PushInt(SetCurrentDirectoryResult(call.PopString())); }

// RecycleFile's outcome is not reported; nothing is pushed.
void Recycle(NativeCall& call) { RecycleFile(call.PopString()); }

void OpenMemory(NativeCall& call) {
  const int32_t length = call.PopInt();
  // Only a byte array is accepted here; the length argument is passed on separately from the
  // bytes.
  const std::optional<std::span<const uint8_t>> bytes = PopArrayBytes(call, ARRAY_FLAG | BYTE);
  FileStreams* streams = Streams(call);
  // Pushes 0 without a table or a usable array.
  call.PushInt(streams && bytes ? streams->OpenMemory(*bytes, length) : 0);
}

void SetAttributesCall(NativeCall& call) {
  const int32_t flags = call.PopInt();
  const std::string path = call.PopString();
  const int32_t what = call.PopInt();
  // The stack holds what, path, flags from bottom to top; SetAttributesOf takes them in that
  // order.
  SetAttributesOf(what, path, flags);
}

void Drives(NativeCall& call) {
  // The pushed array always has 26 elements, whatever ListDrives returns.
  const std::array<int32_t, 26> types = DriveTypes(ListDrives());
  call.PushNewArray(INT32, types.data(), static_cast<int32_t>(types.size()));
}

void AliasVolume(NativeCall& call) {
  const std::string alias = call.PopString();
  const int32_t drive_type = call.PopInt();
  const std::string label = call.PopString();
  // The stack holds label, drive type, alias from bottom to top.
  call.PushInt(AliasVolumeResult(label, drive_type, alias));
}

void OpenAsset(NativeCall& call) {
  const int32_t id = call.PopInt();
  NativeServices* services = call.services();
  AssetManager* assets = services ? services->assets : nullptr;
  FileStreams* streams = Streams(call);
  // The asset is looked up only when both the manager and the stream table exist.
  LoadedAsset* asset = assets && streams ? assets->Get(id) : nullptr;
  int32_t handle = 0;
  if (asset) {
    // The asset stays in the cache while the stream reads its bytes.
    ++asset->use_count;
    // OpenBlock receives the action that undoes the increment; until it runs, use_count stays
    // raised.
    handle = streams->OpenBlock(asset->bytes(), asset->size, id, [asset] { --asset->use_count; });
  }
  // Reports both a missing asset and a failed OpenBlock, and pushes 0 in either case.
  if (handle == 0) call.Error("Can't open File Asset %d", id);
  call.PushInt(handle);
}

// Maps script call numbers to handlers; 20001 to 20029 with none skipped.
constexpr NativeCallEntry kFileCalls[] = {
    {20001, Open},          {20002, ReadLine},          {20003, IsEof},
    {20004, Close},         {20005, WriteString},       {20006, IsFile},
    {20007, Delete},        {20008, ChooseFileCall},    {20009, WriteBits},
    {20010, ReadBits},      {20011, Seek},              {20012, Tell},
    {20013, ReadBlock},     {20014, WriteBlock},        {20015, SplitPath},
    {20016, Move},          {20017, ListFilesCall},     {20018, FileInfoCall},
    {20019, Copy},          {20020, FullPathCall},      {20021, MakePath},
    {20022, GetCurrentDirectory}, {20023, SetCurrentDirectory}, {20024, Recycle},
    {20025, OpenMemory},    {20026, SetAttributesCall}, {20027, Drives},
    {20028, AliasVolume},   {20029, OpenAsset},
};

}  // namespace

NativeCallTable FileCalls() { return kFileCalls; }

}  // namespace vorlax
