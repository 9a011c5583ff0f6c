// The upper case the registry gives a UTF-16 unit when it compares key and
// value names: a table of its own, not a general Unicode mapping. It maps a
// unit only where the simple case mappings go both ways, so the final sigma
// and the dotless i keep names of their own (ς is not σ, ı is not I), and a
// surrogate stands for itself.
#pragma once

#include "runtime/allocation.h"

namespace idmint {

wide_char registry_upper_case(wide_char unit);

}  // namespace idmint
