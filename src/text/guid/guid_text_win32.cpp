#include "text/guid/guid_text.h"

#include <windows.h>
#include <objbase.h>

#include <string>

namespace idmint {

namespace {

// Gives the system's text back on every way out, a copy that throws included.
class task_memory_text {
 public:
  explicit task_memory_text(LPOLESTR text) : text_(text) {}
  ~task_memory_text() { CoTaskMemFree(text_); }
  task_memory_text(const task_memory_text&) = delete;
  task_memory_text& operator=(const task_memory_text&) = delete;

 private:
  LPOLESTR text_;
};

}  // namespace

// The text is plain ASCII, which every thread code page maps to itself.

narrow_string guid_to_string(const GUID& guid) {
  LPOLESTR wide = nullptr;
  if (FAILED(StringFromIID(guid, &wide)) || wide == nullptr) return {};
  const task_memory_text release(wide);
  narrow_string result;
  const int count = WideCharToMultiByte(CP_THREAD_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (count > 0) {
    result.assign(static_cast<std::size_t>(count), '\0');
    if (WideCharToMultiByte(CP_THREAD_ACP, 0, wide, -1, &result[0], count, nullptr, nullptr) > 0) {
      result.resize(std::char_traits<char>::length(result.c_str()));
    } else {
      result.clear();
    }
  }
  return result;
}

GUID string_to_guid(const narrow_string& text) {
  GUID guid{};
  const int count = MultiByteToWideChar(CP_THREAD_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (count <= 0) return guid;
  wide_string wide(static_cast<std::size_t>(count), L'\0');
  if (MultiByteToWideChar(CP_THREAD_ACP, 0, text.c_str(), -1, &wide[0], count) <= 0) return guid;
  // IIDFromString may have filled part of the record before it failed.
  if (FAILED(IIDFromString(wide.c_str(), &guid))) guid = GUID{};
  return guid;
}

}  // namespace idmint
