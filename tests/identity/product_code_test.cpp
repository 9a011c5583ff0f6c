#include "support/file_bytes.h"
#include "identity/product_code.h"
#include "support/temp_folder.h"
#include "platform/syscalls.h"
#include "support/allocation_failure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

namespace idmint {
namespace {

std::string plain(const narrow_string& text) {
  return std::string(text.data(), text.size());
}

bool is_code(const std::string& code) {
  if (code.size() != 3 || code == "KLM") return false;
  for (char c : code) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

// The machine-wide folder is a fresh temporary one; writes go through the
// real profile functions and are counted, or fail when told to.
struct seam_state {
  static inline std::string data_folder;
  static inline int writes = 0;
  static inline bool writes_fail = false;
  static inline std::vector<std::string> written;

  static BOOL WINAPI shell(HWND, LPSTR path, int, BOOL) {
    std::memcpy(path, data_folder.c_str(), data_folder.size() + 1);
    return TRUE;
  }
  static BOOL WINAPI write(LPCSTR section, LPCSTR key, LPCSTR text, LPCSTR file) {
    ++writes;
    written.emplace_back(text);
    if (writes_fail) return FALSE;
    return platform::default_syscalls().WritePrivateProfileStringA(section, key, text, file);
  }
};

class ProductCode : public ::testing::Test {
 protected:
  void SetUp() override {
    seam_state::data_folder = data.text();
    seam_state::writes = 0;
    seam_state::writes_fail = false;
    seam_state::written.clear();
    platform::syscalls().SHGetSpecialFolderPathA = seam_state::shell;
    platform::syscalls().WritePrivateProfileStringA = seam_state::write;
  }
  void TearDown() override { platform::restore_syscalls(); }

  std::filesystem::path ini() const { return data.path() / "Persist" / "pidstore9.ini"; }
  void store(const std::string& content) {
    std::filesystem::create_directories(ini().parent_path());
    test::write_bytes(ini(), content);
  }
  std::string stored_code() const {
    char buffer[64] = {};
    platform::syscalls().GetPrivateProfileStringA("setupparams", "productid", "none", buffer,
                                                  sizeof buffer, ini().string().c_str());
    return buffer;
  }

  test::temp_folder data;
};

TEST_F(ProductCode, FirstCallGeneratesAndStoresTheCodeLaterCallsOnlyReadIt) {
  const std::string code = plain(read_product_code());
  EXPECT_TRUE(is_code(code)) << code;
  ASSERT_TRUE(std::filesystem::exists(ini()));
  EXPECT_EQ(stored_code(), code);
  const std::string bytes = test::file_bytes(ini());
  EXPECT_NE(bytes.find("[setupparams]"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("productid=" + code), std::string::npos) << bytes;
  EXPECT_EQ(seam_state::writes, 1);

  const auto written_at = std::filesystem::last_write_time(ini());
  EXPECT_EQ(plain(read_product_code()), code);
  EXPECT_EQ(seam_state::writes, 1) << "second call wrote";
  EXPECT_EQ(test::file_bytes(ini()), bytes);
  EXPECT_EQ(std::filesystem::last_write_time(ini()), written_at);
}

TEST_F(ProductCode, StoredValuesAreReturnedOrReplacedAsTheyRead) {
  struct row {
    std::string content;
    const char* expected;  // nullptr: a newly generated code
  };
  const std::string sixteen(16, 'Q');
  // The read buffer holds 2047 characters and its terminating zero.
  const std::string longest(2047, 'L');
  const row rows[] = {
      {"[setupparams]\nproductid=KLM\n", nullptr},
      {"[setupparams]\nother=1\n", nullptr},
      {"[othersection]\nproductid=Q7X\n", nullptr},
      {"[setupparams]\nproductid=\n", "KLM"},
      {"[setupparams]\nproductid=\"\"\n", "KLM"},
      {"[setupparams]\nproductid=klm\n", "klm"},
      {"[setupparams]\nproductid=AB12\n", "AB12"},
      {"[setupparams]\nproductid=Q7X\n", "Q7X"},
      {"[setupparams]\nproductid=\"K3X\"\n", "K3X"},
      {"[setupparams]\nproductid=" + sixteen + "\n", sixteen.c_str()},
      {"[setupparams]\nproductid=" + longest + "\n", longest.c_str()},
      {"[setupparams]\nproductid=" + longest + "XYZ\n", longest.c_str()},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.content.substr(0, 40));
    store(r.content);
    seam_state::writes = 0;
    const std::string first = plain(read_product_code());
    if (r.expected == nullptr) {
      EXPECT_TRUE(is_code(first)) << first;
      EXPECT_EQ(stored_code(), first);
      EXPECT_EQ(seam_state::writes, 1);
    } else {
      EXPECT_EQ(first, r.expected);
      EXPECT_EQ(plain(read_product_code()), r.expected) << "second call";
      EXPECT_EQ(seam_state::writes, 0);
      EXPECT_EQ(test::file_bytes(ini()), r.content);
    }
  }
}

TEST_F(ProductCode, FailedWriteGivesThePlaceholderAndIsTriedAgainEachTime) {
  seam_state::writes_fail = true;
  EXPECT_EQ(plain(read_product_code()), "KLM");
  EXPECT_EQ(plain(read_product_code()), "KLM");
  ASSERT_EQ(seam_state::writes, 2);
  for (const auto& code : seam_state::written) EXPECT_TRUE(is_code(code)) << code;
  EXPECT_FALSE(std::filesystem::exists(ini()));
}

TEST_F(ProductCode, PersistFolderThatDoesNotFitGivesThePlaceholderWithoutFileAccess) {
  // Inside the test's own folder, so a base the provider makes goes with it.
  std::string base = data.text() + platform::path_separator;
  base.append(MAX_PATH - 5 - base.size(), 'd');
  seam_state::data_folder = base;
  EXPECT_EQ(plain(read_product_code()), "KLM");
  EXPECT_EQ(seam_state::writes, 0);
}

TEST_F(ProductCode, FileAndStoredValueAreHadWithoutGenerating) {
  const std::string persist = (data.path() / "Persist").string();
  const std::string expected =
      persist + platform::path_separator + platform::path_separator + "pidstore9.ini";
  EXPECT_EQ(plain(product_code_file(false)), expected);
  EXPECT_FALSE(std::filesystem::exists(persist));
  EXPECT_EQ(plain(product_code_file(true)), expected);
  EXPECT_TRUE(std::filesystem::is_directory(persist));

  struct row {
    const char* content;  // nullptr: no file
    const char* stored;
  };
  const row rows[] = {{nullptr, "KLM"},
                      {"[setupparams]\nproductid=\n", ""},
                      {"[setupparams]\nproductid=Q7X\n", "Q7X"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.content != nullptr ? r.content : "no file");
    std::filesystem::remove(ini());
    if (r.content != nullptr) store(r.content);
    EXPECT_EQ(plain(stored_product_code(product_code_file(false))), r.stored);
    EXPECT_EQ(seam_state::writes, 0);
    EXPECT_EQ(std::filesystem::exists(ini()), r.content != nullptr);
  }
}

TEST(EncodeProductCode, BaseThirtySixLeastSignificantDigitFirst) {
  struct row {
    std::uint32_t number;
    const char* code;
  };
  const row rows[] = {{0, "000"},     {1, "100"},     {35, "Z00"},         {36, "010"},
                      {1296, "001"},  {46654, "YZZ"}, {46655, "000"},      {46656, "100"},
                      {29288, "KLM"}, {65534, "FKE"}, {0xFFFFFFFFu, "901"}};
  for (const auto& r : rows) {
    EXPECT_EQ(plain(encode_product_code(r.number)), r.code) << "number " << r.number;
  }
}

// The clock, the entropy source and the generator, pinned. An empty
// entropy list makes the source fail.
struct fake_runtime {
  static inline std::int64_t now = 0;
  static inline std::vector<std::uint32_t> entropy;
  static inline std::size_t entropy_next = 0;
  static inline int entropy_reads = 0;
  static inline std::vector<unsigned> seeds;
  static inline std::vector<int> draws;
  static inline std::size_t next = 0;

  static std::int64_t clock(std::int64_t* out) {
    if (out != nullptr) *out = now;
    return now;
  }
  static bool random(void* buffer, std::size_t size) {
    ++entropy_reads;
    if (entropy.empty() || size != sizeof(std::uint32_t)) return false;
    const std::uint32_t value = entropy[entropy_next++ % entropy.size()];
    std::memcpy(buffer, &value, sizeof value);
    return true;
  }
  static void seed(unsigned value) { seeds.push_back(value); }
  static int draw() { return draws.at(next++); }
  static void use(std::int64_t clock_now, std::vector<int> sequence,
                  std::vector<std::uint32_t> random_words = {}) {
    now = clock_now;
    entropy = std::move(random_words);
    entropy_next = 0;
    entropy_reads = 0;
    seeds.clear();
    draws = std::move(sequence);
    next = 0;
    auto& sys = platform::syscalls();
    sys.time64 = clock;
    sys.read_entropy = random;
    sys.srand = seed;
    sys.rand = draw;
  }
};

TEST(DrawCodeNumber, SeedsWithTheClockMixedWithEntropyAndAddsTwoDraws) {
  struct row {
    const char* name;
    std::int64_t clock;
    std::vector<std::uint32_t> entropy;
    unsigned seed;
  };
  const row rows[] = {
      {"entropy fails: the clock's low 32 bits alone", 0x123456789LL, {}, 0x23456789u},
      {"entropy mixed in", 0x123456789LL, {0xFFFF0000u}, 0xDCBA6789u},
      {"zero entropy leaves the clock", 7, {0}, 7},
      {"same second, other entropy, other seed", 7, {0x10000u}, 0x10007u},
  };
  for (const auto& r : rows) {
    fake_runtime::use(r.clock, {32767, 32767}, r.entropy);
    EXPECT_EQ(draw_code_number(), 65534) << r.name;
    EXPECT_EQ(fake_runtime::seeds, std::vector<unsigned>{r.seed}) << r.name;
    EXPECT_EQ(fake_runtime::entropy_reads, 1) << r.name;
  }
  platform::restore_syscalls();
}

// The runtime library's generator seeded with 1 draws 41, then 18467.
TEST(DrawCodeNumber, RealGeneratorWithAFixedClock) {
  fake_runtime::use(1, {});
  platform::syscalls().srand = platform::default_syscalls().srand;
  platform::syscalls().rand = platform::default_syscalls().rand;
  EXPECT_EQ(draw_code_number(), 41 + 18467);
  EXPECT_EQ(draw_code_number(), 41 + 18467) << "each draw seeds anew";
  platform::restore_syscalls();
}

// The system's own source: four bytes, and not the same four every time
// (two equal words in a row come once in 2^32 runs).
TEST(DrawCodeNumber, SystemEntropySourceGivesItsBytes) {
  std::uint32_t first = 0, second = 0;
  ASSERT_TRUE(platform::syscalls().read_entropy(&first, sizeof first));
  ASSERT_TRUE(platform::syscalls().read_entropy(&second, sizeof second));
  EXPECT_NE(first, second);
}

// Clones of one image whose first run falls in the same second: the real
// generator, one clock, each machine's own entropy.
TEST_F(ProductCode, SameSecondFirstRunsDrawApart) {
  auto& sys = platform::syscalls();
  std::vector<std::string> codes;
  for (const std::uint32_t word : {0x00000000u, 0x9E3779B9u}) {
    fake_runtime::use(1767225600, {}, {word});
    sys.srand = platform::default_syscalls().srand;
    sys.rand = platform::default_syscalls().rand;
    std::filesystem::remove(ini());
    codes.push_back(plain(read_product_code()));
    EXPECT_EQ(stored_code(), codes.back());
  }
  EXPECT_NE(codes[0], codes[1]);
  // The same entropy on both gives the same code: the clock alone decides
  // nothing more than before.
  fake_runtime::use(1767225600, {}, {0x00000000u});
  sys.srand = platform::default_syscalls().srand;
  sys.rand = platform::default_syscalls().rand;
  std::filesystem::remove(ini());
  EXPECT_EQ(plain(read_product_code()), codes[0]);
}

TEST_F(ProductCode, AStoredCodeIsNeverDrawnAgain) {
  struct row {
    const char* name;
    const char* content;
  };
  const row rows[] = {
      {"a code", "[setupparams]\nproductid=HZS\n"},
      {"an empty value", "[setupparams]\nproductid=\n"},
      {"a value of another length", "[setupparams]\nproductid=AB12\n"},
  };
  for (const auto& r : rows) {
    store(r.content);
    fake_runtime::use(5, {1, 2}, {0x1234u});
    read_product_code();
    EXPECT_EQ(fake_runtime::entropy_reads, 0) << r.name;
    EXPECT_TRUE(fake_runtime::seeds.empty()) << r.name;
    EXPECT_EQ(seam_state::writes, 0) << r.name;
  }
}

TEST_F(ProductCode, APlaceholderDrawIsDrawnAgain) {
  // 14644 + 14644 = 29288, "KLM"; then 1 + 0, "100". Each pass takes fresh
  // entropy; without it the clock alone seeds both.
  fake_runtime::use(7, {14644, 14644, 1, 0}, {0x100u, 0x200u});
  EXPECT_EQ(plain(read_product_code()), "100");
  EXPECT_EQ(fake_runtime::seeds, (std::vector<unsigned>{0x107, 0x207}));
  std::filesystem::remove(ini());
  seam_state::written.clear();
  fake_runtime::use(7, {14644, 14644, 1, 0});
  EXPECT_EQ(plain(read_product_code()), "100");
  EXPECT_EQ(fake_runtime::seeds, (std::vector<unsigned>{7, 7}));
  EXPECT_EQ(seam_state::written, std::vector<std::string>{"100"});
  EXPECT_EQ(stored_code(), "100");
}

// Storage running out at any one step may cost this call its code, never the
// stored one: a read that fails must not pass for a missing code.
TEST_F(ProductCode, RunningOutOfStorageNeverReplacesTheStoredCode) {
  store("[setupparams]\r\nproductid=HZS\r\n");
  const std::string before = test::file_bytes(ini());
  for (std::uint32_t step = 0; step < 64; ++step) {
    char code[4] = "-";
    {
      test::allocation_failure failing(step);
      try {
        const narrow_string read = read_product_code();
        std::memcpy(code, read.c_str(), std::min<std::size_t>(read.size() + 1, sizeof code));
        code[3] = '\0';
      } catch (const std::bad_alloc&) {
      }
    }
    EXPECT_TRUE(std::strcmp(code, "HZS") == 0 || std::strcmp(code, "KLM") == 0 ||
                std::strcmp(code, "-") == 0)
        << "step " << step << ": " << code;
    EXPECT_EQ(seam_state::writes, 0) << "step " << step;
    EXPECT_EQ(test::file_bytes(ini()), before) << "step " << step;
  }
}

}  // namespace
}  // namespace idmint
