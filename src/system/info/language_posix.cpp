// The system language on POSIX systems: the process's locale for messages
// (LC_ALL, else LC_MESSAGES, else LANG), without its code set and modifier,
// mapped to a Windows language identifier by ICU. The C and POSIX locales, no
// locale at all and a locale with no Windows identifier read as 0x0409
// (English, United States), as Wine reads them.
#include "platform/syscalls.h"

#include <unicode/uloc.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace idmint::posix {
namespace {

constexpr LANGID english_united_states = 0x0409;

const char* messages_locale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return nullptr;
}

}  // namespace

LANGID GetSystemDefaultLangID() {
  const char* locale = messages_locale();
  if (locale == nullptr) return english_united_states;
  // language[_territory][.codeset][@modifier]: ICU takes the first two.
  char name[ULOC_FULLNAME_CAPACITY];
  const std::size_t length = std::strcspn(locale, ".@");
  if (length == 0 || length >= sizeof(name)) return english_united_states;
  std::memcpy(name, locale, length);
  name[length] = '\0';
  if (std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0) return english_united_states;
  const std::uint32_t lcid = ::uloc_getLCID(name);
  const LANGID language = static_cast<LANGID>(lcid & 0xFFFFu);
  return language == 0 ? english_united_states : language;
}

}  // namespace idmint::posix
