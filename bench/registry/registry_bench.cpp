// A value read through registry_read_dword from a user store of 10 to
// 100 000 keys, and the size of a value of 1 to 64 MiB asked without a
// buffer, each against the least a reader of the same file must do: open it,
// run one indexed SELECT (of the value; of length(data)) and close it.
#include "system/registry/registry.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace idmint::bench {
namespace {

const char* const value_path = "HKEY_CURRENT_USER\\Software\\bench\\Value";

// A store holding `keys` keys beside the one the value is in.
bool make_store(const std::string& file, int keys, std::size_t value_bytes) {
  ::setenv("IDMINT_USER_REGISTRY", file.c_str(), 1);
  if (value_bytes == 0) {
    if (!registry_write_dword(value_path, 7)) return false;
  } else {
    const std::string data(value_bytes, 'v');
    if (registry_set_value(value_path, reinterpret_cast<const BYTE*>(data.data()),
                           static_cast<std::uint32_t>(data.size()), REG_BINARY) != 0) {
      return false;
    }
  }
  sqlite3* db = nullptr;
  bool made = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* insert = nullptr;
  made = made && sqlite3_prepare_v2(db,
                                    "INSERT INTO registry_key(parent, name, folded)"
                                    " VALUES(1, ?1, upper(?1))",
                                    -1, &insert, nullptr) == SQLITE_OK;
  for (int i = 0; made && i < keys; ++i) {
    const std::string name = "other" + std::to_string(i);
    sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    made = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
  }
  sqlite3_finalize(insert);
  made = made && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return made;
}

void read_value(benchmark::State& state, std::string file) {
  ::setenv("IDMINT_USER_REGISTRY", file.c_str(), 1);
  for (auto _ : state) {
    std::uint32_t value = 0;
    if (!registry_read_dword(value_path, value) || value != 7) state.SkipWithError("not read");
    benchmark::DoNotOptimize(value);
  }
}

void value_size(benchmark::State& state, std::string file) {
  ::setenv("IDMINT_USER_REGISTRY", file.c_str(), 1);
  for (auto _ : state) {
    std::uint32_t size = 0;
    std::uint32_t type = 0;
    if (registry_query_value(value_path, nullptr, size, type) != 0) state.SkipWithError("failed");
    benchmark::DoNotOptimize(size);
  }
}

// One open, one indexed query, one close.
void sqlite_query(benchmark::State& state, std::string file, const char* column) {
  const std::string sql = std::string("SELECT type, ") + column +
                          " FROM registry_value WHERE key = (SELECT id FROM registry_key"
                          " WHERE parent = (SELECT id FROM registry_key WHERE parent = 2"
                          " AND folded = 'SOFTWARE') AND folded = 'BENCH') AND folded = 'VALUE'";
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) != SQLITE_OK ||
        sqlite3_step(query) != SQLITE_ROW) {
      state.SkipWithError("not read");
    }
    benchmark::DoNotOptimize(sqlite3_column_int64(query, 1));
    sqlite3_finalize(query);
    sqlite3_close(db);
  }
}

}  // namespace

void register_registry_benchmarks(const std::filesystem::path& folder) {
  for (int keys : {10, 1000, 100000}) {
    const std::string name = "read_" + std::to_string(keys) + "_keys";
    const std::string file = (folder / name / "registry.sqlite3").string();
    if (!make_store(file, keys, 0)) continue;
    benchmark::RegisterBenchmark((name + "/idmint").c_str(), read_value, file);
    benchmark::RegisterBenchmark((name + "/sqlite_select").c_str(), sqlite_query, file, "data");
  }
  for (int mebibytes : {1, 64}) {
    const std::string name = "size_" + std::to_string(mebibytes) + "_MiB";
    const std::string file = (folder / name / "registry.sqlite3").string();
    if (!make_store(file, 10, static_cast<std::size_t>(mebibytes) << 20)) continue;
    benchmark::RegisterBenchmark((name + "/idmint").c_str(), value_size, file);
    benchmark::RegisterBenchmark((name + "/sqlite_length").c_str(), sqlite_query, file,
                                 "length(data)");
  }
}

}  // namespace idmint::bench
