/*
 * Turns a set of drawn layers into a flat list of texts, buttons and pictures in window pixels,
 * then judges that list. readScreen builds the list and leaves the width and height at 0, so the
 * caller fills them in before checkLayout measures against them. keepSeen then uses the rendered
 * frame to drop what is hidden, and checkLayout and checkContrast report findings on what is left.
 * The drawing order stored with an item decides what covers, labels or shadows what, so the list
 * must stay in that order. PairRow picks findings by label, and contactSheet tiles frames for
 * viewing.
 */
#include "support/screen_check.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "code/kinds/sprite.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/gfx/layer.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/gfx/text_box.hpp"
#include "engine/gfx/text_markup.hpp"

namespace testsupport::screens {
namespace {

// The window box of a model-space rectangle of a prop on a layer.
eng::Rect toWindow(const eng::Layer& layer, const eng::Prop& p, const eng::Rect& r) {
  // Four corners are mapped, not two, because a rotated or flipped prop can put any of them at the
  // extremes. The first corner replaces the huge starting values.
  const double xs[2] = {r.x0, r.x1}, ys[2] = {r.y0, r.y1};
  double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
  for (double x : xs)
    for (double y : ys) {
      const auto w = p.modelToWorld(x, y);
      const auto px = layer.worldToWnd(w.x, w.y);
      x0 = std::min(x0, px.x), x1 = std::max(x1, px.x);
      y0 = std::min(y0, px.y), y1 = std::max(y1, px.y);
    }
  return {x0, y0, x1, y1};
}

// Slack shrinks the overlap here: boxes at x 0 to 10 and 9 to 20 do not collide at slack 1, while
// 0 to 10 and 8.5 to 20 do if they also meet in y.
bool overlaps(const eng::Rect& a, const eng::Rect& b, double slack = 1) {
  return a.xMin() + slack < b.xMax() && b.xMin() + slack < a.xMax() && a.yMin() + slack < b.yMax() &&
         b.yMin() + slack < a.yMax();
}
// Slack widens the outer box here, so 0 demands strict containment.
bool inside(const eng::Rect& in, const eng::Rect& out, double slack = 2) {
  return in.xMin() >= out.xMin() - slack && in.xMax() <= out.xMax() + slack && in.yMin() >= out.yMin() - slack &&
         in.yMax() <= out.yMax() + slack;
}
double area(const eng::Rect& r) { return r.width() * r.height(); }

// The cut at 40 counts bytes, so a longer prefix in a PairRow can never match a text's label.
std::string plainWords(const std::string& text) {
  std::string out;
  for (const auto& span : eng::parseTextMarkup(text)) out += span.text;
  for (auto& c : out)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  if (out.size() > 40) out = out.substr(0, 40);
  return out;
}

// Keys are compared by address and never dereferenced. A deck that throws on loading is left out,
// and its pictures get the plain "deck" label instead of ending the check.
std::map<const eng::Deck*, std::string> deckNames() {
  std::map<const eng::Deck*, std::string> names;
  for (const auto& spec : game::kSpriteDecks) {
    try {
      if (auto d = game::spriteDeck(std::string(spec.name))) names[d.get()] = std::string(spec.name);
    } catch (...) {
    }
  }
  return names;
}

// Undoes the sRGB curve before channels are weighted: 0.5 becomes about 0.21, and values near
// black take the straight part.
double channel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double luminance(const eng::Color& c) { return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b); }

char buf[64];
// Returning a string copies the shared buffer, so a later call does not change an earlier result.
std::string num(double v) {
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

}  // namespace

// The lighter colour goes on top, so the order of arguments does not matter. White on black gives
// 1.05 / 0.05 = 21, equal colours give 1.
double contrastRatio(const eng::Color& a, const eng::Color& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Screen readScreen(const std::string& name, const std::vector<std::shared_ptr<eng::Layer>>& passes,
                  const std::vector<const eng::Layer*>& own, const std::vector<const eng::Prop*>& targets) {
  Screen s{name, 0, 0, {}};
  const auto decks = deckNames();
  std::size_t order = 0;
  for (const auto& layer : passes) {
    if (!layer) continue;
    for (const auto& prop : layer->props()) {
      // Counted before anything is skipped and carried on across layers, so the numbers may have
      // gaps but a larger one is always drawn later.
      ++order;
      if (!prop->drawn() || prop->drawColor().a < 0.05f) continue;
      ScreenItem item;
      item.prop = prop.get();
      item.layer = layer.get();
      item.ofScreen = std::find(own.begin(), own.end(), layer.get()) != own.end();
      item.order = order;
      if (const auto* text = dynamic_cast<const eng::TextBox*>(prop.get())) {
        if (!text->font()) continue;
        const auto& layout = text->layout();
        // Past this point there is at least one glyph, which the dereference of ink below relies
        // on.
        if (layout.glyphs.empty()) continue;
        item.kind = ItemKind::Text;
        item.label = plainWords(text->text());
        item.own = toWindow(*layer, *text, text->rect());
        const auto base = text->drawColor();
        std::optional<eng::Rect> ink;
        for (const auto& g : layout.glyphs) {
          const auto box = toWindow(*layer, *text, g.box);
          ink = ink ? ink->united(box) : box;
          const auto colour = g.color ? *g.color * base : base;
          // Glyphs of one line and one colour make one run.
          auto& runs = item.runs;
          // Tops are compared, so glyphs of one line whose boxes start a pixel or more apart fall
          // into separate runs. A glyph left of the run's start also opens a new one.
          if (!runs.empty() && runs.back().color == colour && std::abs(runs.back().box.yMin() - box.yMin()) < 1 &&
              box.xMin() >= runs.back().box.xMin())
            runs.back().box = runs.back().box.united(box);
          else
            runs.push_back({box, colour});
        }
        item.box = *ink;
      } else {
        const auto bounds = prop->getBounds();
        if (!bounds) continue;
        item.box = toWindow(*layer, *prop, *bounds);
        const auto* sprite = dynamic_cast<const game::Sprite*>(prop.get());
        const bool target = std::find(targets.begin(), targets.end(), prop.get()) != targets.end();
        // A sprite whose button is disabled counts as a picture, and so can cover other items or
        // serve as their panel.
        item.kind = target || (sprite && sprite->button && sprite->button->isClickEnabled()) ? ItemKind::Button
                                                                                             : ItemKind::Picture;
        const auto it = decks.find(prop->deck().get());
        item.label = (it != decks.end() ? it->second : std::string("deck")) + "#" + std::to_string(prop->index());
      }
      // A prop cut to a clip box (a list in its panel) shows only inside it.
      if (const auto& clip = prop->clipRect()) {
        // The clip box goes through the layer alone, without the prop's own transform: it is in
        // world coordinates.
        const auto a = layer->worldToWnd(clip->x0, clip->y0), b = layer->worldToWnd(clip->x1, clip->y1);
        const auto window = eng::Rect::spanning(a.x, a.y, b.x, b.y);
        // Trims the box in place and tells whether anything remains: 100 to 300 cut to 150 to 400
        // leaves 150 to 300, but cut to 320 to 400 it turns inside out and is rejected.
        auto cut = [&](eng::Rect& r) {
          r = {std::max(r.xMin(), window.xMin()), std::max(r.yMin(), window.yMin()), std::min(r.xMax(), window.xMax()),
               std::min(r.yMax(), window.yMax())};
          return r.x1 > r.x0 && r.y1 > r.y0;
        };
        if (!cut(item.box)) continue;
        // Runs are trimmed along with the box because the pixel tests read the runs. The text's
        // own rectangle stays whole.
        std::erase_if(item.runs, [&](TextRun& run) { return !cut(run.box); });
      }
      if (area(item.box) < 1) continue;
      s.items.push_back(std::move(item));
    }
  }
  // These passes need the full list, since they look at items drawn later. A cover must be
  // strictly bigger and more than half opaque, so an equal-sized picture hides nothing.
  for (auto& i : s.items)
    i.covered = std::any_of(s.items.begin(), s.items.end(), [&](const ScreenItem& p) {
      return p.order > i.order && p.kind == ItemKind::Picture && inside(i.box, p.box, 0) && area(p.box) > area(i.box) &&
             p.prop->drawColor().a > 0.5f;
    });
  // A button is named by the words drawn on it; a text under a later copy of itself is its shadow.
  for (auto& b : s.items) {
    // The first text drawn after the button and wholly on it wins. Without one the button keeps
    // its "deck#picture" label.
    if (b.kind != ItemKind::Button) continue;
    for (const auto& t : s.items)
      if (t.kind == ItemKind::Text && t.order > b.order && inside(t.box, b.box, 0) && !t.label.empty()) {
        b.label = "[" + t.label + "]";
        break;
      }
  }
  // The earlier copy is marked and the last stays. For a text 20 pixels high the copies must lie
  // less than 5 pixels apart both ways.
  for (auto& t : s.items) {
    if (t.kind != ItemKind::Text) continue;
    for (const auto& u : s.items)
      if (u.kind == ItemKind::Text && u.order > t.order && u.label == t.label &&
          std::abs(u.box.xMin() - t.box.xMin()) < 0.25 * t.box.height() &&
          std::abs(u.box.yMin() - t.box.yMin()) < 0.25 * t.box.height())
        t.shadow = true;
  }
  return s;
}

void keepSeen(Screen& s, const eng::Image& frame) {
  // A text is seen where its own colour shows among its glyphs; a button or picture that a later
  // picture covers whole is not (a frame's outline drawn over a list does not hide the list's
  // texts, a popup's box hides what is under it).
  // Pixels under a later text or button are theirs: a popup's white words over a dimmed white
  // row are not the row showing through.
  auto drawnLater = [&](const ScreenItem& t, int x, int y) {
    return std::any_of(s.items.begin(), s.items.end(), [&](const ScreenItem& u) {
      return u.order > t.order && u.kind != ItemKind::Picture && x >= u.box.xMin() && x < u.box.xMax() &&
             y >= u.box.yMin() && y < u.box.yMax();
    });
  };
  auto textShows = [&](const ScreenItem& t) {
    std::size_t total = 0, own = 0;
    for (const auto& run : t.runs) {
      if (run.color.a < 0.05f) continue;
      // Run colours are premultiplied, so dividing by alpha restores the plain colour: 0.4 at
      // alpha 0.5 is 0.8. The skip above keeps the divisor away from zero.
      const eng::Color pure{run.color.r / run.color.a, run.color.g / run.color.a, run.color.b / run.color.a, 1};
      for (int y = std::max(0, static_cast<int>(run.box.yMin()));
           y < std::min(frame.height, static_cast<int>(run.box.yMax())); ++y)
        for (int x = std::max(0, static_cast<int>(run.box.xMin()));
             x < std::min(frame.width, static_cast<int>(run.box.xMax())); ++x) {
          if (drawnLater(t, x, y)) continue;
          const auto* p = frame.at(x, y);
          ++total;
          own += std::hypot(p[0] / 255.0 - pure.r, p[1] / 255.0 - pure.g, p[2] / 255.0 - pure.b) < 0.12;
        }
    }
    // Two percent of the counted pixels are enough: 6 of 300. A text with no pixel left to count
    // does not show.
    return total > 0 && own * 50 >= total;
  };
  std::vector<ScreenItem> seen;
  for (auto& i : s.items) {
    if (!i.ofScreen) continue;
    // Only a covered text is tested against the frame. An uncovered item is kept without looking
    // at the pixels.
    if (i.kind == ItemKind::Text ? (i.covered && !textShows(i)) : i.covered) continue;
    // Moving items out during the loop does not disturb drawnLater, which only considers items
    // later in the order than the one being tested, and those have not been moved yet.
    seen.push_back(std::move(i));
  }
  s.items = std::move(seen);
}

std::string Finding::str() const {
  std::string out = screen + ": " + fault + ": \"" + a + "\"";
  if (!b.empty()) out += " / \"" + b + "\"";
  if (!detail.empty()) out += " (" + detail + ")";
  return out;
}

std::vector<Finding> checkLayout(const Screen& s) {
  std::vector<Finding> out;
  const eng::Rect screen{0, 0, static_cast<double>(s.width), static_cast<double>(s.height)};
  // An item wholly outside the screen is no mark and yields no finding; "off screen" is for one
  // that crosses the edge.
  auto shown = [&](const ScreenItem& i) { return overlaps(i.box, screen, 0); };
  std::vector<const ScreenItem*> marks;  // texts and buttons on the screen
  for (const auto& i : s.items)
    if (i.kind != ItemKind::Picture && !i.shadow && shown(i)) marks.push_back(&i);

  for (const auto* i : marks) {
    if (!inside(i->box, screen, 1)) out.push_back({s.name, "off screen", i->label, "", ""});
    if (i->own && !inside(i->box, *i->own, 3)) out.push_back({s.name, "spills out of its box", i->label, "", ""});
    // The panel: the last picture of its layer drawn before it that holds its centre and most of
    // it, bigger than it and smaller than the screen.
    const ScreenItem* panel = nullptr;
    // Stopping at the item's own order and overwriting the match leaves the topmost fitting
    // picture beneath it.
    for (const auto& p : s.items) {
      if (p.order >= i->order) break;
      if (p.kind != ItemKind::Picture || p.layer != i->layer) continue;
      if (!p.box.contains(i->box.centerX(), i->box.centerY())) continue;
      // For an item of 1000 square pixels a panel needs at least 1200. A picture over 90% of the
      // screen is taken as background.
      if (area(p.box) < 1.2 * area(i->box) || area(p.box) > 0.9 * area(screen)) continue;
      const eng::Rect common{std::max(p.box.xMin(), i->box.xMin()), std::max(p.box.yMin(), i->box.yMin()),
                             std::min(p.box.xMax(), i->box.xMax()), std::min(p.box.yMax(), i->box.yMax())};
      if (area(common) < 0.5 * area(i->box)) continue;  // mostly beside it: not its panel
      panel = &p;
    }
    if (panel && !inside(i->box, panel->box, 2))
      out.push_back({s.name, "leaves its panel", i->label, panel->label, ""});
  }
  for (std::size_t x = 0; x < marks.size(); ++x)
    for (std::size_t y = x + 1; y < marks.size(); ++y) {
      const auto& a = *marks[x];
      const auto& b = *marks[y];
      if (!overlaps(a.box, b.box)) continue;
      // A label on its own button is the button's.
      const bool label = (a.kind == ItemKind::Button && b.kind == ItemKind::Text && inside(b.box, a.box, 0)) ||
                         (b.kind == ItemKind::Button && a.kind == ItemKind::Text && inside(a.box, b.box, 0));
      if (label) continue;
      const bool fields = a.kind == ItemKind::Button && b.kind == ItemKind::Button;
      out.push_back({s.name, fields ? "fields overlap" : "overlap", a.label, b.label, ""});
    }
  return out;
}

std::vector<Finding> checkContrast(const Screen& s, const eng::Image& frame, double minRatio) {
  std::vector<Finding> out;
  for (const auto& item : s.items) {
    if (item.kind != ItemKind::Text || item.shadow) continue;
    // Stays this high when no run could be measured, so such a text gives no finding.
    double worst = 1e9;
    for (const auto& run : item.runs) {
      if (run.color.a < 0.05f) continue;
      // What is behind the text: the pixels of a thin ring just outside its glyphs, on the frame.
      const int x0 = static_cast<int>(std::floor(run.box.xMin())) - 5,
                x1 = static_cast<int>(std::ceil(run.box.xMax())) + 5;
      const int y0 = static_cast<int>(std::floor(run.box.yMin())) - 5,
                y1 = static_cast<int>(std::ceil(run.box.yMax())) + 5;
      if (x1 <= 0 || y1 <= 0 || x0 >= frame.width || y0 >= frame.height) continue;
      std::vector<double> lum;
      std::vector<eng::Color> colours;
      for (int y = std::max(0, y0); y < std::min(frame.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(frame.width, x1); ++x) {
          // The box was grown by 5 pixels and the ring is the outer 3, leaving a gap of 2 beside
          // the glyphs. A run from 100 to 140 samples columns 95 to 97 and 142 to 144.
          const bool ring = x < x0 + 3 || x >= x1 - 3 || y < y0 + 3 || y >= y1 - 3;
          if (!ring) continue;
          const auto* p = frame.at(x, y);
          colours.push_back({p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, 1});
          lum.push_back(luminance(colours.back()));
        }
      if (colours.empty()) continue;
      std::vector<std::size_t> idx(colours.size());
      for (std::size_t k = 0; k < idx.size(); ++k) idx[k] = k;
      // Sorting indices keeps the median a real pixel's colour, not a blend, and a few stray
      // pixels in the ring do not shift it much.
      std::nth_element(idx.begin(), idx.begin() + static_cast<std::ptrdiff_t>(idx.size() / 2), idx.end(),
                       [&](std::size_t a, std::size_t b) { return lum[a] < lum[b]; });
      const auto bg = colours[idx[idx.size() / 2]];
      // Blends the premultiplied text over the background: black at alpha 0.5 on white is judged
      // as mid grey, 0.5.
      const float k = 1 - run.color.a;
      const eng::Color drawn{run.color.r + bg.r * k, run.color.g + bg.g * k, run.color.b + bg.b * k, 1};
      worst = std::min(worst, contrastRatio(drawn, bg));
    }
    // One finding per text, with its worst run. The printed ratio is rounded, so 4.497 fails a
    // limit of 4.5 yet reads "4.50:1".
    if (worst < minRatio) out.push_back({s.name, "contrast", item.label, "", num(worst) + ":1"});
  }
  return out;
}

// The fault must match exactly and has no wildcard. "Play" matches "Play again", while an empty
// prefix is held to an empty label, as it would otherwise match anything.
bool PairRow::matches(const Finding& f) const {
  auto starts = [](const std::string& label, const char* prefix) {
    if (std::string_view(prefix) == "*") return true;
    return std::string_view(label).substr(0, std::string_view(prefix).size()) == prefix &&
           (prefix[0] != 0 || label.empty());
  };
  if (std::string_view(screen) != "*" && f.screen != screen) return false;
  if (f.fault != fault) return false;
  return (starts(f.a, a) && starts(f.b, b)) || (starts(f.a, b) && starts(f.b, a));
}

// Both cellWidth and columns must be above zero. Rows take the height of the tallest scaled frame,
// and an empty frame leaves its cell blank.
eng::Image contactSheet(const std::vector<eng::Image>& frames, int cellWidth, int columns) {
  if (frames.empty()) return {};
  int cellHeight = 0;
  for (const auto& f : frames)
    if (!f.empty()) cellHeight = std::max(cellHeight, cellWidth * f.height / f.width);
  // Rounds up: 7 frames in 6 columns make (7 + 5) / 6 = 2 rows.
  const int rows = static_cast<int>((frames.size() + columns - 1) / columns);
  const int gap = 4;
  eng::Image sheet(columns * (cellWidth + gap) + gap, rows * (cellHeight + gap) + gap);
  sheet.fill(40, 40, 40, 255);
  for (std::size_t n = 0; n < frames.size(); ++n) {
    const auto& f = frames[n];
    if (f.empty()) continue;
    const int ox = gap + static_cast<int>(n % columns) * (cellWidth + gap);
    const int oy = gap + static_cast<int>(n / columns) * (cellHeight + gap);
    const int h = cellWidth * f.height / f.width;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < cellWidth; ++x) {
        // Takes the nearest source pixel without smoothing. As x stays below cellWidth and y below
        // h, the index stays within the frame.
        const auto* p = f.at(x * f.width / cellWidth, y * f.height / h);
        sheet.set(ox + x, oy + y, p[0], p[1], p[2], 255);
      }
  }
  return sheet;
}

}  // namespace testsupport::screens
