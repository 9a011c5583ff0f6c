#include "host/reader_build.h"

namespace idmint {
namespace {

// Guarded by the readers' lock, like the pointers.
int g_builds_under_way = 0;

}  // namespace

bool reader_build_under_way() {
  return g_builds_under_way != 0;
}

namespace reader_detail {

build_scope::build_scope() {
  ++g_builds_under_way;
}

build_scope::~build_scope() {
  --g_builds_under_way;
}

}  // namespace reader_detail
}  // namespace idmint
