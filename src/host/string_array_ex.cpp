#include "host/string_array_ex.h"

#include <cstring>
#include <new>

namespace idmint {

STRING_ARRAY_EX::STRING_ARRAY_EX(const module_vector<narrow_string>& strings, bool copy_texts)
    : tagSTRING_ARRAY{0, nullptr}, copies(copy_texts) {
  if (strings.empty()) return;
  module_allocator<tagSTRING_ITEM> item_allocator;
  items = item_allocator.allocate(strings.size());
  for (const narrow_string& text : strings) {
    tagSTRING_ITEM& item = items[count];
    if (!copies) {
      item = {static_cast<ULONG>(text.size()), text.data()};
    } else if (text.empty()) {
      item = {0, nullptr};
    } else {
      char* copy = static_cast<char*>(module_alloc(text.size() + 1));
      if (copy == nullptr) {
        // The record is not counted yet: release what the earlier ones own.
        release();
        throw std::bad_alloc();
      }
      std::memcpy(copy, text.data(), text.size());
      copy[text.size()] = '\0';
      item = {static_cast<ULONG>(text.size()), copy};
    }
    ++count;
  }
}

STRING_ARRAY_EX::~STRING_ARRAY_EX() {
  release();
}

void STRING_ARRAY_EX::release() noexcept {
  if (items != nullptr) {
    if (copies) {
      for (ULONG index = 0; index < count; ++index) {
        if (items[index].length != 0 && items[index].text != nullptr)
          module_free(const_cast<char*>(items[index].text));
      }
    }
    module_free(items);
  }
  count = 0;
  items = nullptr;
}

}  // namespace idmint
