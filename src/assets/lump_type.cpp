/*
 * Maps lump type codes to their LUMP names, file extensions and page labels through two fixed
 * tables, and maps a name or extension back to a code.
 */
#include "assets/lump_type.h"

#include "text/text_compare.h"

namespace vorlax {

namespace {

struct NamedType {
  const char* lump_name;
  const char* extension;
  int32_t type;
};

// The order in which names and extensions are tried.
constexpr NamedType kNamedTypes[] = {
    {"LUMP_PNG", ".png", kLumpPng}, {"LUMP_TIN", ".tin", kLumpTin}, {"LUMP_JPG", ".jpg", kLumpJpg},
    {"LUMP_ZCL", ".zcl", kLumpZcl}, {"LUMP_WAV", ".wav", kLumpWav}, {"LUMP_OGG", ".ogg", kLumpOgg},
    {"LUMP_PIE", ".pie", kLumpPie}, {"LUMP_INI", ".ini", kLumpIni},
};

struct LabelledType {
  int32_t type;
  const char* label;
};

constexpr LabelledType kLabels[] = {
    {kLumpImage, "IMAGE"}, {kLumpCan, "CAN"}, {kLumpZcl, "ZCL"},  {kLumpWav, "WAV"}, {kLumpMp3, "MP3"},
    {kLumpStr, "STR"},     {kLumpJpg, "JPG"}, {kLumpData, "DATA"}, {kLumpPng, "PNG"}, {kLumpTin, "TIN"},
    {kLumpOgg, "OGG"},
};

}  // namespace

int32_t TypeFromName(const std::string& text) {
  for (const NamedType& named : kNamedTypes) {
    if (text == named.lump_name) return named.type;
  }
  // The extension belongs to the file-name part: a dot in a folder name is not one.
  size_t name_start = text.find_last_of("\\/");
  name_start = name_start == std::string::npos ? 0 : name_start + 1;
  size_t dot = text.rfind('.');
  // For "gfx.v2\title" the only dot lies before the name part, so the result is kLumpOther.
  if (dot == std::string::npos || dot < name_start) return kLumpOther;
  // Only the last dot counts and the dot is kept: "a.tar.PNG" gives ".PNG", which matches ".png"
  // ignoring case and yields kLumpPng (15).
  std::string extension = text.substr(dot);
  for (const NamedType& named : kNamedTypes) {
    if (EqualsIgnoringCase(extension, named.extension)) return named.type;
  }
  return kLumpOther;
}

std::string LumpName(int32_t type) {
  for (const NamedType& named : kNamedTypes) {
    if (named.type == type) return named.lump_name;
  }
  return {};
}

std::string LumpExtension(int32_t type) {
  for (const NamedType& named : kNamedTypes) {
    if (named.type == type) return named.extension;
  }
  return {};
}

std::string LumpLabel(int32_t type) {
  // The label table is separate: kLumpPie and kLumpIni have a name and extension but no label,
  // while kLumpImage has a label but no name.
  for (const LabelledType& labelled : kLabels) {
    if (labelled.type == type) return labelled.label;
  }
  return {};
}

}  // namespace vorlax
