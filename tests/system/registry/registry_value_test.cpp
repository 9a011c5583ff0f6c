// Registry values written and read back in the real registry: Wine's on
// Windows, the SQLite stores natively (in a temporary place).
#include "system/registry/registry.h"

#include "platform/syscalls.h"
#include "support/allocation_failure.h"
#include "support/syscall_override.h"
#include "system/registry/registry_test_key.h"
#include "text/ascii_case.h"
#include "text/utf/utf_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace idmint {
namespace {

using test::hex_bytes;
using test::hex_units;
using test::wide_of;

struct raw_value {
  std::int32_t status;
  std::uint32_t type;
  std::string bytes;
};

raw_value query(const narrow_string& path, bool wide = false) {
  BYTE buffer[4096];
  std::uint32_t size = sizeof buffer;
  std::uint32_t type = REG_NONE;
  const std::int32_t status = wide ? registry_query_value_w(path, buffer, size, type)
                                   : registry_query_value(path, buffer, size, type);
  raw_value value{status, type, {}};
  if (status == 0) value.bytes.assign(reinterpret_cast<const char*>(buffer), size);
  return value;
}

// Sets these bytes. Windows NT counts a terminator into text data when a
// zero follows the counted bytes in memory: by default a non-zero byte does.
std::int32_t set(const narrow_string& path, const std::string& bytes, std::uint32_t type,
                 bool wide = false, BYTE follower = 0xAA) {
  std::vector<BYTE> buffer(bytes.begin(), bytes.end());
  buffer.insert(buffer.end(), 2, follower);
  const auto size = static_cast<std::uint32_t>(bytes.size());
  return wide ? registry_set_value_w(path, buffer.data(), size, type)
              : registry_set_value(path, buffer.data(), size, type);
}

std::string utf16le(std::u16string_view units) {
  std::string bytes;
  for (char16_t u : units) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

std::string read_text(const narrow_string& path) {
  narrow_string text;
  if (!registry_read_string(path, text)) return "<unreadable>";
  return text.c_str();
}

class RegistryValues : public ::testing::Test {
 protected:
  test::registry_test_key key_;
};

TEST_F(RegistryValues, WritersStoreTheirBytesAndTypes) {
  ASSERT_TRUE(registry_write_string(key_.user("Text"), "abc"));
  ASSERT_TRUE(registry_write_wstring(key_.user("Wide"), wide_of(u"d\u00e9f")));
  ASSERT_TRUE(registry_write_dword(key_.user("Number"), 0x12345678u));

  const struct {
    const char* name;
    bool wide_query;
    std::uint32_t type;
    std::string bytes;
  } rows[] = {
      // The string's own terminator follows its characters: it is stored.
      {"Text", false, REG_SZ, std::string("abc\0", 4)},
      {"Text", true, REG_SZ, utf16le(std::u16string_view(u"abc\0", 4))},
      {"Wide", true, REG_SZ, utf16le(std::u16string_view(u"d\u00e9f\0", 4))},
      {"Number", false, REG_DWORD, std::string("\x78\x56\x34\x12", 4)},
      {"Number", true, REG_DWORD, std::string("\x78\x56\x34\x12", 4)},
  };
  for (const auto& row : rows) {
    const raw_value got = query(key_.user(row.name), row.wide_query);
    EXPECT_EQ(got.status, 0) << row.name << (row.wide_query ? " (wide)" : "");
    EXPECT_EQ(got.type, row.type) << row.name << (row.wide_query ? " (wide)" : "");
    EXPECT_EQ(hex_bytes(got.bytes), hex_bytes(row.bytes))
        << row.name << (row.wide_query ? " (wide)" : "");
  }
}

// The size stored, read back narrow and wide, of data set with a zero or a
// non-zero byte after them in memory.
TEST_F(RegistryValues, TextCountsAFollowingZeroAsItsTerminator) {
  const struct {
    const char* label;
    std::string bytes;
    std::uint32_t type;
    bool wide_set;
    BYTE follower;
    std::uint32_t narrow_size, wide_size;
  } rows[] = {
      {"narrow, zero after", "abc", REG_SZ, false, 0, 4, 8},
      {"narrow, other byte after", "abc", REG_SZ, false, 0xAA, 3, 6},
      {"narrow, terminated", std::string("abc\0", 4), REG_SZ, false, 0, 4, 8},
      {"expandable", "abc", REG_EXPAND_SZ, false, 0, 4, 8},
      {"multi-string", "abc", REG_MULTI_SZ, false, 0, 4, 8},
      {"binary", "abc", REG_BINARY, false, 0, 3, 3},
      {"empty", "", REG_SZ, false, 0, 0, 0},
      {"wide, zero after", utf16le(u"abc"), REG_SZ, true, 0, 4, 8},
      {"wide, other unit after", utf16le(u"abc"), REG_SZ, true, 0xAA, 3, 6},
      {"wide, odd size", std::string("a\0b\0c", 5), REG_SZ, true, 0, 2, 5},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    ASSERT_EQ(set(key_.user("Counted"), row.bytes, row.type, row.wide_set, row.follower), 0);
    const raw_value narrow = query(key_.user("Counted"));
    const raw_value wide = query(key_.user("Counted"), true);
    EXPECT_EQ(narrow.status, 0);
    EXPECT_EQ(narrow.bytes.size(), row.narrow_size);
    EXPECT_EQ(wide.bytes.size(), row.wide_size);
  }
}

// Text returned without a terminator gets one after it when the buffer has
// room, not counted in the size; a buffer just large enough is left as is.
// Wide text of an odd size gets its zero unit after its last byte.
TEST_F(RegistryValues, ReturnedTextIsEndedWhereThereIsRoom) {
  const struct {
    const char* label;
    std::string stored;
    std::uint32_t type;
    bool wide_set, wide_query;
    std::uint32_t room;
    std::uint32_t size;
    const char* buffer;  // the first eight bytes after the query
  } rows[] = {
      {"narrow, room", "abc", REG_SZ, false, false, 4, 3, "61 62 63 00 55 55 55 55"},
      {"narrow, no room", "abc", REG_SZ, false, false, 3, 3, "61 62 63 55 55 55 55 55"},
      {"wide, room", "abc", REG_SZ, false, true, 8, 6, "61 00 62 00 63 00 00 00"},
      {"wide, no room", "abc", REG_SZ, false, true, 6, 6, "61 00 62 00 63 00 55 55"},
      {"wide, terminated", utf16le(std::u16string_view(u"ab\0", 3)), REG_SZ, true, true, 8, 6,
       "61 00 62 00 00 00 55 55"},
      {"wide, odd size, room", std::string("a\0b\0c", 5), REG_SZ, true, true, 7, 5,
       "61 00 62 00 63 00 00 55"},
      {"wide, odd size, no room", std::string("a\0b\0c", 5), REG_SZ, true, true, 6, 5,
       "61 00 62 00 63 55 55 55"},
      {"wide, one byte", std::string("a", 1), REG_SZ, true, true, 3, 1, "61 00 00 55 55 55 55 55"},
      {"expandable", "abc", REG_EXPAND_SZ, false, false, 4, 3, "61 62 63 00 55 55 55 55"},
      {"multi-string", std::string("a\0b", 3), REG_MULTI_SZ, false, true, 8, 6,
       "61 00 00 00 62 00 00 00"},
      {"binary", "abc", REG_BINARY, false, false, 4, 3, "61 62 63 55 55 55 55 55"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const narrow_string path = key_.user("Open");
    ASSERT_EQ(set(path, row.stored, row.type, row.wide_set), 0);
    BYTE buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), BYTE{0x55});
    std::uint32_t size = row.room;
    std::uint32_t type = REG_NONE;
    ASSERT_EQ(row.wide_query ? registry_query_value_w(path, buffer, size, type)
                             : registry_query_value(path, buffer, size, type),
              0);
    EXPECT_EQ(size, row.size);
    EXPECT_EQ(hex_bytes(std::string(reinterpret_cast<const char*>(buffer), 8)), row.buffer);
  }
}

// Written by the writers, whose strings end in a zero in memory, a text of
// 1024 characters is 1025 bytes with its terminator, one of 512 units 1026:
// too large for the readers.
TEST_F(RegistryValues, WrittenTextKeepsItsTerminatorAtTheReadersLimit) {
  const struct {
    std::size_t length;
    bool wide;
    std::uint32_t stored;
    bool readable;
  } rows[] = {
      {1023, false, 1024, true},
      {1024, false, 1025, false},
      {511, true, 1024, true},
      {512, true, 1026, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.length << (row.wide ? " units" : " characters"));
    const narrow_string path = key_.user("Limit");
    if (row.wide) {
      ASSERT_TRUE(registry_write_wstring(path, wide_string(row.length, u'y')));
      wide_string text = wide_of(u"kept");
      EXPECT_EQ(registry_read_wstring(path, text), row.readable);
      EXPECT_EQ(text.size(), row.readable ? row.length : 4u);
    } else {
      ASSERT_TRUE(registry_write_string(path, narrow_string(row.length, 'x')));
      narrow_string text = "kept";
      EXPECT_EQ(registry_read_string(path, text), row.readable);
      EXPECT_EQ(text.size(), row.readable ? row.length : 4u);
    }
    EXPECT_EQ(query(path, row.wide).bytes.size(), row.stored);
  }
}

TEST_F(RegistryValues, TextAndNumbersReadBackAsWritten) {
  const char* const texts[] = {"", "abc", "C:\\Program Files\\idmint", "two words "};
  for (const char* text : texts) {
    ASSERT_TRUE(registry_write_string(key_.user("Text"), text)) << text;
    narrow_string read = "earlier";
    EXPECT_TRUE(registry_read_string(key_.user("Text"), read)) << text;
    EXPECT_EQ(read, text);
  }
  const std::u16string_view wides[] = {u"", u"abc", u"gr\u00fc\u00dfe \u043a\u043b\u044e\u0447",
                                       u"\U0001F600 \u4e2d\u6587"};
  for (std::u16string_view text : wides) {
    ASSERT_TRUE(registry_write_wstring(key_.user("Wide"), wide_of(text))) << hex_units(text);
    wide_string read = wide_of(u"earlier");
    EXPECT_TRUE(registry_read_wstring(key_.user("Wide"), read)) << hex_units(text);
    EXPECT_EQ(hex_units(read), hex_units(text));
  }
  const std::uint32_t numbers[] = {0, 1, 0x80000000u, 0xFFFFFFFFu, 0x01020304u};
  for (std::uint32_t number : numbers) {
    ASSERT_TRUE(registry_write_dword(key_.user("Number"), number)) << number;
    std::uint32_t read = 99;
    EXPECT_TRUE(registry_read_dword(key_.user("Number"), read)) << number;
    EXPECT_EQ(read, number);
  }
}

TEST_F(RegistryValues, NarrowAndWideFormsShareTheirValues) {
  ASSERT_TRUE(registry_write_string(key_.user("Narrow"), "abc"));
  wide_string wide;
  EXPECT_TRUE(registry_read_wstring(key_.user("Narrow"), wide));
  EXPECT_EQ(hex_units(wide), hex_units(std::u16string_view(u"abc")));

  ASSERT_TRUE(registry_write_wstring(key_.user("Wide"), wide_of(u"xyz")));
  narrow_string narrow;
  EXPECT_TRUE(registry_read_string(key_.user("Wide"), narrow));
  EXPECT_EQ(narrow, "xyz");

  // The wide forms take the value name as UTF-8.
  const narrow_string name = key_.user("Schl\xc3\xbcssel \xd0\xba\xd0\xbb\xd1\x8e\xd1\x87");
  ASSERT_TRUE(registry_write_wstring(name, wide_of(u"named")));
  EXPECT_TRUE(registry_read_wstring(name, wide));
  EXPECT_EQ(hex_units(wide), hex_units(std::u16string_view(u"named")));
}

TEST_F(RegistryValues, NamesCompareWithoutRegardToCase) {
  ASSERT_TRUE(registry_write_string(key_.user("MixedCase\\Value"), "first"));
  narrow_string read;
  EXPECT_TRUE(registry_read_string(key_.user("MIXEDCASE\\vALUE"), read));
  EXPECT_EQ(read, "first");
  ASSERT_TRUE(registry_write_string(key_.user("mixedcase\\VALUE"), "second"));
  EXPECT_TRUE(registry_read_string(key_.user("MixedCase\\Value"), read));
  EXPECT_EQ(read, "second");

  const narrow_string lower = key_.user("\xc3\x84pfel");  // "Äpfel"
  const narrow_string upper = key_.user("\xc3\xa4PFEL");  // "äPFEL"
  ASSERT_TRUE(registry_write_wstring(lower, wide_of(u"fruit")));
  wide_string wide;
  EXPECT_TRUE(registry_read_wstring(upper, wide));
  EXPECT_EQ(hex_units(wide), hex_units(std::u16string_view(u"fruit")));
}

// The registry's own upper-case table: only mappings that go both ways, so
// final sigma, dotless i, the micro sign, the long s and the title-case
// digraphs name values of their own, and units outside the 16-bit range do
// not fold.
TEST_F(RegistryValues, NamesFoldByTheRegistrysOwnTable) {
  const struct {
    const char* written;
    const char* read;
    bool same;
  } rows[] = {
      {"\xCF\x83", "\xCE\xA3", true},                   // σ Σ
      {"\xCF\x82", "\xCE\xA3", false},                  // ς Σ
      {"\xCF\x82", "\xCF\x83", false},                  // ς σ
      {"i", "I", true},                                 // i I
      {"\xC4\xB1", "I", false},                         // ı I
      {"\xC4\xB1", "i", false},                         // ı i
      {"\xC2\xB5", "\xCE\x9C", false},                  // µ Μ
      {"\xCE\xBC", "\xCE\x9C", true},                   // μ Μ
      {"\xC5\xBF", "S", false},                         // ſ S
      {"\xC7\x85", "\xC7\x84", false},                  // ǅ Ǆ
      {"\xC7\x86", "\xC7\x84", true},                   // ǆ Ǆ
      {"\xC3\xBF", "\xC5\xB8", true},                   // ÿ Ÿ
      {"\xD1\x8F", "\xD0\xAF", true},                   // я Я
      {"\xC3\x9F", "\xE1\xBA\x9E", false},              // ß ẞ
      {"\xEF\xBD\x81", "\xEF\xBC\xA1", true},           // ａ Ａ
      {"\xE2\x93\x90", "\xE2\x92\xB6", true},           // ⓐ Ⓐ
      {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80", false},  // 𐐨 𐐀
  };
  int key = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.written << " / " << row.read);
    const std::string folder = "Fold" + std::to_string(key++) + "\\";
    ASSERT_TRUE(registry_write_wstring(key_.user((folder + row.written).c_str()), wide_of(u"v")));
    wide_string text;
    EXPECT_EQ(registry_read_wstring(key_.user((folder + row.read).c_str()), text), row.same);
  }
}

TEST_F(RegistryValues, DoubledBackslashesInTheSubKeyCountOnce) {
  ASSERT_TRUE(registry_write_string(key_.user("Outer\\\\Inner\\Value"), "inner"));
  EXPECT_EQ(read_text(key_.user("Outer\\Inner\\Value")), "inner");
}

TEST_F(RegistryValues, ASubKeyWithALeadingBackslashIsABadPath) {
  const narrow_string path = narrow_string("HKEY_CURRENT_USER\\\\") + key_.sub_key() + "\\Value";
  EXPECT_EQ(registry_set_value(path, nullptr, 0, REG_BINARY),
            static_cast<std::int32_t>(ERROR_BAD_PATHNAME));
  EXPECT_EQ(query(path).status, static_cast<std::int32_t>(ERROR_BAD_PATHNAME));
}

TEST_F(RegistryValues, LowerCaseRootAndFinalBackslashAddressTheDefaultValue) {
  for (const char* root : {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"}) {
    SCOPED_TRACE(root);
    const narrow_string lower = to_lower_ascii(root) + "\\" + key_.sub_key() + "\\X\\";
    const narrow_string exact = narrow_string(root) + "\\" + key_.sub_key() + "\\X\\";
    ASSERT_TRUE(registry_write_string(lower, "default"));
    narrow_string read;
    EXPECT_TRUE(registry_read_string(exact, read));
    EXPECT_EQ(read, "default");
    EXPECT_FALSE(registry_read_string(exact + "Other", read));
  }
}

TEST_F(RegistryValues, ReadersAcceptOnlyTheirOwnType) {
  const struct {
    const char* label;
    std::uint32_t type;
    std::string bytes;
    bool as_string, as_wstring, as_dword;
  } rows[] = {
      {"REG_SZ", REG_SZ, std::string("1234", 4), true, true, false},
      {"REG_DWORD", REG_DWORD, std::string("\x01\x00\x00\x00", 4), false, false, true},
      {"REG_EXPAND_SZ", REG_EXPAND_SZ, std::string("%TEMP%\0", 7), false, false, false},
      {"REG_MULTI_SZ", REG_MULTI_SZ, std::string("a\0b\0\0", 5), false, false, false},
      {"REG_BINARY", REG_BINARY, std::string("\x01\x00\x00\x00", 4), false, false, false},
      {"REG_NONE", REG_NONE, std::string("abcd", 4), false, false, false},
      {"REG_DWORD_BIG_ENDIAN", REG_DWORD_BIG_ENDIAN, std::string("\x00\x00\x00\x01", 4), false,
       false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const narrow_string path = key_.user(row.label);
    ASSERT_EQ(set(path, row.bytes, row.type), 0);
    narrow_string text = "kept";
    wide_string wide = wide_of(u"kept");
    std::uint32_t number = 42;
    EXPECT_EQ(registry_read_string(path, text), row.as_string);
    EXPECT_EQ(registry_read_wstring(path, wide), row.as_wstring);
    EXPECT_EQ(registry_read_dword(path, number), row.as_dword);
    if (!row.as_string) {
      EXPECT_EQ(text, "kept");
    }
    if (!row.as_wstring) {
      EXPECT_EQ(hex_units(wide), hex_units(std::u16string_view(u"kept")));
    }
    if (!row.as_dword) {
      EXPECT_EQ(number, 42u);
    }
  }
}

TEST_F(RegistryValues, TextEndsAtItsFirstZeroOrTakesTheDataInFull) {
  ASSERT_EQ(set(key_.user("Inner"), std::string("ab\0cd", 5), REG_SZ), 0);
  ASSERT_EQ(set(key_.user("Terminated"), std::string("abc\0", 4), REG_SZ), 0);
  ASSERT_EQ(set(key_.user("WideInner"), utf16le(std::u16string_view(u"ab\0cd", 5)), REG_SZ, true),
            0);
  narrow_string text;
  EXPECT_TRUE(registry_read_string(key_.user("Inner"), text));
  EXPECT_EQ(text, "ab");
  EXPECT_TRUE(registry_read_string(key_.user("Terminated"), text));
  EXPECT_EQ(text, "abc");
  wide_string wide;
  EXPECT_TRUE(registry_read_wstring(key_.user("WideInner"), wide));
  EXPECT_EQ(hex_units(wide), hex_units(std::u16string_view(u"ab")));
}

// 1024 bytes, terminator included, is the most the text reader takes.
TEST_F(RegistryValues, TextReaderTakesUpTo1024Bytes) {
  const struct {
    std::size_t characters;
    bool terminated;
    bool readable;
  } rows[] = {
      {1023, true, true},
      {1024, true, false},
      {1024, false, true},
      {1025, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.characters << (row.terminated ? " + zero" : ""));
    std::string data(row.characters, 'x');
    if (row.terminated) data += '\0';
    ASSERT_EQ(set(key_.user("Long"), data, REG_SZ), 0);
    narrow_string text = "kept";
    EXPECT_EQ(registry_read_string(key_.user("Long"), text), row.readable);
    EXPECT_EQ(text, row.readable ? narrow_string(row.characters, 'x') : narrow_string("kept"));
  }
  // The wide reader offers the same 1024 bytes: 512 units.
  for (std::size_t units : {512u, 513u}) {
    SCOPED_TRACE(::testing::Message() << units << " units");
    ASSERT_EQ(set(key_.user("WideLong"), utf16le(std::u16string(units, u'y')), REG_SZ, true), 0);
    wide_string wide = wide_of(u"kept");
    EXPECT_EQ(registry_read_wstring(key_.user("WideLong"), wide), units == 512);
    EXPECT_EQ(wide.size(), units == 512 ? 512u : 4u);
  }
}

TEST_F(RegistryValues, QueryIntoASmallBufferGivesMoreDataAndTheSize) {
  ASSERT_EQ(set(key_.user("Binary"), "12345678", REG_BINARY), 0);
  BYTE buffer[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  std::uint32_t size = sizeof buffer;
  std::uint32_t type = REG_NONE;
  EXPECT_EQ(registry_query_value(key_.user("Binary"), buffer, size, type),
            static_cast<std::int32_t>(ERROR_MORE_DATA));
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(type, REG_BINARY);
  std::uint32_t number = 42;
  ASSERT_EQ(set(key_.user("Short"), "ab", REG_DWORD), 0);
  EXPECT_FALSE(registry_read_dword(key_.user("Short"), number));
  EXPECT_EQ(number, 42u);
}

TEST_F(RegistryValues, MissingKeysAndValuesAreNotFound) {
  EXPECT_EQ(query(key_.user("Missing\\Value")).status,
            static_cast<std::int32_t>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(query(key_.machine("Missing\\Value"), true).status,
            static_cast<std::int32_t>(ERROR_FILE_NOT_FOUND));
  ASSERT_TRUE(registry_write_dword(key_.user("Present\\Value"), 1));
  EXPECT_EQ(query(key_.user("Present\\Other")).status,
            static_cast<std::int32_t>(ERROR_FILE_NOT_FOUND));
  narrow_string text = "kept";
  EXPECT_FALSE(registry_read_string(key_.user("Present\\Other"), text));
  EXPECT_EQ(text, "kept");
}

TEST_F(RegistryValues, AValueWrittenAgainTakesTheNewTypeAndData) {
  const narrow_string path = key_.machine("Deep\\Er\\Key\\Value");
  ASSERT_TRUE(registry_write_dword(path, 5));
  ASSERT_TRUE(registry_write_string(path, "five"));
  std::uint32_t number = 42;
  narrow_string text;
  EXPECT_FALSE(registry_read_dword(path, number));
  EXPECT_TRUE(registry_read_string(path, text));
  EXPECT_EQ(text, "five");
}

// Each call opens its own key: threads writing values of one key at once all
// land.
TEST_F(RegistryValues, ThreadsWritingOneKeyAtOnceAllLand) {
  constexpr int threads = 4;
  constexpr std::uint32_t values = 20;
  std::vector<std::thread> writers;
  for (int t = 0; t < threads; ++t) {
    writers.emplace_back([this, t] {
      for (std::uint32_t i = 0; i < values; ++i) {
        const std::string name = "Threads\\t" + std::to_string(t) + "v" + std::to_string(i);
        EXPECT_TRUE(registry_write_dword(key_.user(name.c_str()), i)) << name;
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  for (int t = 0; t < threads; ++t) {
    for (std::uint32_t i = 0; i < values; ++i) {
      const std::string name = "Threads\\t" + std::to_string(t) + "v" + std::to_string(i);
      std::uint32_t value = 9999;
      EXPECT_TRUE(registry_read_dword(key_.user(name.c_str()), value)) << name;
      EXPECT_EQ(value, i) << name;
    }
  }
}

// Every key a core function opens is closed again, on success and failure.
struct key_count {
  static inline int open = 0;
  static LSTATUS WINAPI counted_open(HKEY key, LPCSTR sub_key, DWORD options, REGSAM access,
                                     PHKEY result) {
    const LSTATUS status =
        platform::default_syscalls().RegOpenKeyExA(key, sub_key, options, access, result);
    if (status == ERROR_SUCCESS) ++open;
    return status;
  }
  static LSTATUS WINAPI counted_create(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR class_name,
                                       DWORD options, REGSAM access, LPSECURITY_ATTRIBUTES security,
                                       PHKEY result, LPDWORD disposition) {
    const LSTATUS status = platform::default_syscalls().RegCreateKeyExA(
        key, sub_key, reserved, class_name, options, access, security, result, disposition);
    if (status == ERROR_SUCCESS) ++open;
    return status;
  }
  static LSTATUS WINAPI counted_close(HKEY key) {
    --open;
    return platform::default_syscalls().RegCloseKey(key);
  }
};

TEST_F(RegistryValues, EveryOpenedKeyIsClosed) {
  test::scoped_syscall open(&platform::syscall_table::RegOpenKeyExA, &key_count::counted_open);
  test::scoped_syscall create(&platform::syscall_table::RegCreateKeyExA,
                              &key_count::counted_create);
  test::scoped_syscall close(&platform::syscall_table::RegCloseKey, &key_count::counted_close);
  ASSERT_TRUE(registry_write_string(key_.user("Counted\\Value"), "abc"));
  narrow_string text;
  wide_string wide;
  std::uint32_t number = 0;
  BYTE small[1];
  std::uint32_t size = sizeof small;
  std::uint32_t type = 0;
  EXPECT_TRUE(registry_read_string(key_.user("Counted\\Value"), text));
  EXPECT_FALSE(registry_read_dword(key_.user("Counted\\Value"), number));
  EXPECT_FALSE(registry_read_wstring(key_.user("Counted\\Missing"), wide));
  EXPECT_EQ(registry_query_value(key_.user("Counted\\Value"), small, size, type),
            static_cast<std::int32_t>(ERROR_MORE_DATA));
  EXPECT_FALSE(registry_read_string(key_.user("Absent\\Value"), text));
  EXPECT_EQ(key_count::open, 0);
}

// Memory running out at any allocation of a core function answers
// ERROR_NOT_ENOUGH_MEMORY, never another status, and leaves no key open.
TEST_F(RegistryValues, RunningOutOfMemoryAnswersNotEnoughMemory) {
  test::scoped_syscall open(&platform::syscall_table::RegOpenKeyExA, &key_count::counted_open);
  test::scoped_syscall create(&platform::syscall_table::RegCreateKeyExA,
                              &key_count::counted_create);
  test::scoped_syscall close(&platform::syscall_table::RegCloseKey, &key_count::counted_close);
  const narrow_string path = key_.user("Scarce\\Value");
  const BYTE data[4] = {1, 2, 3, 4};
  ASSERT_EQ(registry_set_value(path, data, sizeof data, REG_BINARY), 0);
  const auto scarce = static_cast<std::int32_t>(ERROR_NOT_ENOUGH_MEMORY);
  for (const bool wide : {false, true}) {
    // Until an allocation after the last one the calls make fails.
    for (std::uint32_t successes = 0;; ++successes) {
      SCOPED_TRACE(::testing::Message() << (wide ? "wide, " : "narrow, ") << successes);
      ASSERT_LT(successes, 200u);
      std::int32_t set_status;
      std::int32_t query_status;
      BYTE buffer[8];
      std::uint32_t size = sizeof buffer;
      std::uint32_t type = REG_NONE;
      {
        test::allocation_failure failing(successes);
        set_status = wide ? registry_set_value_w(path, data, sizeof data, REG_BINARY)
                          : registry_set_value(path, data, sizeof data, REG_BINARY);
        query_status = wide ? registry_query_value_w(path, buffer, size, type)
                            : registry_query_value(path, buffer, size, type);
      }
      EXPECT_TRUE(set_status == 0 || set_status == scarce) << set_status;
      EXPECT_TRUE(query_status == 0 || query_status == scarce) << query_status;
      if (successes == 0) {
        EXPECT_EQ(set_status, scarce);
      }
      if (set_status == 0 && query_status == 0) break;
    }
  }
  EXPECT_EQ(key_count::open, 0);
}

}  // namespace
}  // namespace idmint
