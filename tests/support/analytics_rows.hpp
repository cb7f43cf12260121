#pragma once
// The analytics events a test run queued, read back from the client's event database
// ("apsalar.sqlite3" in the documents folder) in the order they were queued.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/io/json.hpp"

namespace testsupport {

struct AnalyticsRow {
  std::string name;
  eng::Json data;  // null for an event without data
};

inline std::vector<AnalyticsRow> analyticsRows(const std::string& documentsFolder) {
  std::vector<AnalyticsRow> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2((documentsFolder + "/apsalar.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(db);
    return out;
  }
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT name, data FROM events ORDER BY rowid", -1, &st, nullptr);
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    AnalyticsRow row;
    row.name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    row.data = eng::Json::parse(data ? data : "null", nullptr, false);
    out.push_back(std::move(row));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

inline std::vector<std::string> analyticsNames(const std::string& documentsFolder) {
  std::vector<std::string> names;
  for (const auto& r : analyticsRows(documentsFolder)) names.push_back(r.name);
  return names;
}

}  // namespace testsupport
