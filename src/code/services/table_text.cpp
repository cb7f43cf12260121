/*
 * Reads a text holding a flat list of table blocks into linked Lua tables, and writes strings in
 * the form that reader accepts. Nested tables do not appear inside each other: a value "{2}"
 * stands for the second block. Parser turns the text into blocks with such references still open,
 * referencesSound checks them, and only then does parse create the tables and link them. The first
 * block is the result. Any fault gives nullopt for the whole text, never a partial table.
 */
#include "code/services/table_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <variant>
#include <vector>

namespace game::table_text {
namespace {

// A value as read, before references are resolved.
struct Ref {
  std::size_t block;  // 1-based
};
using Atom = std::variant<double, std::string, Ref>;

struct Pair {
  Atom key, value;
};
using Block = std::vector<Pair>;

// A cursor over the text for a single pass: i_ only moves forward, and after a failure it stays
// where it stopped, so a Parser is not reused. It holds a view, so the text must outlive it.
class Parser {
 public:
  explicit Parser(std::string_view t) : t_(t) {}

  // Each block needs a comma after it, the last one included: { {["a"]=1,}, } is read, {
  // {["a"]=1,} } is refused.
  std::optional<std::vector<Block>> blocks() {
    skip();
    if (!eat('{')) return std::nullopt;
    std::vector<Block> out;
    for (;;) {
      skip();
      if (eat('}')) break;
      std::optional<Block> b = block();
      if (!b) return std::nullopt;
      out.push_back(std::move(*b));
      skip();
      if (!eat(',')) return std::nullopt;
    }
    skip();
    // Text left after the closing brace is refused. So is an empty list, because parse returns the
    // first table and needs at least one.
    if (i_ != t_.size() || out.empty()) return std::nullopt;
    return out;
  }

 private:
  // An empty block {} is valid. As in the outer list, the comma after a pair is required even
  // before the closing brace.
  std::optional<Block> block() {
    if (!eat('{')) return std::nullopt;
    Block b;
    for (;;) {
      skip();
      if (eat('}')) return b;
      if (!eat('[')) return std::nullopt;
      skip();
      std::optional<Atom> key = atom();
      // Keys are numbers or strings only; parse relies on this when it takes any key that is not a
      // number as a string.
      if (!key || std::holds_alternative<Ref>(*key)) return std::nullopt;
      skip();
      if (!eat(']')) return std::nullopt;
      skip();
      if (!eat('=')) return std::nullopt;
      skip();
      std::optional<Atom> value = atom();
      if (!value) return std::nullopt;
      skip();
      if (!eat(',')) return std::nullopt;
      b.push_back({std::move(*key), std::move(*value)});
    }
  }

  std::optional<Atom> atom() {
    if (i_ >= t_.size()) return std::nullopt;
    const char c = t_[i_];
    if (c == '"') return str();
    if (c == '{') {
      ++i_;
      skip();
      std::size_t n = 0, digits = 0;
      while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') {
        // Checked before multiplying, so n ends at 1000000009 at most and fits even a 32-bit
        // size_t.
        if (n > 100000000) return std::nullopt;
        n = n * 10 + static_cast<std::size_t>(t_[i_++] - '0');
        ++digits;
      }
      skip();
      if (!digits || !eat('}')) return std::nullopt;
      // "{0}" passes here and is refused later by referencesSound; "{}" as a value has already
      // failed for want of digits.
      return Atom(Ref{n});
    }
    return number();
  }

  // Undoes quote(): the escapes it knows are exactly those that quote writes. A bare line break
  // inside the quotes is also taken as it is.
  std::optional<Atom> str() {
    ++i_;  // the opening quote
    std::string out;
    while (i_ < t_.size()) {
      const char c = t_[i_++];
      if (c == '"') return Atom(std::move(out));
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= t_.size()) return std::nullopt;
      const char e = t_[i_++];
      if (e == '"' || e == '\\')
        out += e;
      else if (e == '\n')
        out += '\n';
      else if (e == 'r')
        out += '\r';
      else if (e == '0' && t_.substr(i_, 2) == "00") {
        out += '\0';
        // Steps over the last two zeros of "\000".
        i_ += 2;
      } else {
        // Any other escape fails the whole text, including a backslash followed by the letter n.
        return std::nullopt;
      }
    }
    return std::nullopt;  // no closing quote
  }

  // Finds the extent of the number by hand before converting it, so forms strtod would also take,
  // such as hexadecimal, "inf" or a leading "+", are refused.
  std::optional<Atom> number() {
    const std::size_t start = i_;
    auto digits = [&] {
      const std::size_t from = i_;
      while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
      return i_ > from;
    };
    if (i_ < t_.size() && t_[i_] == '-') ++i_;
    if (!digits()) return std::nullopt;
    if (i_ < t_.size() && t_[i_] == '.') {
      ++i_;
      // The result is ignored, so "3." is accepted; ".5" has already failed for lack of a leading
      // digit.
      digits();
    }
    if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
      ++i_;
      if (i_ < t_.size() && (t_[i_] == '+' || t_[i_] == '-')) ++i_;
      if (!digits()) return std::nullopt;
    }
    // Copied because strtod needs a closing zero byte, which a string_view does not promise.
    const std::string s(t_.substr(start, i_ - start));
    const double v = std::strtod(s.c_str(), nullptr);
    // Refuses values too large for a double, such as 1e999, which strtod returns as infinity.
    if (!std::isfinite(v)) return std::nullopt;
    return Atom(v);
  }

  void skip() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) ++i_;
  }
  bool eat(char c) {
    if (i_ < t_.size() && t_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }

  std::string_view t_;
  std::size_t i_ = 0;
};

// Deepest nesting of tables a text may build. Score lists are two or three deep; the limit keeps
// every walk over the result, and its freeing, shallow.
constexpr std::size_t kMaxDepth = 32;

// Every reference names a block, following references never comes back to where it started, and
// no chain of references is deeper than kMaxDepth.
bool referencesSound(const std::vector<Block>& blocks) {
  const std::size_t n = blocks.size();
  for (const Block& b : blocks)
    for (const Pair& p : b)
      if (const Ref* r = std::get_if<Ref>(&p.value); r && (r->block < 1 || r->block > n)) return false;
  // Depth-first search without recursion: 0 unseen, 1 on the current path, 2 done.
  std::vector<int> state(n, 0);
  std::vector<std::size_t> depth(n, 1);  // of a finished block: the tables it nests, itself included
  // Starts from every block, so a cycle among blocks that the first one never reaches is refused
  // as well.
  for (std::size_t s = 0; s < n; ++s) {
    if (state[s]) continue;
    std::vector<std::pair<std::size_t, std::size_t>> stack{{s, 0}};  // block, next pair
    state[s] = 1;
    while (!stack.empty()) {
      // These are references into the stack's last element. The emplace_back below may move the
      // elements, so neither may be used after it in the same round.
      auto& [b, next] = stack.back();
      if (next == blocks[b].size()) {
        // Every block it references is finished by now.
        for (const Pair& p : blocks[b])
          if (const Ref* r = std::get_if<Ref>(&p.value)) depth[b] = std::max(depth[b], depth[r->block - 1] + 1);
        // A chain of 32 blocks passes and one of 33 fails.
        if (depth[b] > kMaxDepth) return false;
        state[b] = 2;
        stack.pop_back();
        continue;
      }
      const Pair& p = blocks[b][next++];
      const Ref* r = std::get_if<Ref>(&p.value);
      if (!r) continue;
      const std::size_t to = r->block - 1;
      // The target is still on the current path, so the references form a loop, such as block 1 to
      // 2 and back to 1. A finished target is fine: several pairs may share one block.
      if (state[to] == 1) return false;
      if (state[to] == 0) {
        state[to] = 1;
        stack.emplace_back(to, 0);
      }
    }
  }
  return true;
}

}  // namespace

std::optional<lua::Value> parse(std::string_view text) {
  Parser p(text);
  std::optional<std::vector<Block>> blocks = p.blocks();
  if (!blocks || !referencesSound(*blocks)) return std::nullopt;
  std::vector<lua::TablePtr> tables;
  // All tables exist before any is filled, so a block may refer to one that comes later in the
  // text.
  for (std::size_t i = 0; i < blocks->size(); ++i) tables.push_back(lua::Table::make());
  for (std::size_t i = 0; i < blocks->size(); ++i) {
    for (const Pair& pair : (*blocks)[i]) {
      lua::Table::Key key = std::holds_alternative<double>(pair.key) ? lua::Table::Key(std::get<double>(pair.key))
                                                                     : lua::Table::Key(std::get<std::string>(pair.key));
      lua::Value value;
      if (const double* d = std::get_if<double>(&pair.value))
        value = *d;
      else if (const std::string* s = std::get_if<std::string>(&pair.value))
        value = *s;
      else
        value = tables[std::get<Ref>(pair.value).block - 1];
      tables[i]->set(key, std::move(value));
    }
  }
  // Blocks that the first one does not reach, directly or through others, are checked but do not
  // appear in the result.
  return lua::Value(tables[0]);
}

// The result includes the surrounding quotes and reads back through str() to the same bytes. A
// line break becomes a backslash followed by a real line break.
std::string quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\\n"; break;
      case '\r': out += "\\r"; break;
      // All three digits are written so that a digit following the zero byte in the text is not
      // taken as part of the escape.
      case '\0': out += "\\000"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

}  // namespace game::table_text
