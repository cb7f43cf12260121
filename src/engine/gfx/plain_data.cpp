/*
 * Parses the text by recursive descent in a single pass: readPlainData checks the leading word,
 * value picks a parser by the next character, and table calls value again for each entry. All
 * steps share one cursor and one line count. A failure returns false straight up to readPlainData,
 * which drops the partial value and hands out the recorded message.
 */
#include "engine/gfx/plain_data.hpp"

#include <cctype>
#include <cstdlib>

namespace eng {

namespace {

struct Reader {
  std::string_view s;
  std::size_t i = 0;
  int line = 1;
  std::string error;

  bool fail(const std::string& what) {
    if (error.empty()) error = "line " + std::to_string(line) + ": " + what;
    return false;
  }
  void skip() {
    while (i < s.size()) {
      if (s[i] == '\n')
        ++line, ++i;
      else if (std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
      else if (s.substr(i, 2) == "--") {
        while (i < s.size() && s[i] != '\n') ++i;
      } else
        break;
    }
  }
  bool eat(char c) {
    skip();
    if (i < s.size() && s[i] == c) return ++i, true;
    return false;
  }
  std::string name() {
    skip();
    std::size_t b = i;
    while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) ++i;
    return std::string(s.substr(b, i - b));
  }
  bool value(PlainValue& out, int depth) {
    skip();
    if (i >= s.size()) return fail("unexpected end");
    const char c = s[i];
    if (c == '{') return table(out, depth);
    if (c == '"') return string(out);
    if (c == '-' || c == '.' || std::isdigit(static_cast<unsigned char>(c))) return number(out);
    return fail(std::string("unexpected '") + c + "'");
  }
  bool number(PlainValue& out) {
    std::string tok;
    while (i < s.size() &&
           (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '.' || s[i] == '-' || s[i] == '+'))
      tok += s[i++];
    char* end = nullptr;
    out.kind = PlainValue::Kind::Number;
    out.number = std::strtod(tok.c_str(), &end);
    // The token takes in letters too, so "12abc" arrives whole and fails because strtod stops at
    // the 'a', while "1e-5" passes.
    if (tok.empty() || *end) return fail("bad number '" + tok + "'");
    return true;
  }
  bool string(PlainValue& out) {
    ++i;  // opening quote
    out.kind = PlainValue::Kind::String;
    while (i < s.size() && s[i] != '"') {
      if (s[i] == '\n') return fail("line break in string");
      if (s[i] == '\\' && i + 1 < s.size()) {
        const char e = s[++i];
        out.text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        ++i;
      } else
        out.text += s[i++];
    }
    if (i >= s.size()) return fail("unterminated string");
    ++i;
    return true;
  }
  bool table(PlainValue& out, int depth) {
    // The outermost table has depth 0, so 33 levels are accepted and the next one fails; this
    // bounds the recursion.
    if (depth > 32) return fail("tables nested too deep");
    ++i;  // {
    out.kind = PlainValue::Kind::Table;
    for (;;) {
      if (eat('}')) return true;
      skip();
      // A key is known only once '=' follows it, so the position is kept for a rewind. In "{12}"
      // name reads "12", the leading digit rules out a key, and value reads the same text again as
      // a number. The line is restored too, since looking for '=' may cross line breaks.
      const std::size_t save = i;
      const int saveLine = line;
      std::string key = name();
      if (!key.empty() && !std::isdigit(static_cast<unsigned char>(key[0])) && eat('=')) {
        if (!value(out.fields[key], depth + 1)) return false;
      } else {
        i = save, line = saveLine;
        out.items.emplace_back();
        if (!value(out.items.back(), depth + 1)) return false;
      }
      // A separator leads back to the test for '}', which is why "{1,}" is accepted.
      if (!eat(',') && !eat(';')) {
        if (eat('}')) return true;
        return fail("expected ',' or '}'");
      }
    }
  }
};

}  // namespace

std::optional<PlainValue> readPlainData(std::string_view source, std::string* error) {
  Reader r;
  r.s = source;
  PlainValue v;
  bool ok = r.name() == "return" || r.fail("expected 'return'");
  ok = ok && r.value(v, 0);
  // Trailing blanks and comments are consumed first, so that anything still left is an error.
  r.skip();
  if (ok && r.i != source.size()) ok = r.fail("unexpected text after the value");
  if (!ok) {
    if (error) *error = r.error;
    return std::nullopt;
  }
  return v;
}

}  // namespace eng
