#pragma once
// Reader of the art manifests under art/decks/ (one text file per sprite deck or flipbook).
// Shared, header-only, by build-art, deck-sheet and the sprite-index header generator.
//
// Format: one statement a line, '#' starts a comment, tokens are separated by blanks and a token
// may be double-quoted to hold blanks ("Scene 1"). A value may be written key=value.
//
//   deck NAME key=KEY atlas=1024|1024x512 sprites=N [family=SD_WORD_]...
//   flipbook NAME fps=N frames=N stage=WxH atlas=WxH [scene="Scene 1"]
//   family SD_WORD_ nodeck            names of a family whose deck does not exist
//   alias NAME SLOT                   one more name for an existing sprite
//   SLOTS NAME KIND key=value...      one picture (or a run of them)
//
// SLOTS is a sprite number N, a run N-M, '+' (the number after the previous line's last one) or
// '+K' (K numbers from there). NAME is the picture word of the deck's family (the SD_ prefix is
// added), or '-' for a sprite that code draws by number. In a run, {0} in a name or text value is
// replaced by the 0-based position, {1} by the 1-based one, {01}/{00} by the same with two digits;
// a value "a..b" is interpolated linearly over the run and "[x,y,z]" picks element (position mod
// count). Slot 0 with KIND 'none' defines a name of value 0 (a picture the deck leaves out).
//
// KIND is a drawing recipe (see art_draw.hpp) or one of the composite kinds handled by build-art:
// empty (draws nothing), copy of=K (the prims of sprite K again), mirror (left half stored once,
// drawn twice, the second time mirrored), panel9 (a nine-piece panel stretched to w x h from a
// small skin), lights (eight copies of a small bulb at eight of twenty-four places on an oval).
// Placement keys common to all kinds: w, h (texels), qw, qh (stage size, default w, h), scale,
// ox, oy (offset of the picture's centre from the sprite origin, stage pixels, y down), qrot
// (degrees clockwise on screen; makes a four-corner quad), flip=1 (mirrored rectangle).
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace art {

struct Params {
  std::map<std::string, std::string> kv;
  bool has(const std::string& k) const { return kv.count(k) != 0; }
  std::string str(const std::string& k, const std::string& def = "") const {
    auto it = kv.find(k);
    return it == kv.end() ? def : it->second;
  }
  double num(const std::string& k, double def = 0) const {
    auto it = kv.find(k);
    if (it == kv.end() || it->second.empty()) return def;
    return std::strtod(it->second.c_str(), nullptr);
  }
  // Canonical text of every key except the ones given (placement keys), for de-duplication.
  std::string canon(const std::set<std::string>& skip) const {
    std::string out;
    for (auto& [k, v] : kv)
      if (!skip.count(k)) out += k + "=" + v + ";";
    return out;
  }
};

struct SpriteDef {
  int slot = 0;
  std::string name;  // picture word without the family prefix, empty for '-'
  std::string kind;
  Params p;
  int line = 0;
};

struct Manifest {
  std::string path;  // the manifest file
  std::string text;  // its whole text (hashed for rebuild stamps)
  bool isFlipbook = false;
  bool isDeckless = false;  // a file with only 'family ... nodeck' lines
  std::string name;         // file stem, e.g. PQCheatDeck
  std::string key;          // registry key, may be empty
  int atlasW = 0, atlasH = 0;
  int count = 0;  // sprites (deck) or frames (flipbook)
  int fps = 0;
  int stageW = 0, stageH = 0;
  std::string scene;
  std::vector<std::string> families;  // SD_ prefixes that index this deck
  std::vector<std::string> decklessFamilies;
  std::vector<SpriteDef> sprites;      // one per slot (runs expanded), slot 0 = name only
  std::map<std::string, int> names;    // full SD_ name -> value
  std::vector<std::string> nameOrder;  // names in manifest order
};

inline std::runtime_error manifestError(const std::string& path, int line, const std::string& what) {
  return std::runtime_error(path + ":" + std::to_string(line) + ": " + what);
}

inline std::vector<std::string> tokenize(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool inQuote = false, any = false;
  for (char c : line) {
    if (inQuote) {
      if (c == '"')
        inQuote = false;
      else
        cur += c;
    } else if (c == '"') {
      inQuote = true;
      any = true;
    } else if (c == '#' && cur.empty() && !any) {  // a comment starts a token; '#' inside is a colour
      break;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      if (any || !cur.empty()) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
    }
  }
  if (any || !cur.empty()) out.push_back(cur);
  return out;
}

inline void parseSize(const std::string& v, int& w, int& h) {
  auto x = v.find('x');
  if (x == std::string::npos) {
    w = h = std::atoi(v.c_str());
  } else {
    w = std::atoi(v.substr(0, x).c_str());
    h = std::atoi(v.substr(x + 1).c_str());
  }
}

inline std::string fmtNum(double v) {
  char buf[64];
  if (std::fabs(v - std::round(v)) < 1e-9)
    std::snprintf(buf, sizeof buf, "%.0f", v);
  else
    std::snprintf(buf, sizeof buf, "%.4g", v);
  return buf;
}

// Substitutes {0} {1} {00} {01} by the position in a run.
inline std::string substitute(std::string s, int pos) {
  const std::pair<const char*, std::string> subs[] = {{"{00}", (pos < 10 ? "0" : "") + std::to_string(pos)},
                                                      {"{01}", (pos + 1 < 10 ? "0" : "") + std::to_string(pos + 1)},
                                                      {"{0}", std::to_string(pos)},
                                                      {"{1}", std::to_string(pos + 1)}};
  for (auto& [pat, rep] : subs) {
    for (auto at = s.find(pat); at != std::string::npos; at = s.find(pat, at + rep.size()))
      s.replace(at, std::string(pat).size(), rep);
  }
  return s;
}

// The value of a parameter at position pos of a run of n.
inline std::string runValue(const std::string& v, int pos, int n) {
  if (v.size() > 2 && v.front() == '[' && v.back() == ']') {
    std::vector<std::string> items;
    std::stringstream ss(v.substr(1, v.size() - 2));
    for (std::string it; std::getline(ss, it, ',');) items.push_back(it);
    return items.empty() ? "" : substitute(items[static_cast<std::size_t>(pos) % items.size()], pos);
  }
  auto dots = v.find("..");
  if (dots != std::string::npos && dots > 0) {
    char* end = nullptr;
    std::string a = v.substr(0, dots), b = v.substr(dots + 2);
    double x = std::strtod(a.c_str(), &end);
    bool okA = end && *end == 0;
    double y = std::strtod(b.c_str(), &end);
    bool okB = end && *end == 0;
    if (okA && okB) {
      double t = n > 1 ? static_cast<double>(pos) / (n - 1) : 0.0;
      return fmtNum(x + (y - x) * t);
    }
  }
  return substitute(v, pos);
}

inline Manifest parseManifest(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  Manifest m;
  m.path = path;
  std::stringstream whole;
  whole << in.rdbuf();
  m.text = whole.str();
  std::map<int, int> slotLine;  // slot -> line that defined it
  int lineNo = 0, lastSlot = 0;
  bool header = false;
  std::vector<std::pair<std::string, std::pair<int, int>>> aliases;  // name, (slot, line)
  std::stringstream lines(m.text);
  std::string prefix;
  for (std::string line; std::getline(lines, line);) {
    ++lineNo;
    auto tok = tokenize(line);
    if (tok.empty()) continue;
    auto kvOf = [&](std::size_t from) {
      Params p;
      for (std::size_t i = from; i < tok.size(); ++i) {
        auto eq = tok[i].find('=');
        if (eq == std::string::npos)
          p.kv[tok[i]] = "1";
        else
          p.kv[tok[i].substr(0, eq)] = tok[i].substr(eq + 1);
      }
      return p;
    };
    const std::string& head = tok[0];
    if (head == "deck" || head == "flipbook") {
      if (tok.size() < 2) throw manifestError(path, lineNo, "missing name");
      header = true;
      m.isFlipbook = head == "flipbook";
      m.name = tok[1];
      Params p = kvOf(2);
      m.key = p.str("key");
      parseSize(p.str("atlas", "1024"), m.atlasW, m.atlasH);
      m.count = static_cast<int>(p.num(m.isFlipbook ? "frames" : "sprites", 0));
      m.fps = static_cast<int>(p.num("fps", 0));
      parseSize(p.str("stage", "0"), m.stageW, m.stageH);
      m.scene = p.str("scene");
      for (std::size_t i = 2; i < tok.size(); ++i)
        if (tok[i].rfind("family=", 0) == 0) m.families.push_back(tok[i].substr(7));
      prefix = m.families.empty() ? "" : m.families.front();
      continue;
    }
    if (head == "family") {
      if (tok.size() < 3 || tok[2] != "nodeck") throw manifestError(path, lineNo, "expected: family SD_X_ nodeck");
      m.decklessFamilies.push_back(tok[1]);
      m.isDeckless = !header;
      prefix = tok[1];
      slotLine.clear();
      lastSlot = 0;
      continue;
    }
    if (head == "alias") {
      if (tok.size() != 3) throw manifestError(path, lineNo, "expected: alias NAME SLOT");
      aliases.push_back({tok[1], {std::atoi(tok[2].c_str()), lineNo}});
      continue;
    }
    // A picture line.
    if (tok.size() < 3) throw manifestError(path, lineNo, "expected: SLOTS NAME KIND ...");
    int from = 0, n = 1;
    const std::string& s = tok[0];
    if (s[0] == '+') {
      from = lastSlot + 1;
      n = s.size() > 1 ? std::atoi(s.c_str() + 1) : 1;
    } else {
      auto dash = s.find('-');
      from = std::atoi(s.c_str());
      n = dash == std::string::npos ? 1 : std::atoi(s.c_str() + dash + 1) - from + 1;
    }
    if (n < 1 || from < 0) throw manifestError(path, lineNo, "bad slot " + s);
    Params base = kvOf(3);
    for (int i = 0; i < n; ++i) {
      SpriteDef d;
      d.slot = from + i;
      d.name = tok[1] == "-" ? "" : substitute(tok[1], i);
      d.kind = tok[2];
      d.line = lineNo;
      for (auto& [k, v] : base.kv) d.p.kv[k] = n > 1 ? runValue(v, i, n) : v;
      if (d.slot == 0) {
        if (d.kind != "none") throw manifestError(path, lineNo, "slot 0 takes the kind 'none'");
      } else {
        if (slotLine.count(d.slot))
          throw manifestError(
              path, lineNo,
              "sprite " + std::to_string(d.slot) + " already defined on line " + std::to_string(slotLine[d.slot]));
        if (m.count && d.slot > m.count)
          throw manifestError(path, lineNo,
                              "sprite " + std::to_string(d.slot) + " beyond the count " + std::to_string(m.count));
        slotLine[d.slot] = lineNo;
        lastSlot = d.slot;
      }
      if (!d.name.empty()) {
        std::string full = prefix + d.name;
        if (m.names.count(full)) throw manifestError(path, lineNo, "name " + full + " defined twice");
        m.names[full] = d.slot;
        m.nameOrder.push_back(full);
      }
      if (d.slot != 0) m.sprites.push_back(d);
    }
  }
  for (auto& [name, at] : aliases) {
    std::string full = prefix + name;
    if (m.names.count(full)) throw manifestError(path, at.second, "name " + full + " defined twice");
    if (at.first != 0 && !slotLine.count(at.first) && (m.count == 0 || at.first > m.count))
      throw manifestError(path, at.second, "alias to a sprite beyond the deck");
    m.names[full] = at.first;
    m.nameOrder.push_back(full);
  }
  if (!m.isDeckless) {
    if (!header) throw manifestError(path, 1, "missing 'deck' or 'flipbook' line");
    if (m.count <= 0) throw manifestError(path, 1, "missing sprites= or frames=");
  }
  return m;
}

// Every manifest under dir/decks, sorted by file name.
inline std::vector<std::string> manifestPaths(const std::string& artDir);

}  // namespace art

#include <algorithm>
#include <filesystem>

namespace art {
inline std::vector<std::string> manifestPaths(const std::string& artDir) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(artDir + "/decks"))
    if (e.path().extension() == ".txt") out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

// The SD_ constants of all manifests as (name, value), in a stable order; throws on a name that two
// manifests define.
inline std::vector<std::pair<std::string, int>> collectIndices(const std::vector<Manifest>& ms) {
  std::vector<std::pair<std::string, int>> out;
  std::map<std::string, std::string> owner;
  for (auto& m : ms) {
    if (m.isFlipbook) continue;
    for (auto& n : m.nameOrder) {
      if (owner.count(n)) throw std::runtime_error(n + " defined in " + owner[n] + " and " + m.path);
      owner[n] = m.path;
      out.push_back({n, m.names.at(n)});
    }
  }
  return out;
}
}  // namespace art

namespace art {
// The texts of the two generated index files.
inline std::string indicesLua(const std::vector<std::pair<std::string, int>>& idx) {
  std::string out =
      "-- Sprite indices of the decks (SD_ constants), generated from art/decks/*.txt by build-art.\n"
      "-- Do not edit; change the manifests instead.\n";
  for (auto& [n, v] : idx) out += n + " = " + std::to_string(v) + "\n";
  return out;
}

inline std::string indicesHeader(const std::vector<std::pair<std::string, int>>& idx) {
  std::string out =
      "#pragma once\n"
      "// Sprite indices of the decks (SD_ constants), generated from art/decks/*.txt by the\n"
      "// sprite-indices build step. Do not edit; change the manifests instead.\n\n";
  for (auto& [n, v] : idx) out += "inline constexpr int " + n + " = " + std::to_string(v) + ";\n";
  return out;
}

// Writes text to path unless the file already holds exactly that text (keeps timestamps still).
inline bool writeIfChanged(const std::string& path, const std::string& text) {
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::stringstream ss;
      ss << in.rdbuf();
      if (ss.str() == text) return false;
    }
  }
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
  }
  std::filesystem::rename(tmp, path);
  return true;
}
}  // namespace art
