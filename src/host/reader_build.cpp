#include "host/reader_build.h"

namespace idmint {
namespace reader_detail {

build_scope::build_scope() {
  ++builds_under_way;
}

build_scope::~build_scope() {
  --builds_under_way;
}

}  // namespace reader_detail
}  // namespace idmint
