// fuzz-links: vorlax_prefs
// Scrambled values come from files anyone can edit: the decoder must take
// any text, and whatever it accepts must scramble back to a text that
// decodes to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "prefs/scrambled_value.h"
#include "text/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view stored(reinterpret_cast<const char*>(data), size);
  std::optional<std::string> value = vorlax::UnscrambleValue(stored);
  if (value) {
    if (value->size() > vorlax::kLongestScrambledValue) std::abort();
    if (vorlax::UnscrambleValue(vorlax::ScrambleValue(*value)) != value) std::abort();
  }
  // Decoding any text gives at most one byte per character.
  if (vorlax::DecodeBase64(stored, vorlax::kScrambleBase64).size() > size) std::abort();
  // Plain bytes round-trip through both alphabets.
  for (const vorlax::Base64Alphabet& alphabet : {vorlax::kStandardBase64, vorlax::kScrambleBase64}) {
    std::vector<uint8_t> bytes(data, data + size);
    if (vorlax::DecodeBase64(vorlax::EncodeBase64(bytes, alphabet), alphabet) != bytes) std::abort();
  }
  return 0;
}
