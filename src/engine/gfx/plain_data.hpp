#pragma once
// Reads the plain-data subset of Lua that the engine writes (font files): "return" followed by a
// table constructor of numbers, strings and tables, with `--` line comments. No expressions, no
// functions; anything else is an error naming the line.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct PlainValue {
  enum class Kind { Number, String, Table } kind = Kind::Number;
  double number = 0;
  std::string text;
  std::map<std::string, PlainValue> fields;  // key = value entries
  std::vector<PlainValue> items;             // positional entries, in order

  const PlainValue* field(const std::string& key) const {
    auto it = fields.find(key);
    return it == fields.end() ? nullptr : &it->second;
  }
};

std::optional<PlainValue> readPlainData(std::string_view source, std::string* error = nullptr);

}  // namespace eng
