#include "system/info/system_info.h"

#include "platform/syscalls.h"

#include <cstdio>

namespace idmint {

narrow_string system_language_code() {
  const LANGID language = platform::syscalls().GetSystemDefaultLangID();
  if (language == 0x0804) return "CHN_PRC";
  if (language == 0x0409) return "EN_US";
  char text[64];
  std::snprintf(text, sizeof(text), "LANG%x", static_cast<unsigned int>(language));
  return text;
}

}  // namespace idmint
