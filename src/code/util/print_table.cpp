/*
 * Writes a table to the log by walking it depth first. printTable checks the value and draws the
 * frame, entries goes through the parts of one table, and entry writes one pair. For a nested
 * table entry calls entries again one level deeper, so the depth passed along sets the indent.
 */
#include "code/util/print_table.hpp"

#include <cstdio>
#include <string>

#include "engine/log.hpp"
#include "engine/number_text.hpp"

namespace game::util {
namespace {

const char* typeName(const lua::Value& v) {
  switch (v.kind()) {
    case lua::Value::Kind::Nil: return "nil";
    case lua::Value::Kind::Boolean: return "boolean";
    case lua::Value::Kind::Number: return "number";
    case lua::Value::Kind::String: return "string";
    case lua::Value::Kind::Table: return "table";
    case lua::Value::Kind::Function: return "function";
    case lua::Value::Kind::Handle: return "userdata";
  }
  // The switch has no default, so a compiler can warn about a kind that is not handled; this
  // return covers a value outside the enum.
  return "nil";
}

std::string addressText(const char* type, const void* p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s: %p", type, p);
  return buf;
}

// The value's text form, as the content language's tostring writes it.
std::string text(const lua::Value& v) {
  switch (v.kind()) {
    case lua::Value::Kind::Nil: return "nil";
    case lua::Value::Kind::Boolean: return v.asBoolean() ? "true" : "false";
    case lua::Value::Kind::Number: return eng::numberText(v.asNumber());
    case lua::Value::Kind::String: return v.asString();
    case lua::Value::Kind::Table: return addressText("table", &v.asTable());
    case lua::Value::Kind::Function: return addressText("function", &v.asFunction());
    case lua::Value::Kind::Handle: return addressText("userdata", &v.asHandle());
  }
  return "nil";
}

std::string keyText(const lua::Table::Key& k) {
  // A key that is not a number has to be a text, or std::get throws.
  if (const auto* d = std::get_if<double>(&k)) return eng::numberText(*d);
  return std::get<std::string>(k);
}

// Declared ahead because entry and entries call each other.
void entry(const std::string& key, const lua::Value& v, int depth);

void entries(const lua::Table& t, int depth) {
  // Positions are stored from 0 and shown from 1, so array[0] prints as key 1. A nil in this part
  // is printed, unlike one in the hash part below.
  for (std::size_t i = 0; i < t.array.size(); ++i)
    entry(eng::numberText(static_cast<double>(i + 1)), t.array[i], depth);
  for (std::size_t i = 0; i < t.numbers.size(); ++i)
    entry(eng::numberText(static_cast<double>(i + 1)), t.numbers[i], depth);
  for (const auto& [k, v] : t.hash)
    if (!v.isNil()) entry(keyText(k), v, depth);
}

void entry(const std::string& key, const lua::Value& v, int depth) {
  const std::string indent(static_cast<std::size_t>(depth), '\t');
  if (v.isTable()) {
    eng::logLine("");
    // A table a that holds 5 prints as "a = {", then a tab and "1 = 5,", then "},".
    eng::logLine(indent + key + " = {");
    entries(v.asTable(), depth + 1);
    eng::logLine(indent + "},");
    eng::logLine("");
  } else if (v.isString()) {
    // The text goes in unchanged, so quotes and line breaks inside it appear as they are.
    eng::logLine(indent + key + " = \"" + v.asString() + "\",");
  } else {
    eng::logLine(indent + key + " = " + text(v) + ",");
  }
}

}  // namespace

void printTable(const lua::Value& t) {
  if (!t.isTable()) {
    eng::logLine(std::string("WARNING: printTable received \"") + typeName(t) + "\" instead of table. Skipping.");
    return;
  }
  const std::string dashes(64, '-');
  eng::logLine("");
  eng::logLine(dashes);
  eng::logLine(text(t));
  eng::logLine("");
  entries(t.asTable(), 0);
  eng::logLine("");
  eng::logLine(dashes);
  eng::logLine("");
}

}  // namespace game::util
