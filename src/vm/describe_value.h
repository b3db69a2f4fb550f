// The one-line description of a Value that stack dumps and the debugger's
// pages print. With html, handles become links to the inspection pages.
#pragma once
#include <string>

#include "vm/value.h"

namespace vorlax {

class VmState;

std::string DescribeValue(const VmState& vm, const Value& value, bool html);

}  // namespace vorlax
