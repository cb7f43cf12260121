/*
 * Turns a kind name and a parameter set into cairo drawing commands, raising an exception when the
 * kind is unknown or an SVG cannot be read. drawPicture looks the kind up in pictureKinds, seeds
 * an Rng, packs the shared inputs into a Pic and calls the one function that table row names.
 * Those functions build paths with the shape helpers, then paint them with src, fillStroke or
 * text. All of them share the state of one cairo context: current path, source, line width and
 * transform. Shapes painted later cover earlier ones, so the order of statements is part of each
 * picture.
 */
#pragma once
// Placeholder art drawn by code with cairo: every picture kind that a manifest line names.
// Pictures are drawn into a w x h surface (texels); most kinds draw in a 100 x 100 box scaled to
// the surface, blocks and panels in texels so that patterns keep their size. Everything random is
// seeded from the picture's own recipe text, so a picture is the same on every build.
//
// Kinds (keys besides w and h in brackets; colours are #rrggbb or #rrggbbaa):
//   characters: wolf (pose, rot, phase, eyes, costume: art/svg/costumes/, only=costume, face=left),
//     wolfhead (x=1, costume, only=costume), pig (pose, phase,
//     eyes, helmet, shield, damaged, rot), boar (the pig's keys)
//   materials: block (mat=straw|wood|crate|frail|grate|brick|cinder|stone|ice|metal|rubber|
//     citybar|cityblock|girder|platform, cracked), tri (mat, shape=iso|right), ball (mat), shard
//     (mat), house (mat, part=front|roof|rubble|grass|rocks, locked, dmg)
//   things: coin, coins (n), gem (fill), star, heart, note, banknote, bubble, clover, flower, rainbow
//     (double), spark, flame, cloud, smoke, confetti, leaf, bomb, balloon, anvil, tnt, trampoline,
//     propeller, chest (open, key), key, cannon (part=barrel|standback|standfront|pull|spring),
//     moon (phase), spotlight, weeds, lightning, glow, lock, bacon, pork (type), medal, trumpet,
//     sun, bee, bat, flag (phase, down), reticle, rocket, bulb, wheel (n), burst, dot, slot (sym),
//     bird, torch, lid, meter (v), critter
//   interface: button (text, fill), roundbox (fill, stroke, r), icon (text, fill), label (text,
//     fill, stroke), arrow (dir), gradient (top, bottom), pattern (style), tile (style), svg (file)
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include "art_manifest.hpp"

namespace art {

// Channels run from 0 to 1 and are not multiplied by alpha, which is the form
// cairo_set_source_rgba takes. A default-constructed value is opaque black.
struct Rgba {
  double r = 0, g = 0, b = 0, a = 1;
};

// Text that is too short or lacks the # gives def, so callers pass a possibly missing parameter
// straight in with their own default colour. "#ff8000" gives 1, 128/255 = 0.502 and 0 with alpha
// 1; nine characters or more also set alpha from the last pair. A pair such as "zz" makes
// std::stoi throw, and that exception goes on to the caller.
inline Rgba hex(const std::string& s, Rgba def = {}) {
  if (s.size() < 7 || s[0] != '#') return def;
  auto byte = [&](std::size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0; };
  Rgba c{byte(1), byte(3), byte(5), 1};
  if (s.size() >= 9) c.a = byte(7);
  return c;
}
// Below 1 every channel is multiplied by k; above 1 it moves the fraction k - 1 of the way to
// white. With k = 1.35, 0.25 becomes 0.25 + 0.75 * 0.35 = 0.5125, and k = 2 is white already.
// Alpha is kept, so a translucent fill gets an equally translucent outline.
inline Rgba shade(Rgba c, double k) {  // k < 1 darker, > 1 lighter
  auto f = [&](double v) { return k < 1 ? v * k : v + (1 - v) * (k - 1); };
  return {f(c.r), f(c.g), f(c.b), c.a};
}
inline void src(cairo_t* cr, Rgba c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// Small deterministic generator (splitmix64) seeded from a text.
struct Rng {
  // The whole state of the generator. It is passed by reference through the drawing functions, so
  // each draw changes what later code gets: adding or removing one in the middle of a picture
  // alters everything random after it.
  uint64_t s;
  // Each byte is mixed in by xor and then a multiplication, so the order of the characters counts.
  // Reading them as unsigned char keeps bytes above 127 from being sign-extended, which would make
  // the seed depend on the platform's char type.
  explicit Rng(const std::string& seed) : s(1469598103934665603ull) {
    for (unsigned char c : seed) s = (s ^ c) * 1099511628211ull;
  }
  // The sum and the products are meant to wrap: the type is unsigned, so overflow is well defined
  // and gives the same sequence everywhere.
  uint64_t next() {
    uint64_t z = (s += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // Keeps the top 53 bits and divides by 2 to the 53rd, as many bits as a double holds exactly.
  // The result runs from 0 up to but not including 1.
  double uni() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
  // Takes exactly one number from the sequence, whatever the bounds are. Halfway through,
  // range(-4, 4) gives 0.
  double range(double a, double b) { return a + (b - a) * uni(); }
};

// Palette of the game's materials and characters.
namespace pal {
inline const Rgba wolf{0.55, 0.57, 0.61}, wolfDark{0.36, 0.38, 0.42}, wolfLight{0.80, 0.81, 0.84};
inline const Rgba pig{0.96, 0.65, 0.72}, pigDark{0.82, 0.46, 0.55}, snout{0.98, 0.77, 0.81};
inline const Rgba boar{0.62, 0.42, 0.32}, boarDark{0.42, 0.27, 0.20};
inline const Rgba straw{0.92, 0.78, 0.30}, wood{0.64, 0.41, 0.22}, brick{0.71, 0.27, 0.18};
// Ice is the one translucent colour of this palette. Because shade keeps alpha, the outline of an
// ice block lets the background through as well.
inline const Rgba stone{0.56, 0.56, 0.57}, ice{0.72, 0.89, 0.97, 0.85}, metal{0.62, 0.66, 0.70};
inline const Rgba gold{0.98, 0.78, 0.22}, goldDark{0.78, 0.56, 0.08}, ink{0.12, 0.10, 0.10};
inline const Rgba white{1, 1, 1}, red{0.85, 0.18, 0.15}, green{0.30, 0.70, 0.25}, blue{0.25, 0.50, 0.90};
}  // namespace pal

// Several names share one colour, and drawBlock tells them apart by pattern. An unlisted name goes
// through hex, so mat may also be a colour such as #ff0000; text that is no colour ends up stone
// grey.
inline Rgba material(const std::string& m) {
  if (m == "straw" || m == "hay") return pal::straw;
  if (m == "wood" || m == "crate" || m == "frail" || m == "grate" || m == "stick" || m == "plank") return pal::wood;
  if (m == "brick" || m == "bigbrick") return pal::brick;
  if (m == "stone" || m == "cinder" || m == "cityblock" || m == "citybar") return pal::stone;
  if (m == "ice") return pal::ice;
  if (m == "metal" || m == "iron" || m == "platform") return pal::metal;
  if (m == "rubber") return Rgba{0.80, 0.20, 0.30};
  if (m == "girder") return Rgba{0.78, 0.25, 0.15};
  return hex(m, pal::stone);
}

// ---- text -------------------------------------------------------------------------------------

inline cairo_font_face_t* boldFace() {
  // One FreeType face per thread: faces are not safe to share between threads.
  thread_local cairo_font_face_t* face = [] {
    // The lambda runs at the first call in each thread. The cairo face made below keeps using ft
    // without owning it, so the library and the face have to stay alive as long as the thread's
    // cairo face does and are not released here.
    FT_Library lib;
    FT_Face ft;
    // Both calls return 0 on success, and || runs FT_New_Face only once the library is set up. If
    // this throws, the thread_local stays uninitialised and the next call tries again.
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 0, &ft))
      throw std::runtime_error("cannot load DejaVuSans-Bold.ttf (package fonts-dejavu-core)");
    return cairo_ft_font_face_create_for_ft_face(ft, 0);
  }();
  // The pointer is borrowed: cairo_set_font_face takes its own reference, so callers must not
  // destroy it.
  return face;
}

// Text centred on (cx, cy), as large as fits in maxW x maxH; outlined when stroke.a > 0.
inline void text(cairo_t* cr, const std::string& s, double cx, double cy, double maxW, double maxH, Rgba fill,
                 Rgba stroke = {0, 0, 0, 0}) {
  // Lets kinds with an optional label call this without testing for one first.
  if (s.empty()) return;
  cairo_save(cr);
  cairo_set_font_face(cr, boldFace());
  cairo_font_options_t* fo = cairo_font_options_create();
  // With hinting off, glyph shapes and metrics grow in proportion to the font size. The
  // measurement at size 100 below relies on that to predict the final size.
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, fo);
  cairo_font_options_destroy(fo);
  cairo_set_font_size(cr, 100);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  // Scales the trial extents at size 100 to whichever limit is tighter. A text measuring 200 x 70
  // in a box of 60 x 25 gives min(0.3, 0.357) = 0.3, hence size 30. The floor of 1 avoids dividing
  // by zero for text without ink, such as a space.
  double k = std::min(maxW / std::max(1.0, e.width), maxH / std::max(1.0, e.height));
  double size = 100 * k;
  cairo_set_font_size(cr, size);
  // Measured again because the bearings are needed at the final size.
  cairo_text_extents(cr, s.c_str(), &e);
  // Centres the visible ink rather than the advance width. The bearings are the offset from the
  // pen position to the ink's top left corner: with a width of 60 and an x bearing of 2 the pen
  // starts at cx - 32 and the ink spans cx - 30 to cx + 30.
  cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
  cairo_text_path(cr, s.c_str());
  // The outline goes first so that the fill then covers its inner half and the letters keep their
  // weight. The outer half, about 0.06 of the size, sticks out of maxW x maxH: at size 30 the line
  // is 3.6 wide and 1.8 of it lies outside.
  if (stroke.a > 0) {
    src(cr, stroke);
    cairo_set_line_width(cr, std::max(1.0, size * 0.12));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
  }
  src(cr, fill);
  cairo_fill(cr);
  cairo_restore(cr);
}

// ---- shape helpers ----------------------------------------------------------------------------

inline void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  // Only adds the ellipse to the path; the caller paints it. The transform is restored before
  // that, otherwise the unequal scale would also stretch the pen of a later stroke. Both radii
  // must be nonzero, as a zero scale puts the cairo context into an error state. An open path
  // would be joined to the arc by a line, so callers start it on an empty path.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}
inline void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Limits the radius to half the shorter side, so an oversized r gives a pill shape: with 22 x 40
  // and r = 30 it becomes 11.
  r = std::min({r, w / 2, h / 2});
  // Lifts the pen, so no line runs here from an earlier part of the path. The four arcs then go
  // round clockwise, and cairo joins each to the next with the straight sides.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
  cairo_close_path(cr);
}
// Paints and uses up the current path, which is empty afterwards. The line is centred on the edge,
// so half its width lies outside the shape; callers inset their shapes to keep it on the surface.
inline void fillStroke(cairo_t* cr, Rgba fill, Rgba line, double width) {
  src(cr, fill);
  cairo_fill_preserve(cr);
  src(cr, line);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}
inline void star(cairo_t* cr, double cx, double cy, double ro, double ri, int n = 5, double rot = -M_PI / 2) {
  for (int i = 0; i < 2 * n; ++i) {
    // Walks 2n points, alternating between the outer and the inner radius. For n = 5 the step is
    // 36 degrees, and the default rot puts the first tip straight up because y grows downwards.
    double a = rot + i * M_PI / n, r = i % 2 ? ri : ro;
    if (i == 0)
      cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    else
      cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}
inline void heart(cairo_t* cr, double cx, double cy, double s) {
  // Starts at the lower tip, 0.9 s under the centre, and runs up the left side to the notch 0.4 s
  // over it, then back down in mirror image. The shape reaches about 0.86 s to each side.
  cairo_move_to(cr, cx, cy + s * 0.9);
  cairo_curve_to(cr, cx - s * 1.6, cy - s * 0.1, cx - s * 0.6, cy - s * 1.2, cx, cy - s * 0.4);
  cairo_curve_to(cr, cx + s * 0.6, cy - s * 1.2, cx + s * 1.6, cy - s * 0.1, cx, cy + s * 0.9);
  cairo_close_path(cr);
}
// Takes the caller's generator by reference and uses ten numbers for each crack: two for its start
// in the middle 60 percent of the area, then two for each of four steps.
inline void cracks(cairo_t* cr, double w, double h, Rng& rng, int n = 3) {
  cairo_save(cr);
  cairo_set_source_rgba(cr, 0.1, 0.07, 0.05, 0.85);
  cairo_set_line_width(cr, std::max(1.5, std::min(w, h) * 0.04));
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (int i = 0; i < n; ++i) {
    double x = rng.range(0.2, 0.8) * w, y = rng.range(0.2, 0.8) * h;
    cairo_move_to(cr, x, y);
    for (int k = 0; k < 4; ++k) {
      x += rng.range(-0.25, 0.25) * w;
      y += rng.range(-0.25, 0.25) * h;
      // Only the drawn point is clamped; x and y go on drifting outside. A crack that leaves the
      // area therefore runs along its edge until the walk comes back.
      cairo_line_to(cr, std::clamp(x, 0.0, w), std::clamp(y, 0.0, h));
    }
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

// ---- characters (100 x 100 box) ---------------------------------------------------------------

// A costume is art/svg/costumes/<id>.svg, drawn in the wolf head's own frame: its viewBox
// "-50 -50 100 100" puts the head's centre at (0, 0), facing right (head 17 by 15 around it, eye at
// (4, -4), snout to x 30, ear tips at y -30). Its group "back" is drawn behind the head, "front"
// over it; an element with the id "hides-ears" leaves the wolf's ears out (a hat that covers
// them). "normal" has no file. An SVG edited in Inkscape keeps these ids.
class CostumeArt {
 public:
  CostumeArt(const Params& p, const std::string& artDir) {
    // Without a costume hd_ stays null and the other methods do nothing, so wolfHead needs no test
    // of its own. A file that cannot be loaded throws here, before there is a handle to release.
    std::string costume = p.str("costume", "normal");
    if (costume == "normal" || costume.empty()) return;
    file_ = artDir + "/svg/costumes/" + costume + ".svg";
    GError* err = nullptr;
    hd_ = rsvg_handle_new_from_file(file_.c_str(), &err);
    if (!hd_) fail("cannot read", err);
  }
  // The object owns one reference to the handle. Copying is deleted below because two owners would
  // release it twice.
  ~CostumeArt() {
    if (hd_) g_object_unref(hd_);
  }
  CostumeArt(const CostumeArt&) = delete;
  CostumeArt& operator=(const CostumeArt&) = delete;
  // False without a costume, which leaves the ears on the bare head.
  bool hidesEars() const { return hd_ && rsvg_handle_has_sub(hd_, "#hides-ears"); }
  void draw(cairo_t* cr, const char* layer) const {
    if (!hd_) return;
    std::string id = std::string("#") + layer;
    // A missing layer is skipped silently, so a costume may have just one of "back" and "front".
    if (!rsvg_handle_has_sub(hd_, id.c_str())) return;
    // The viewport has the same numbers as the costume's viewBox, so one SVG unit is one unit of
    // the current transform. The caller must already have moved the origin to the head's centre
    // and set the head's scale, as wolfHead does.
    RsvgRectangle vp{-50, -50, 100, 100};
    GError* err = nullptr;
    if (!rsvg_handle_render_layer(hd_, cr, id.c_str(), &vp, &err)) fail("cannot draw", err);
  }

 private:
  [[noreturn]] void fail(const char* what, GError* err) const {
    // Copies the message before the error object that owns it is freed. This function takes over
    // err, which may be null.
    std::string msg = err ? err->message : "unknown error";
    if (err) g_error_free(err);
    throw std::runtime_error(std::string(what) + " " + file_ + ": " + msg);
  }
  std::string file_;
  // Null stands for no costume, not for an error: a failed load leaves the constructor by
  // exception.
  RsvgHandle* hd_ = nullptr;
};

// "closed" is a short line, "dizzy" a spiral, and every other value an open eye whose pupil moves
// up for "up". The pupil sits 0.3 r to the right of the middle because the head faces right.
inline void wolfEye(cairo_t* cr, double x, double y, double r, const std::string& eyes) {
  if (eyes == "closed") {
    cairo_set_line_width(cr, r * 0.5);
    src(cr, pal::ink);
    cairo_move_to(cr, x - r, y);
    cairo_line_to(cr, x + r, y);
    cairo_stroke(cr);
    return;
  }
  if (eyes == "dizzy") {
    src(cr, pal::ink);
    cairo_set_line_width(cr, r * 0.3);
    // Two turns of a spiral: the radius grows with the angle from 0 to r, so after the first turn
    // it is r / 2.
    for (double a = 0; a < 4 * M_PI; a += 0.3) {
      double rr = r * a / (4 * M_PI);
      if (a == 0)
        cairo_move_to(cr, x, y);
      else
        cairo_line_to(cr, x + rr * std::cos(a), y + rr * std::sin(a));
    }
    cairo_stroke(cr);
    return;
  }
  ellipse(cr, x, y, r, r * 1.1);
  src(cr, pal::white);
  cairo_fill(cr);
  double dy = eyes == "up" ? -r * 0.4 : 0;
  ellipse(cr, x + r * 0.3, y + dy, r * 0.5, r * 0.6);
  src(cr, pal::ink);
  cairo_fill(cr);
}

// Draws the head round (cx, cy) in units of s / 20: for s = 22 a unit is 1.1, and the skull's half
// width of 17 becomes 18.7. Line widths are set after the scaling, so they grow with the head. The
// costume file is loaded on each call.
inline void wolfHead(cairo_t* cr, double cx, double cy, double s, const Params& p, const std::string& artDir,
                     double tilt = 0) {
  std::string eyes = p.str("eyes", "open");
  std::string pose = p.str("pose");
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, tilt);
  cairo_scale(cr, s / 20, s / 20);
  CostumeArt costume(p, artDir);
  if (p.str("only") == "costume") {  // the costume alone, for a layer drawn over the wolf
    costume.draw(cr, "back");        // over the head here: braids, hair and a far ear start on it
    costume.draw(cr, "front");
    cairo_restore(cr);
    return;
  }
  costume.draw(cr, "back");
  // The test for a covering hat is part of the loop condition, so such a costume skips both ears.
  // They come before the skull, which then hides their roots.
  for (int side = -1; side <= 1 && !costume.hidesEars(); side += 2) {  // ears
    cairo_move_to(cr, side * 4 - 6, -12);
    cairo_line_to(cr, side * 10 - 4, -30);
    cairo_line_to(cr, side * 12 + 2, -10);
    cairo_close_path(cr);
    fillStroke(cr, pal::wolf, pal::wolfDark, 1.5);
  }
  ellipse(cr, 0, 0, 17, 15);
  fillStroke(cr, pal::wolf, pal::wolfDark, 1.5);
  // snout
  ellipse(cr, 14, 5, 13, 8);
  fillStroke(cr, pal::wolfLight, pal::wolfDark, 1.5);
  ellipse(cr, 26, 2, 4, 3.5);
  src(cr, pal::ink);
  cairo_fill(cr);
  // These poses get a dark mouth and a tongue; the others get a closed line.
  bool open = pose == "pant" || pose == "howl" || pose == "hungry" || pose == "lick" || pose == "taunt";
  if (open) {
    ellipse(cr, 17, 12, 7, 4);
    src(cr, Rgba{0.45, 0.08, 0.1});
    cairo_fill(cr);
    ellipse(cr, 18, 16, 4, 5);
    src(cr, Rgba{0.95, 0.45, 0.55});
    cairo_fill(cr);
  } else {
    cairo_set_line_width(cr, 1.4);
    src(cr, pal::wolfDark);
    cairo_move_to(cr, 8, 10);
    cairo_curve_to(cr, 14, 13, 20, 12, 25, 8);
    cairo_stroke(cr);
  }
  wolfEye(cr, 4, -4, 4.2, eyes);
  // eyebrow: annoyed
  if (pose == "annoyed") {
    cairo_set_line_width(cr, 2);
    src(cr, pal::ink);
    cairo_move_to(cr, -1, -11);
    cairo_line_to(cr, 9, -8);
    cairo_stroke(cr);
  }
  // Comes last, after the eye and the mouth, so that glasses or a mask can cover them.
  costume.draw(cr, "front");
  cairo_restore(cr);
}

// Draws in the 100 x 100 box and leaves its own transform on the context. Cairo applies the calls
// to a point in reverse order, so the wolf is scaled, turned by rot and then mirrored. A
// left-facing wolf is thus the exact mirror image of the right-facing one, and its rot appears to
// turn the other way.
inline void drawWolf(cairo_t* cr, const Params& p, const std::string& artDir) {
  std::string pose = p.str("pose", "stand");
  // One unit of phase is a full cycle: 0.25 becomes a quarter turn, and 1 looks the same as 0, so
  // an animation closes without a jump.
  double phase = p.num("phase", 0) * 2 * M_PI;
  cairo_translate(cr, 50, 50);
  if (p.str("face") == "left") cairo_scale(cr, -1, 1);
  cairo_rotate(cr, p.num("rot", 0) * M_PI / 180);
  double k = p.num("zoom", 1) * 0.88;  // the snout reaches the box's edge at full size
  // The nose ends 30 head units right of the head's centre at 72, at 72 + 33 = 105. Shrinking
  // about the middle gives 50 + 55 * 0.88 = 98.4, which is inside the box.
  cairo_scale(cr, k, k);
  cairo_translate(cr, -50, -50);
  if (pose == "ball") {
    ellipse(cr, 50, 50, 40, 40);
    fillStroke(cr, pal::wolf, pal::wolfDark, 3);
    cairo_set_line_width(cr, 3);
    src(cr, pal::wolfDark);
    cairo_arc(cr, 50, 50, 26, 0.3, 4.5);
    cairo_stroke(cr);
    wolfHead(cr, 58, 44, 18, p, artDir);
    return;
  }
  // In radians. As y grows downwards, a negative angle turns the snout up, by about 40 degrees for
  // the howl.
  double tilt = pose == "howl" ? -0.7 : pose == "dizzy" ? 0.2 : 0;
  // Position, size and tilt have to equal those of the wolfHead call after the body. Otherwise the
  // separate costume layer would not line up with the wolf beneath it.
  if (p.str("only") == "costume") {  // where the head is, but only the costume
    wolfHead(cr, 72, pose == "howl" ? 34 : 40, 22, p, artDir, tilt);
    return;
  }
  bool fly = pose == "fly" || pose == "fall" || pose == "rocket" || pose == "bomb" || pose == "caff";
  // tail
  double tailWag = std::sin(phase) * 6;
  cairo_move_to(cr, 24, 56);
  cairo_curve_to(cr, 8, 50 + tailWag, 2, 40 + tailWag, 6, 30 + tailWag);
  cairo_curve_to(cr, 14, 40, 18, 48, 28, 50);
  cairo_close_path(cr);
  fillStroke(cr, pal::wolf, pal::wolfDark, 2);
  // legs
  for (int i = 0; i < 4; ++i) {
    double lx = 30 + i * 11;
    // The walking legs are a quarter cycle apart and swing up to 0.35 radians, about 20 degrees.
    // In the flying poses all four are held about 52 degrees towards the head, whatever the phase.
    double swing = fly ? -0.9 : std::sin(phase + i * M_PI / 2) * 0.35;
    // Saved for each leg, because the move and the turn would otherwise add up from one leg to the
    // next. The body is painted afterwards and hides the hips.
    cairo_save(cr);
    cairo_translate(cr, lx, 66);
    cairo_rotate(cr, swing);
    roundRect(cr, -4, 0, 8, fly ? 18 : 22, 4);
    fillStroke(cr, i % 2 ? pal::wolfDark : pal::wolf, pal::wolfDark, 1.5);
    cairo_restore(cr);
  }
  // body
  ellipse(cr, 46, 58, fly ? 30 : 26, fly ? 15 : 17);
  fillStroke(cr, pal::wolf, pal::wolfDark, 2);
  ellipse(cr, 48, 64, 17, 8);
  src(cr, pal::wolfLight);
  cairo_fill(cr);
  wolfHead(cr, 72, pose == "howl" ? 34 : 40, 22, p, artDir, tilt);
  if (pose == "dizzy") {
    src(cr, pal::gold);
    for (int i = 0; i < 3; ++i) {
      // 2.1 radians is close to a third of a turn, so the three stars stay evenly spread. They
      // circle over the head on a flattened path, 18 wide and 5 high to each side.
      double a = phase + i * 2.1;
      star(cr, 72 + 18 * std::cos(a), 14 + 5 * std::sin(a), 5, 2.2);
      cairo_fill(cr);
    }
  }
  if (pose == "caff") {
    cairo_set_line_width(cr, 2.5);
    src(cr, Rgba{0.95, 0.55, 0.1});
    for (int i = 0; i < 3; ++i) {
      cairo_move_to(cr, 6, 44 + i * 9);
      cairo_line_to(cr, 18, 44 + i * 9);
      cairo_stroke(cr);
    }
  }
  if (pose == "rocket") {
    roundRect(cr, 26, 38, 30, 10, 4);
    fillStroke(cr, pal::red, shade(pal::red, 0.5), 1.5);
    cairo_move_to(cr, 26, 40);
    cairo_line_to(cr, 10, 43);
    cairo_line_to(cr, 26, 46);
    src(cr, Rgba{1, 0.7, 0.1});
    cairo_fill(cr);
  }
}

// Pig and boar share one body and differ in colours, tusks and bristles. Like drawWolf it changes
// the transform without restoring it, but here the turn is set before the mirroring, so rot goes
// the same way on screen whichever side the pig faces.
inline void drawPig(cairo_t* cr, const Params& p, bool boar) {
  std::string pose = p.str("pose", "idle");
  double phase = p.num("phase", 0) * 2 * M_PI;
  double lid = p.num("eyes", 0);  // 0 open .. 1 closed
  Rgba skin = boar ? pal::boar : pal::pig, dark = boar ? pal::boarDark : pal::pigDark;
  // Flickers with the phase: an odd tenth is yellow and an even tenth the normal skin, so 0.15
  // gives yellow and 0.25 does not. The eyelids below use skin too and follow the flicker.
  if (pose == "shock") skin = (static_cast<int>(p.num("phase", 0) * 10) % 2) ? Rgba{1, 1, 0.6} : skin;
  cairo_translate(cr, 50, 50);
  cairo_rotate(cr, p.num("rot", 0) * M_PI / 180);
  // Squash and stretch: the width is multiplied by sq and the height divided by it, so the area
  // stays the same. At phase 0.25 that is 1.15 wide and 0.87 high.
  double sq = pose == "land" ? 1 + 0.15 * std::sin(phase) : 1;
  cairo_scale(cr, p.num("zoom", 1) * sq, p.num("zoom", 1) / sq);
  if (p.str("face") == "left") cairo_scale(cr, -1, 1);
  cairo_translate(cr, -50, -50);
  // The absolute value makes two hops in each cycle, and the minus sign lifts the pig, by up to 4
  // units. The other parts add bob to their y, so the pig rises as a whole.
  double bob = (pose == "walk" || pose == "run") ? std::fabs(std::sin(phase)) * -4 : 0;
  // legs
  for (int i = 0; i < 4; ++i) {
    // Half a cycle lies between neighbouring legs, so one swings forwards while the next swings
    // back.
    double swing = (pose == "walk" || pose == "run") ? std::sin(phase + i * M_PI) * 0.4 : 0;
    cairo_save(cr);
    cairo_translate(cr, 30 + i * 13, 78 + bob);
    cairo_rotate(cr, swing);
    roundRect(cr, -4, -2, 9, 16, 3);
    fillStroke(cr, dark, shade(dark, 0.7), 1.5);
    cairo_restore(cr);
  }
  // body and head in one round shape
  ellipse(cr, 50, 58 + bob, 36, 30);
  fillStroke(cr, skin, dark, 2.5);
  // ears
  for (int side = -1; side <= 1; side += 2) {
    cairo_move_to(cr, 50 + side * 14, 32 + bob);
    cairo_line_to(cr, 50 + side * 30, 18 + bob);
    cairo_line_to(cr, 50 + side * 28, 40 + bob);
    cairo_close_path(cr);
    fillStroke(cr, skin, dark, 2);
  }
  // eyes
  double ey = 48 + bob + (pose == "lookup" || pose == "freak" ? -4 : 0);
  for (int side = -1; side <= 1; side += 2) {
    double ex = 50 + side * 12;
    double r = pose == "freak" || pose == "panic" ? 8 : 6;
    // A closed eye is the lower part of a circle, and the rest of the loop body is skipped so that
    // no white or pupil shows behind it.
    if (pose == "relief" || lid >= 0.99) {
      cairo_set_line_width(cr, 2.5);
      src(cr, pal::ink);
      cairo_arc(cr, ex, ey, r * 0.8, 0.2, M_PI - 0.2);
      cairo_stroke(cr);
      continue;
    }
    ellipse(cr, ex, ey, r, r);
    src(cr, pal::white);
    cairo_fill_preserve(cr);
    src(cr, pal::ink);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    double py = pose == "lookup" || pose == "freak" ? -r * 0.45 : 0;
    ellipse(cr, ex, ey + py, r * 0.45, r * 0.45);
    src(cr, pal::ink);
    cairo_fill(cr);
    // The lid is a skin-coloured rectangle let down over the finished eye, one unit larger than it
    // on each side to hide the outline. With r = 6 and a lid of 0.5 it covers 7 of 14 units.
    if (lid > 0) {
      cairo_rectangle(cr, ex - r - 1, ey - r - 1, 2 * r + 2, (2 * r + 2) * lid);
      src(cr, skin);
      cairo_fill(cr);
    }
  }
  // snout
  ellipse(cr, 50, 64 + bob, 13, 9);
  // The boar's snout is a lighter tone of its skin, so it follows the flicker of the shock pose,
  // while the pig's has a fixed colour.
  fillStroke(cr, boar ? shade(skin, 1.25) : pal::snout, dark, 2);
  src(cr, shade(dark, 0.7));
  ellipse(cr, 45, 64 + bob, 2.5, 3.5);
  cairo_fill(cr);
  ellipse(cr, 55, 64 + bob, 2.5, 3.5);
  cairo_fill(cr);
  // mouth
  src(cr, shade(dark, 0.6));
  if (pose == "panic" || pose == "freak" || pose == "shock") {
    ellipse(cr, 50, 80 + bob, 8, 5);
    cairo_fill(cr);
  } else if (pose == "taunt") {
    ellipse(cr, 50, 80 + bob, 6, 4);
    cairo_fill(cr);
    ellipse(cr, 50, 85 + bob, 4, 4);
    src(cr, Rgba{0.95, 0.4, 0.5});
    cairo_fill(cr);
  } else {
    cairo_set_line_width(cr, 2);
    cairo_arc(cr, 50, 72 + bob, 8, 0.4, M_PI - 0.4);
    cairo_stroke(cr);
  }
  if (boar) {
    src(cr, pal::white);
    for (int side = -1; side <= 1; side += 2) {
      cairo_move_to(cr, 50 + side * 9, 74 + bob);
      cairo_line_to(cr, 50 + side * 16, 62 + bob);
      cairo_line_to(cr, 50 + side * 13, 76 + bob);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
    src(cr, pal::boarDark);
    cairo_set_line_width(cr, 2);
    for (int i = 0; i < 5; ++i) {
      cairo_move_to(cr, 38 + i * 6, 30 + bob);
      cairo_line_to(cr, 36 + i * 6, 22 + bob);
      cairo_stroke(cr);
    }
  }
  if (p.num("helmet", 0) > 0) {
    // The upper half of a circle, closed by a straight brim at y 38. Painted after the ears, it
    // covers their roots.
    cairo_arc(cr, 50, 38 + bob, 26, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    fillStroke(cr, pal::metal, shade(pal::metal, 0.5), 2);
    if (p.num("damaged", 0) > 0) {
      // A fixed seed, unlike the recipe seed of the other random parts: the cracks stay in the
      // same place in every pose and phase and do not jump about during an animation.
      Rng rng("helmet");
      cairo_save(cr);
      cairo_translate(cr, 30, 14 + bob);
      cracks(cr, 40, 22, rng, 2);
      cairo_restore(cr);
    }
  }
  if (p.num("shield", 0) > 0) {
    roundRect(cr, 6, 40 + bob, 22, 40, 6);
    fillStroke(cr, pal::wood, shade(pal::wood, 0.5), 2.5);
    src(cr, pal::metal);
    ellipse(cr, 17, 60 + bob, 4, 4);
    cairo_fill(cr);
  }
  if (pose == "panic") {
    src(cr, Rgba{0.5, 0.75, 1});
    // The drop falls 20 units twice in a cycle: at phase 0.25 it is 10 down, and at 0.5 it is back
    // at the top.
    ellipse(cr, 84, 30 + std::fmod(p.num("phase", 0) * 40, 20), 3, 5);
    cairo_fill(cr);
  }
}

// ---- blocks (texel coordinates) ---------------------------------------------------------------

inline void drawBlock(cairo_t* cr, double w, double h, const Params& p, Rng& rng) {
  std::string m = p.str("mat", "wood");
  Rgba base = material(m);
  // The line is 6 percent of the shorter side but at least 2 texels: 3.84 for a block of 64 x 128.
  // Half of it is the inset of the outline, so the stroke's outer edge meets the edge of the
  // surface and is not cut off.
  double lw = std::max(2.0, std::min(w, h) * 0.06);
  double in = lw / 2;
  auto outline = [&](Rgba c, double r = 0) {
    roundRect(cr, in, in, w - 2 * in, h - 2 * in, r);
    fillStroke(cr, c, shade(c, 0.55), lw);
  };
  if (m == "straw" || m == "hay") {
    outline(base, std::min(w, h) * 0.15);
    cairo_set_line_width(cr, std::max(1.0, lw * 0.5));
    src(cr, shade(base, 0.7));
    // Stalks run across the longer side, one for every 5 texels of it, so 100 texels give 20. A
    // square counts as upright here, whereas the wood and girder patterns treat it as lying.
    bool across = w > h;
    int n = static_cast<int>((across ? w : h) / 5);
    for (int i = 0; i < n; ++i) {
      double t = rng.range(0.05, 0.95);
      if (across) {
        cairo_move_to(cr, t * w, lw);
        cairo_line_to(cr, t * w + rng.range(-4, 4), h - lw);
      } else {
        cairo_move_to(cr, lw, t * h);
        cairo_line_to(cr, w - lw, t * h + rng.range(-4, 4));
      }
      cairo_stroke(cr);
    }
    src(cr, Rgba{0.6, 0.35, 0.15});
    cairo_set_line_width(cr, lw);
    // Two bands tie the bundle at 30 and 70 percent of its length, painted over the stalks.
    for (double f : {0.3, 0.7}) {
      if (across) {
        cairo_move_to(cr, f * w, 0);
        cairo_line_to(cr, f * w, h);
      } else {
        cairo_move_to(cr, 0, f * h);
        cairo_line_to(cr, w, f * h);
      }
      cairo_stroke(cr);
    }
  } else if (m == "brick" || m == "bigbrick") {
    // The whole block is first filled with the mortar colour; the bricks laid over it leave gaps
    // that show it.
    outline(Rgba{0.88, 0.82, 0.74}, 2);
    // Rows are a quarter of the height up to 64 texels, and at least 8: a height of 64 or 200
    // gives 16, and 20 gives 8. Tall walls thus get more bricks instead of larger ones.
    double rowH = std::max(8.0, std::min(h, 64.0) / 4), bw = rowH * 2;
    int row = 0;
    for (double y = lw; y < h - lw; y += rowH, ++row) {
      // Odd rows start half a brick further left for the bond. What sticks out on either side is
      // cut to the inside of the frame below.
      for (double x = lw - (row % 2 ? bw / 2 : 0); x < w - lw; x += bw) {
        double x0 = std::max(x, lw) + 1, x1 = std::min(x + bw, w - lw) - 1;
        double y1 = std::min(y + rowH, h - lw) - 1;
        // Drops remnants too thin to show. It comes before the random tone, so they use no number
        // from the generator.
        if (x1 <= x0 || y1 <= y + 1) continue;
        cairo_rectangle(cr, x0, y + 1, x1 - x0, y1 - y - 1);
        src(cr, shade(base, rng.range(0.85, 1.1)));
        cairo_fill(cr);
      }
    }
  } else if (m == "cinder" || m == "cityblock" || m == "stone" || m == "citybar") {
    outline(shade(base, rng.range(0.95, 1.05)), 3);
    // One speckle for each 150 square texels, so the grain looks equally dense at any size: 64 x
    // 64 gives 27.
    for (int i = 0; i < static_cast<int>(w * h / 150); ++i) {
      ellipse(cr, rng.range(lw, w - lw), rng.range(lw, h - lw), 1.5, 1.5);
      src(cr, shade(base, rng.range(0.6, 0.9)));
      cairo_fill(cr);
    }
    if (m == "cinder") {
      // Two hollows centred at 30 and 70 percent of the height. Each is 24 percent high, which
      // leaves a web from 42 to 58 percent between them.
      for (double f : {0.3, 0.7}) {
        roundRect(cr, w * 0.22, h * f - h * 0.12, w * 0.56, h * 0.24, 3);
        fillStroke(cr, shade(base, 0.45), shade(base, 0.3), 1.5);
      }
    }
    if (m == "citybar" || m == "cityblock") {
      src(cr, Rgba{0.95, 0.8, 0.2});
      cairo_set_line_width(cr, lw);
      // Slanted marks along the bottom, five line widths apart. The loop starts at -h so that the
      // pattern runs in from beyond the left edge, and the marks are gathered in one path and
      // stroked together.
      for (double x = -h; x < w; x += 2.5 * lw * 2) {
        cairo_move_to(cr, x, h - lw);
        cairo_line_to(cr, x + h * 0.3, h - lw - h * 0.3);
      }
      cairo_stroke(cr);
    }
  } else if (m == "ice") {
    outline(base, 4);
    src(cr, Rgba{1, 1, 1, 0.7});
    cairo_set_line_width(cr, lw);
    cairo_move_to(cr, w * 0.2, h * 0.25);
    cairo_line_to(cr, w * 0.45, h * 0.15);
    cairo_move_to(cr, w * 0.2, h * 0.4);
    cairo_line_to(cr, w * 0.35, h * 0.33);
    cairo_stroke(cr);
  } else if (m == "metal" || m == "platform" || m == "iron") {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.82, 0.85, 0.88);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.45, 0.48, 0.52);
    roundRect(cr, in, in, w - 2 * in, h - 2 * in, 3);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern as its source, so ours can be dropped
    // here. The preserved path is still needed for the outline.
    cairo_pattern_destroy(g);
    src(cr, Rgba{0.3, 0.32, 0.35});
    cairo_set_line_width(cr, lw);
    cairo_stroke(cr);
    double r = std::max(1.5, std::min(w, h) * 0.06);
    for (double x : {lw * 2.5, w - lw * 2.5})
      for (double y : {lw * 2.5, h - lw * 2.5}) {
        ellipse(cr, x, y, r, r);
        src(cr, Rgba{0.35, 0.37, 0.4});
        cairo_fill(cr);
      }
  } else if (m == "girder") {
    outline(base, 0);
    src(cr, shade(base, 0.5));
    cairo_set_line_width(cr, lw);
    bool across = w >= h;
    // Each V of the lattice is as wide as the girder is thick. A bar of 200 x 32 gets six, up to
    // 192, and the last 8 texels stay plain because a seventh would not fit. The 0.1 in the loop
    // condition keeps rounding from losing the last V when the length is an exact multiple.
    double len = across ? w : h, th = across ? h : w, step = th;
    for (double t = 0; t + step <= len + 0.1; t += step) {
      if (across) {
        cairo_move_to(cr, t, h - lw);
        cairo_line_to(cr, t + step / 2, lw);
        cairo_line_to(cr, t + step, h - lw);
      } else {
        cairo_move_to(cr, w - lw, t);
        cairo_line_to(cr, lw, t + step / 2);
        cairo_line_to(cr, w - lw, t + step);
      }
      cairo_stroke(cr);
    }
    // The bouncing girders' rubber side: a band along the top (the r pictures).
    if (p.str("variant", "").rfind("r", 0) == 0) {
      // On an upright girder the band runs down the left side instead.
      if (across)
        cairo_rectangle(cr, 0, 0, w, h * 0.3);
      else
        cairo_rectangle(cr, 0, 0, w * 0.3, h);
      src(cr, material("rubber"));
      cairo_fill(cr);
    }
  } else if (m == "rubber") {
    outline(base, std::min(w, h) * 0.3);
  } else {  // wood, plank, crate, frail, grate, beam
    // Crates use the plank pattern as their ground and add rails and a frame. An unlisted mat,
    // including a colour given as #rrggbb, also lands here and gets plain planks.
    bool crate = m == "crate" || m == "frail" || m == "grate";
    Rgba c = m == "frail" ? shade(base, 1.3) : base;
    outline(c, 2);
    src(cr, shade(c, 0.7));
    cairo_set_line_width(cr, std::max(1.0, lw * 0.4));
    bool across = w >= h;
    for (int i = 1; i < 4; ++i) {
      // Three grain lines near the quarters, each shifted by up to 4 percent; the first lies
      // between 0.21 and 0.29. The random bend applies to the middle of the curve and leaves its
      // ends at t.
      double t = i / 4.0 + rng.range(-0.04, 0.04);
      if (across) {
        cairo_move_to(cr, lw, t * h);
        cairo_curve_to(cr, w * 0.3, t * h + rng.range(-3, 3), w * 0.6, t * h + rng.range(-3, 3), w - lw, t * h);
      } else {
        cairo_move_to(cr, t * w, lw);
        cairo_curve_to(cr, t * w + rng.range(-3, 3), h * 0.3, t * w + rng.range(-3, 3), h * 0.6, t * w, h - lw);
      }
      cairo_stroke(cr);
    }
    if (crate) {
      double b = std::min(w, h) * 0.14;
      src(cr, shade(c, 0.8));
      cairo_rectangle(cr, lw, lw, w - 2 * lw, b);
      cairo_rectangle(cr, lw, h - lw - b, w - 2 * lw, b);
      cairo_fill(cr);
      // A grate gets three dark gaps between the rails at a quarter, half and three quarters of
      // the width; the other crates get one diagonal brace.
      if (m == "grate") {
        src(cr, Rgba{0, 0, 0, 0.55});
        for (int i = 1; i <= 3; ++i) cairo_rectangle(cr, w * i / 4.0 - b * 0.3, b + lw, b * 0.6, h - 2 * (b + lw));
        cairo_fill(cr);
      } else {
        cairo_set_line_width(cr, b * 0.8);
        src(cr, shade(c, 0.85));
        cairo_move_to(cr, lw + b, h - lw - b);
        cairo_line_to(cr, w - lw - b, lw + b);
        cairo_stroke(cr);
      }
      // A darker frame with square corners goes over the rounded outline of the planks.
      src(cr, shade(c, 0.45));
      cairo_set_line_width(cr, lw);
      cairo_rectangle(cr, in, in, w - 2 * in, h - 2 * in);
      cairo_stroke(cr);
    }
  }
  // Runs after every pattern, so the cracks lie on top of whichever material was drawn.
  if (p.num("cracked", 0) > 0) cracks(cr, w, h, rng, 3);
}

// ---- everything else --------------------------------------------------------------------------

inline void drawCoin(cairo_t* cr, double cx, double cy, double r) {
  // The rim line is centred on the edge and 0.12 r wide, so the coin reaches 1.06 r: for r = 28
  // that is 29.7.
  ellipse(cr, cx, cy, r, r);
  fillStroke(cr, pal::gold, pal::goldDark, r * 0.12);
  ellipse(cr, cx, cy, r * 0.68, r * 0.68);
  src(cr, shade(pal::gold, 1.25));
  cairo_fill(cr);
  text(cr, "$", cx, cy, r, r * 1.1, pal::goldDark);
}

// Works in the 100 x 100 box, so the caller has to call unit() first. The translucent triangle is
// laid over the outlined stone as a highlight.
inline void drawGem(cairo_t* cr, Rgba c) {
  cairo_move_to(cr, 20, 35);
  cairo_line_to(cr, 35, 15);
  cairo_line_to(cr, 65, 15);
  cairo_line_to(cr, 80, 35);
  cairo_line_to(cr, 50, 88);
  cairo_close_path(cr);
  fillStroke(cr, c, shade(c, 0.5), 3);
  src(cr, Rgba{1, 1, 1, 0.55});
  cairo_move_to(cr, 35, 18);
  cairo_line_to(cr, 50, 35);
  cairo_line_to(cr, 25, 35);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// Draws one part of a house, each part filling a surface of its own. A part name that is not
// listed draws rocks.
inline void drawHouse(cairo_t* cr, double w, double h, const Params& p, Rng& rng) {
  std::string mat = p.str("mat", "straw"), part = p.str("part", "front");
  Rgba c = material(mat);
  bool locked = p.num("locked", 0) > 0;
  if (locked) c = shade(c, 0.55);
  // A fresh parameter set with just the material, so that other keys of the house, such as a
  // variant, do not reach drawBlock.
  Params bp;
  bp.kv["mat"] = mat;
  if (part == "front") {
    // The move to the wall's corner is undone before the door and the windows, which are placed in
    // surface coordinates.
    cairo_save(cr);
    cairo_translate(cr, w * 0.08, h * 0.05);
    drawBlock(cr, w * 0.84, h * 0.95, bp, rng);
    cairo_restore(cr);
    roundRect(cr, w * 0.4, h * 0.55, w * 0.2, h * 0.45, w * 0.08);
    fillStroke(cr, Rgba{0.35, 0.2, 0.1}, pal::ink, 2);
    for (double x : {0.18, 0.68}) {
      cairo_rectangle(cr, w * x, h * 0.3, w * 0.14, h * 0.18);
      fillStroke(cr, Rgba{0.95, 0.85, 0.45}, pal::ink, 2);
    }
  } else if (part == "roof") {
    cairo_move_to(cr, 2, h - 2);
    cairo_line_to(cr, w / 2, 2);
    cairo_line_to(cr, w - 2, h - 2);
    cairo_close_path(cr);
    // Brick and wooden houses have their own roof colours; all other materials get straw. Locking
    // darkens the chosen colour afterwards.
    Rgba rc = mat == "brick"                    ? Rgba{0.45, 0.2, 0.15}
              : mat == "stick" || mat == "wood" ? shade(pal::wood, 0.8)
                                                : pal::straw;
    if (locked) rc = shade(rc, 0.55);
    fillStroke(cr, rc, shade(rc, 0.5), 3);
    if (p.num("dmg", 0) > 0) cracks(cr, w, h, rng, 4);
  } else if (part == "rubble") {
    for (int i = 0; i < 14; ++i) {
      double bw = rng.range(0.1, 0.25) * w, bh = rng.range(0.15, 0.35) * h;
      // The lower edge of a piece lies between the ground and 40 percent of the height above it,
      // so the pieces pile up. They are moved to their centre first because the rotation turns
      // about the origin.
      double x = rng.range(0, w - bw), y = h - bh - rng.range(0, h * 0.4);
      cairo_save(cr);
      cairo_translate(cr, x + bw / 2, y + bh / 2);
      cairo_rotate(cr, rng.range(-0.6, 0.6));
      cairo_rectangle(cr, -bw / 2, -bh / 2, bw, bh);
      fillStroke(cr, shade(c, rng.range(0.7, 1.1)), shade(c, 0.5), 2);
      cairo_restore(cr);
    }
  } else if (part == "grass") {
    ellipse(cr, w / 2, h * 0.7, w / 2 - 2, h * 0.3);
    fillStroke(cr, pal::green, shade(pal::green, 0.6), 2);
  } else {  // rocks
    for (int i = 0; i < 6; ++i) {
      ellipse(cr, rng.range(0.15, 0.85) * w, rng.range(0.5, 0.8) * h, rng.range(0.08, 0.16) * w,
              rng.range(0.1, 0.2) * h);
      fillStroke(cr, shade(pal::stone, rng.range(0.8, 1.1)), shade(pal::stone, 0.5), 2);
    }
  }
  if (locked && part == "front") {  // one padlock, on the shut door
    double s = std::min(w, h) * 0.3;
    roundRect(cr, w / 2 - s / 2, h / 2 - s * 0.1, s, s * 0.8, s * 0.1);
    fillStroke(cr, pal::gold, pal::goldDark, 2);
    cairo_set_line_width(cr, s * 0.12);
    // The shackle is the upper half of a circle standing on the top edge of the lock's body.
    cairo_arc(cr, w / 2, h / 2 - s * 0.1, s * 0.3, M_PI, 2 * M_PI);
    src(cr, pal::goldDark);
    cairo_stroke(cr);
  }
}

// Renders the whole document into a viewport of w x h. The handle is released on both ways out by
// hand, since nothing here would do so when the exception passes.
inline void drawSvg(cairo_t* cr, const std::string& file, double w, double h) {
  GError* err = nullptr;
  RsvgHandle* hd = rsvg_handle_new_from_file(file.c_str(), &err);
  if (!hd) {
    std::string msg = err ? err->message : "unknown error";
    if (err) g_error_free(err);
    throw std::runtime_error("cannot read " + file + ": " + msg);
  }
  RsvgRectangle vp{0, 0, w, h};
  if (!rsvg_handle_render_document(hd, cr, &vp, &err)) {
    std::string msg = err ? err->message : "unknown error";
    if (err) g_error_free(err);
    g_object_unref(hd);
    throw std::runtime_error("cannot draw " + file + ": " + msg);
  }
  g_object_unref(hd);
}

// What a drawing function of a picture kind gets: the surface, the picture's kind and parameters,
// its size in texels, the art folder (for svg files), the picture's own random generator, and the
// fill, stroke and text most kinds read.
struct Pic {
  // Most members refer to objects of the drawPicture call that made the Pic, so it must not be
  // kept after that call.
  cairo_t* cr;
  const std::string& kind;
  const Params& p;
  double w, h;
  const std::string& artDir;
  Rng& rng;
  // With defaults already filled in, these no longer tell whether the recipe gave a colour. Kinds
  // with a default other than blue read "fill" from p again.
  Rgba fill, stroke;
  std::string label;
  // Scales the surface to a 100 x 100 box.
  void unit() const { cairo_scale(cr, w / 100, h / 100); }
};

using DrawFn = void (*)(Pic&);

// Declared ahead of its definition because drawPorkPicture calls it.
inline void drawPicture(cairo_t* cr, const std::string& kind, const Params& p, double w, double h,
                        const std::string& artDir);

inline void drawSvgPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  const double w = pic.w;
  const double h = pic.h;
  const std::string& artDir = pic.artDir;
  drawSvg(cr, artDir + "/svg/" + p.str("file"), w, h);
}

inline void drawBlockPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  const double w = pic.w;
  const double h = pic.h;
  Rng& rng = pic.rng;
  drawBlock(cr, w, h, p, rng);
}

inline void drawHousePicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  const double w = pic.w;
  const double h = pic.h;
  Rng& rng = pic.rng;
  drawHouse(cr, w, h, p, rng);
}

inline void drawWolfPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  pic.unit();
  drawWolf(cr, p, pic.artDir);
}

// In the fit form a head unit is 26 / 20 = 1.3 box units, so the nose tip, 30 units from the
// centre, ends at 37 + 39 = 76 and the right edge stays free. The cross, when asked for, is
// painted over the finished head.
inline void drawWolfheadPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  // fit=1 keeps the head's shape: a cell lower than wide leaves out the empty foot under the chin.
  if (p.num("fit", 0) > 0)
    cairo_scale(cr, pic.w / 100, pic.w / 100);
  else
    pic.unit();
  Params q = p;
  // fit=1: a smaller head, up and left, so that a costume (up to 45 head units above its centre)
  // fits the box and a badge in its lower right corner leaves the face clear
  if (p.num("fit", 0) > 0)
    wolfHead(cr, 37, 56, 26, q, pic.artDir);
  else
    wolfHead(cr, 42, 56, 40, q, pic.artDir);
  if (p.num("x", 0) > 0) {
    cairo_set_line_width(cr, 12);
    src(cr, pal::red);
    cairo_move_to(cr, 15, 15);
    cairo_line_to(cr, 85, 85);
    cairo_move_to(cr, 85, 15);
    cairo_line_to(cr, 15, 85);
    cairo_stroke(cr);
  }
}

inline void drawPigPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const std::string& kind = pic.kind;
  const Params& p = pic.p;
  pic.unit();
  drawPig(cr, p, kind == "boar");
}

inline void drawTriPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  const double w = pic.w;
  const double h = pic.h;
  Rgba c = material(p.str("mat", "wood"));
  // "iso" has its tip in the middle of the top; any other shape is a right triangle with the right
  // angle at the lower right. The 2 texel inset leaves room for the outline.
  if (p.str("shape", "iso") == "iso") {
    cairo_move_to(cr, w / 2, 2);
    cairo_line_to(cr, w - 2, h - 2);
    cairo_line_to(cr, 2, h - 2);
  } else {
    cairo_move_to(cr, w - 2, 2);
    cairo_line_to(cr, w - 2, h - 2);
    cairo_line_to(cr, 2, h - 2);
  }
  cairo_close_path(cr);
  fillStroke(cr, c, shade(c, 0.5), std::max(2.0, w * 0.03));
}

inline void drawBallPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  const double w = pic.w;
  const double h = pic.h;
  std::string m = p.str("mat", "iron");
  Rgba c = m == "rubber" ? Rgba{0.85, 0.2, 0.3} : Rgba{0.3, 0.32, 0.36};
  // The light spot sits up and left of the centre, at 35 percent, and fades to the base colour at
  // the rim, which makes the disc look round.
  cairo_pattern_t* g = cairo_pattern_create_radial(w * 0.35, h * 0.35, w * 0.05, w / 2, h / 2, w / 2);
  Rgba l = shade(c, 1.6);
  cairo_pattern_add_color_stop_rgb(g, 0, l.r, l.g, l.b);
  cairo_pattern_add_color_stop_rgb(g, 1, c.r, c.g, c.b);
  ellipse(cr, w / 2, h / 2, w / 2 - 2, h / 2 - 2);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  src(cr, shade(c, 0.5));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

inline void drawShardPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  const double w = pic.w;
  const double h = pic.h;
  Rng& rng = pic.rng;
  Rgba c = material(p.str("mat", "wood"));
  // Each corner is drawn from its own region of the surface, and these lie in order round the
  // middle, so the outline varies without crossing itself.
  cairo_move_to(cr, rng.range(0, 0.3) * w, rng.range(0, 0.4) * h);
  cairo_line_to(cr, rng.range(0.6, 1) * w, rng.range(0, 0.3) * h);
  cairo_line_to(cr, rng.range(0.7, 1) * w, rng.range(0.6, 1) * h);
  cairo_line_to(cr, rng.range(0, 0.4) * w, rng.range(0.7, 1) * h);
  cairo_close_path(cr);
  fillStroke(cr, c, shade(c, 0.5), 1.5);
}

inline void drawCoinPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const double w = pic.w;
  const double h = pic.h;
  drawCoin(cr, w / 2, h / 2, std::min(w, h) / 2 - 1);
}

inline void drawCoinsPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  const double w = pic.w;
  const double h = pic.h;
  int n = static_cast<int>(p.num("n", 3));
  // Three coins a layer; a stack of three layers or more is drawn smaller, so it stays in its box.
  const int layers = (n + 2) / 3;
  // Three coins on 64 x 64 use the first limit, 17.9. Nine make three layers, and the second gives
  // 60 / (2.3 + 1.6) = 15.4.
  double r = std::min(std::min(w, h) * 0.28, (h - 4) / (2.3 + 0.8 * (layers - 1)));
  for (int i = 0; i < n; ++i)
    drawCoin(cr, w / 2 + (i % 3 - 1) * r * 0.9, h - r - 2 - (i / 3) * r * 0.8 - (i % 2) * r * 0.3, r);
}

inline void drawGemPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  Rgba& fill = pic.fill;
  pic.unit();
  drawGem(cr, fill);
}

inline void drawStarPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  const double w = pic.w;
  const double h = pic.h;
  star(cr, w / 2, h / 2, std::min(w, h) / 2 - 2, std::min(w, h) / 4.5);
  // Reads the colours from p because the star's own defaults are gold, while those in the Pic
  // start from blue.
  fillStroke(cr, hex(p.str("fill"), pal::gold), hex(p.str("stroke"), pal::goldDark), std::max(1.5, w * 0.04));
}

inline void drawHeartPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  const double w = pic.w;
  const double h = pic.h;
  heart(cr, w / 2, h / 2, std::min(w, h) * 0.42);
  fillStroke(cr, hex(p.str("fill"), Rgba{0.95, 0.25, 0.4}), Rgba{0.6, 0.1, 0.2}, std::max(1.0, w * 0.04));
}

inline void drawNotePicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  pic.unit();
  src(cr, hex(p.str("fill"), pal::ink));
  ellipse(cr, 35, 75, 16, 12);
  cairo_fill(cr);
  cairo_rectangle(cr, 46, 15, 6, 60);
  cairo_fill(cr);
  if (p.num("double", 0) > 0) {
    ellipse(cr, 75, 65, 16, 12);
    cairo_fill(cr);
    cairo_rectangle(cr, 86, 10, 6, 55);
    cairo_rectangle(cr, 46, 12, 46, 8);
    cairo_fill(cr);
  } else {
    cairo_move_to(cr, 52, 15);
    cairo_curve_to(cr, 70, 25, 80, 35, 70, 50);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
  }
}

inline void drawBanknotePicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const double w = pic.w;
  const double h = pic.h;
  roundRect(cr, 2, h * 0.2, w - 4, h * 0.6, 3);
  fillStroke(cr, Rgba{0.55, 0.8, 0.45}, Rgba{0.2, 0.45, 0.2}, 2);
  text(cr, "$", w / 2, h / 2, w * 0.3, h * 0.45, Rgba{0.2, 0.45, 0.2});
}

inline void drawBubblePicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const double w = pic.w;
  const double h = pic.h;
  ellipse(cr, w / 2, h / 2, w / 2 - 2, h / 2 - 2);
  cairo_set_source_rgba(cr, 0.7, 0.9, 1, 0.35);
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 0.5, 0.8, 1, 0.9);
  cairo_set_line_width(cr, std::max(1.5, w * 0.06));
  cairo_stroke(cr);
  ellipse(cr, w * 0.35, h * 0.33, w * 0.1, h * 0.07);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
  cairo_fill(cr);
}

inline void drawCloverPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  pic.unit();
  Rgba c = hex(p.str("fill"), pal::green);
  for (int i = 0; i < 4; ++i) {
    // The four hearts sit on the diagonals, 18 units from the centre. They are moved but not
    // turned, so every leaf points the same way up.
    double a = i * M_PI / 2 + M_PI / 4;
    heart(cr, 50 + 18 * std::cos(a), 45 + 18 * std::sin(a), 16);
    fillStroke(cr, c, shade(c, 0.5), 2);
  }
  cairo_set_line_width(cr, 5);
  src(cr, shade(c, 0.6));
  cairo_move_to(cr, 50, 50);
  cairo_line_to(cr, 60, 95);
  cairo_stroke(cr);
}

inline void drawFlowerPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  pic.unit();
  Rgba c = hex(p.str("fill"), Rgba{0.95, 0.45, 0.7});
  for (int i = 0; i < 6; ++i) {
    double a = i * M_PI / 3;
    ellipse(cr, 50 + 24 * std::cos(a), 50 + 24 * std::sin(a), 16, 16);
    fillStroke(cr, c, shade(c, 0.6), 2);
  }
  ellipse(cr, 50, 50, 14, 14);
  fillStroke(cr, pal::gold, pal::goldDark, 2);
}

inline void drawRainbowPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  const double w = pic.w;
  const double h = pic.h;
  const Rgba bands[] = {{0.9, 0.2, 0.2},  {0.95, 0.6, 0.1}, {0.95, 0.9, 0.2},
                        {0.3, 0.75, 0.3}, {0.25, 0.5, 0.9}, {0.55, 0.3, 0.8}};
  int rings = p.num("double", 0) > 0 ? 2 : 1;
  // The height is shared out in band widths: 7 for one rainbow, and 13 for two, where the second
  // starts after 6.5 bands and so leaves a gap of half a band.
  double bw = h / (6.0 * rings + 1);
  for (int r = 0; r < rings; ++r)
    for (int i = 0; i < 6; ++i) {
      cairo_rectangle(cr, 0, bw * (i + r * 6.5), w, bw);
      src(cr, bands[i]);
      cairo_fill(cr);
    }
}

inline void drawSparkPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const std::string& kind = pic.kind;
  const Params& p = pic.p;
  const double w = pic.w;
  const double h = pic.h;
  cairo_pattern_t* g = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, std::min(w, h) / 2);
  Rgba c = hex(p.str("fill"), Rgba{1, 0.95, 0.6});
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
  // White in the middle, then the colour at full strength out to 30 percent of the radius, or 70
  // percent for a dot, then a fade to nothing. The last stop also applies beyond the radius, so
  // painting the whole surface leaves the corners clear.
  cairo_pattern_add_color_stop_rgba(g, kind == "dot" ? 0.7 : 0.3, c.r, c.g, c.b, 1);
  cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
}

inline void drawFlamePicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const std::string& kind = pic.kind;
  const Params& p = pic.p;
  pic.unit();
  double fl = p.num("phase", 0) * 2 * M_PI;
  if (kind == "torch") {
    cairo_rectangle(cr, 44, 60, 12, 40);
    src(cr, shade(pal::wood, 0.7));
    cairo_fill(cr);
  }
  const Rgba cs[] = {{0.9, 0.25, 0.05}, {1, 0.6, 0.1}, {1, 0.95, 0.5}};
  // Painted from the large red flame to the small yellow one, each 0.28 smaller than the one
  // before, so that the inner ones stay visible. The tips sway with the phase, each layer one
  // radian ahead of the previous one. A torch has its flame higher, above the stick.
  for (int i = 0; i < 3; ++i) {
    double s = 1 - i * 0.28;
    cairo_move_to(cr, 50, 100 - 35 * s - (kind == "torch" ? 40 : 0) + 30);
    cairo_curve_to(cr, 50 - 40 * s, 75 - (kind == "torch" ? 30 : 0), 50 + std::sin(fl) * 8, 30 + 40 * (1 - s),
                   50 + std::sin(fl + i) * 6, 5 + 30 * (1 - s));
    cairo_curve_to(cr, 50 + 40 * s, 40 + 30 * (1 - s), 50 + 40 * s, 75 - (kind == "torch" ? 30 : 0), 50,
                   100 - 35 * s - (kind == "torch" ? 40 : 0) + 30);
    src(cr, cs[i]);
    cairo_fill(cr);
  }
}

inline void drawCloudPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const std::string& kind = pic.kind;
  const Params& p = pic.p;
  Rng& rng = pic.rng;
  pic.unit();
  Rgba c = hex(p.str("fill"), kind == "smoke" ? Rgba{0.6, 0.6, 0.6, 0.85} : Rgba{1, 1, 1, 0.95});
  // Six puffs painted one by one; as the colours are slightly translucent, the cloud is denser
  // where they overlap.
  for (int i = 0; i < 6; ++i) {
    ellipse(cr, rng.range(25, 75), rng.range(35, 65), rng.range(15, 25), rng.range(15, 22));
    src(cr, c);
    cairo_fill(cr);
  }
}

inline void drawConfettiPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  const double w = pic.w;
  const double h = pic.h;
  cairo_rectangle(cr, w * 0.1, h * 0.25, w * 0.8, h * 0.5);
  src(cr, hex(p.str("fill"), pal::red));
  cairo_fill(cr);
}

inline void drawLeafPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  pic.unit();
  cairo_move_to(cr, 10, 90);
  cairo_curve_to(cr, 10, 30, 50, 10, 90, 10);
  cairo_curve_to(cr, 90, 50, 70, 90, 10, 90);
  fillStroke(cr, hex(p.str("fill"), pal::green), shade(pal::green, 0.5), 3);
}

inline void drawBombPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  pic.unit();
  ellipse(cr, 46, 58, 36, 36);
  fillStroke(cr, Rgba{0.15, 0.15, 0.18}, pal::ink, 2);
  ellipse(cr, 34, 46, 8, 6);
  src(cr, Rgba{1, 1, 1, 0.5});
  cairo_fill(cr);
  cairo_set_line_width(cr, 4);
  src(cr, Rgba{0.6, 0.45, 0.3});
  cairo_move_to(cr, 66, 28);
  cairo_curve_to(cr, 75, 15, 85, 20, 88, 10);
  cairo_stroke(cr);
  double ph = p.num("phase", 0);
  // The fuse's spark pulses between outer radii of 12 at phase 0.25 and 4 at 0.75, which stays
  // above its inner radius of 3.
  star(cr, 88, 10, 8 + 4 * std::sin(ph * 6.28), 3, 6);
  src(cr, Rgba{1, 0.8, 0.2});
  cairo_fill(cr);
}

inline void drawBalloonPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  pic.unit();
  ellipse(cr, 50, 40, 34, 38);
  fillStroke(cr, hex(p.str("fill"), pal::red), Rgba{0.5, 0.1, 0.1}, 2.5);
  cairo_set_line_width(cr, 2);
  src(cr, pal::ink);
  cairo_move_to(cr, 50, 78);
  cairo_curve_to(cr, 40, 88, 60, 92, 50, 100);
  cairo_stroke(cr);
}

inline void drawAnvilPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  pic.unit();
  Rgba c = p.num("special", 0) > 0 ? pal::gold : Rgba{0.25, 0.27, 0.3};
  cairo_move_to(cr, 2, 10);
  cairo_line_to(cr, 98, 10);
  cairo_line_to(cr, 90, 35);
  cairo_line_to(cr, 70, 40);
  cairo_line_to(cr, 70, 70);
  cairo_line_to(cr, 88, 95);
  cairo_line_to(cr, 12, 95);
  cairo_line_to(cr, 30, 70);
  cairo_line_to(cr, 30, 40);
  cairo_line_to(cr, 15, 30);
  cairo_close_path(cr);
  fillStroke(cr, c, shade(c, 0.5), 3);
}

inline void drawTntPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const double w = pic.w;
  const double h = pic.h;
  roundRect(cr, 2, 2, w - 4, h - 4, w * 0.15);
  fillStroke(cr, pal::red, shade(pal::red, 0.5), 3);
  text(cr, "TNT", w / 2, h / 2, w * 0.75, h * 0.4, pal::white, pal::ink);
}

inline void drawTrampolinePicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  pic.unit();
  cairo_set_line_width(cr, 6);
  src(cr, pal::ink);
  // The pad along the top of the picture, where the body bounces what falls on it.
  cairo_move_to(cr, 15, 20);
  cairo_line_to(cr, 10, 96);
  cairo_move_to(cr, 85, 20);
  cairo_line_to(cr, 90, 96);
  cairo_stroke(cr);
  // Painted after the legs, so the pad covers their upper ends.
  roundRect(cr, 5, 3, 90, 20, 8);
  fillStroke(cr, pal::blue, shade(pal::blue, 0.5), 3);
}

inline void drawPropellerPicture(Pic& pic) {
  // A bar of two blades spinning about a hub in its middle, as long as the propeller's body.
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  Rng& rng = pic.rng;
  const double w = pic.w, h = pic.h;
  Rgba c = material(p.str("mat", "metal"));
  for (double side : {-1.0, 1.0}) {
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    // Both blades come from one outline; the factor -1 mirrors it to the left. The blades start at
    // the radius of the hub, which is drawn last and hides the joint and any crack running through
    // it.
    cairo_scale(cr, side, 1);
    cairo_move_to(cr, h * 0.3, -h * 0.16);
    cairo_curve_to(cr, w * 0.18, -h * 0.46, w * 0.38, -h * 0.44, w / 2 - 4, -h * 0.22);
    cairo_line_to(cr, w / 2 - 4, h * 0.22);
    cairo_curve_to(cr, w * 0.38, h * 0.44, w * 0.18, h * 0.46, h * 0.3, h * 0.16);
    cairo_close_path(cr);
    fillStroke(cr, c, shade(c, 0.5), 3);
    cairo_restore(cr);
  }
  if (p.num("cracked", 0) > 0) cracks(cr, w, h, rng, 4);
  ellipse(cr, w / 2, h / 2, h * 0.3, h * 0.3);
  fillStroke(cr, Rgba{0.3, 0.3, 0.3}, pal::ink, 2);
}

inline void drawChestPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  const double w = pic.w;
  const double h = pic.h;
  bool open = p.num("open", 0) > 0;
  Rgba c = pal::wood;
  roundRect(cr, 2, h * 0.45, w - 4, h * 0.53, 4);
  fillStroke(cr, c, shade(c, 0.5), 3);
  if (open) {
    roundRect(cr, 2, 2, w - 4, h * 0.3, 6);
    fillStroke(cr, shade(c, 1.15), shade(c, 0.5), 3);
    // The coins come after the box and the raised lid and before the lock plate, so they seem to
    // rise out of the chest behind its lock.
    drawCoin(cr, w * 0.4, h * 0.45, w * 0.12);
    drawCoin(cr, w * 0.6, h * 0.47, w * 0.12);
  } else {
    roundRect(cr, 2, h * 0.18, w - 4, h * 0.32, 8);
    fillStroke(cr, shade(c, 1.15), shade(c, 0.5), 3);
  }
  cairo_rectangle(cr, w * 0.43, h * 0.42, w * 0.14, h * 0.18);
  fillStroke(cr, p.num("key", 0) > 0 ? pal::metal : pal::gold, pal::ink, 2);
}

inline void drawKeyPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  pic.unit();
  Rgba c = hex(p.str("fill"), pal::gold);
  // The bow has to come first: a rectangle starts a new part of the path by itself, while an arc
  // would be joined to whatever precedes it.
  ellipse(cr, 28, 50, 20, 20);
  cairo_rectangle(cr, 44, 45, 50, 10);
  cairo_rectangle(cr, 78, 55, 8, 14);
  cairo_rectangle(cr, 64, 55, 8, 10);
  fillStroke(cr, c, shade(c, 0.6), 2);
  ellipse(cr, 28, 50, 8, 8);
  // Makes the hole truly transparent instead of painting it, which also erases anything lying
  // under the key. The operator must go back to OVER, or later drawing on this context would erase
  // as well.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

inline void drawCannonPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  const double w = pic.w;
  const double h = pic.h;
  std::string part = p.str("part", "barrel");
  Rgba c = hex(p.str("fill"), Rgba{0.25, 0.25, 0.3});
  if (part == "barrel") {
    roundRect(cr, 2, h * 0.15, w - 4, h * 0.7, h * 0.3);
    fillStroke(cr, c, shade(c, 0.5), 3);
    cairo_rectangle(cr, w * 0.82, h * 0.08, w * 0.12, h * 0.84);
    fillStroke(cr, shade(c, 1.3), shade(c, 0.5), 2);
  } else if (part == "standback" || part == "standfront") {
    // The rear stand is darker so that it reads as being behind the barrel, and only the front one
    // carries the wheel.
    Rgba wc = part == "standfront" ? pal::wood : shade(pal::wood, 0.7);
    cairo_move_to(cr, w * 0.1, h - 2);
    cairo_line_to(cr, w * 0.5, 2);
    cairo_line_to(cr, w * 0.9, h - 2);
    cairo_close_path(cr);
    fillStroke(cr, wc, shade(wc, 0.5), 3);
    if (part == "standfront") {
      // Both radii are taken from the width, so the wheel is round whatever the height of the
      // stand.
      ellipse(cr, w * 0.5, h * 0.72, w * 0.26, w * 0.26);
      fillStroke(cr, shade(pal::wood, 0.8), pal::ink, 3);
      ellipse(cr, w * 0.5, h * 0.72, w * 0.06, w * 0.06);
      src(cr, pal::ink);
      cairo_fill(cr);
    }
  } else if (part == "pull") {
    roundRect(cr, 2, h * 0.3, w - 4, h * 0.4, h * 0.2);
    fillStroke(cr, pal::red, shade(pal::red, 0.5), 2);
  } else {  // spring
    cairo_set_line_width(cr, std::max(2.0, h * 0.12));
    src(cr, pal::metal);
    int n = 8;
    cairo_move_to(cr, 0, h / 2);
    // Eight corners in the middle of equal steps, alternating low and high: for a width of 80 they
    // are at 5, 15 and so on to 75. The ends stay at half height.
    for (int i = 0; i < n; ++i) cairo_line_to(cr, (i + 0.5) * w / n, i % 2 ? h * 0.15 : h * 0.85);
    cairo_line_to(cr, w, h / 2);
    cairo_stroke(cr);
  }
}

inline void drawMoonPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  const double w = pic.w;
  const double h = pic.h;
  double ph = p.num("phase", 0);
  ellipse(cr, w / 2, h / 2, w / 2 - 2, h / 2 - 2);
  src(cr, Rgba{0.98, 0.96, 0.8});
  cairo_fill(cr);
  if (ph > 0) {
    // Erases the disc with a second one of about its size, moved right by 0.6 of the width times
    // the phase and slightly up. A small phase leaves a thin crescent on the left and a larger one
    // leaves more; phase 0 skips this and keeps the full moon. For w = 100 and phase 0.5 the
    // eraser is centred at x 80.
    ellipse(cr, w / 2 + w * ph * 0.6, h / 2 - h * 0.1, w / 2, h / 2);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  }
}

inline void drawSpotlightPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const std::string& kind = pic.kind;
  const Params& p = pic.p;
  const double w = pic.w;
  const double h = pic.h;
  // A glow fades outwards from the centre, a spotlight from the top down. Both end at alpha 0, so
  // neither shows a hard outer or lower edge.
  cairo_pattern_t* g = kind == "glow" ? cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, std::min(w, h) / 2)
                                      : cairo_pattern_create_linear(0, 0, 0, h);
  Rgba c = hex(p.str("fill"), Rgba{1, 1, 0.85});
  cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, 0.9);
  cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
  if (kind == "spotlight") {
    cairo_move_to(cr, w * 0.4, 0);
    cairo_line_to(cr, w * 0.6, 0);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
  } else {
    cairo_rectangle(cr, 0, 0, w, h);
  }
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

inline void drawWeedsPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const double w = pic.w;
  const double h = pic.h;
  Rng& rng = pic.rng;
  src(cr, Rgba{0.2, 0.55, 0.2});
  // One blade for every 6 texels of width, so 60 texels give 10. Each has a base of 6 texels on
  // the ground and a tip somewhere in the upper 60 percent.
  for (int i = 0; i < static_cast<int>(w / 6); ++i) {
    double x = rng.range(0, w);
    cairo_move_to(cr, x - 3, h);
    cairo_line_to(cr, x + rng.range(-8, 8), rng.range(0, h * 0.6));
    cairo_line_to(cr, x + 3, h);
    cairo_fill(cr);
  }
}

inline void drawLightningPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  pic.unit();
  cairo_move_to(cr, 55, 0);
  cairo_line_to(cr, 30, 50);
  cairo_line_to(cr, 50, 50);
  cairo_line_to(cr, 35, 100);
  cairo_line_to(cr, 75, 40);
  cairo_line_to(cr, 55, 40);
  cairo_line_to(cr, 75, 0);
  cairo_close_path(cr);
  fillStroke(cr, Rgba{1, 0.95, 0.4}, Rgba{1, 1, 1}, 3);
}

inline void drawLockPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  pic.unit();
  cairo_set_line_width(cr, 12);
  src(cr, Rgba{0.5, 0.5, 0.55});
  cairo_arc(cr, 50, 42, 22, M_PI, 2 * M_PI);
  cairo_stroke(cr);
  // The body covers the ends of the shackle painted before it.
  roundRect(cr, 18, 42, 64, 50, 8);
  fillStroke(cr, pal::gold, pal::goldDark, 3);
  ellipse(cr, 50, 62, 6, 6);
  src(cr, pal::ink);
  cairo_fill(cr);
}

inline void drawBaconPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  const std::string& label = pic.label;
  pic.unit();
  Rgba c = hex(p.str("fill"), Rgba{0.85, 0.35, 0.3});
  cairo_move_to(cr, 10, 30);
  // The upper edge runs left to right and the lower one back, both with the same offset at each i,
  // so the strip keeps its thickness while it waves: at i = 0 the edges are at 38 and 78.
  for (int i = 0; i <= 8; ++i) cairo_line_to(cr, 10 + i * 10, 30 + (i % 2 ? -8 : 8));
  for (int i = 8; i >= 0; --i) cairo_line_to(cr, 10 + i * 10, 70 + (i % 2 ? -8 : 8));
  cairo_close_path(cr);
  fillStroke(cr, c, shade(c, 0.5), 3);
  src(cr, Rgba{1, 0.85, 0.8});
  cairo_rectangle(cr, 12, 46, 76, 8);
  cairo_fill(cr);
  if (p.has("text")) text(cr, label, 50, 50, 60, 30, pal::white, pal::ink);
}

inline void drawPorkPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  const std::string& artDir = pic.artDir;
  pic.unit();
  std::string t = p.str("type", "spam");
  if (t == "spam") {
    roundRect(cr, 10, 20, 80, 60, 10);
    fillStroke(cr, Rgba{0.3, 0.45, 0.8}, pal::ink, 3);
    text(cr, "SPAM", 50, 50, 60, 25, Rgba{1, 0.85, 0.2});
  } else if (t == "hotdog") {
    roundRect(cr, 5, 38, 90, 30, 15);
    fillStroke(cr, Rgba{0.92, 0.75, 0.45}, shade(pal::wood, 0.6), 3);
    roundRect(cr, 12, 42, 76, 16, 8);
    fillStroke(cr, Rgba{0.8, 0.3, 0.2}, Rgba{0.5, 0.15, 0.1}, 2);
  } else if (t == "hamhock") {
    ellipse(cr, 40, 55, 32, 28);
    fillStroke(cr, Rgba{0.9, 0.5, 0.5}, Rgba{0.55, 0.25, 0.25}, 3);
    cairo_rectangle(cr, 66, 46, 28, 14);
    fillStroke(cr, Rgba{0.95, 0.92, 0.85}, Rgba{0.6, 0.55, 0.5}, 2);
  } else if (t == "sausage") {
    for (int i = 0; i < 3; ++i) {
      ellipse(cr, 22 + i * 28, 50, 15, 11);
      fillStroke(cr, Rgba{0.75, 0.35, 0.25}, Rgba{0.45, 0.2, 0.12}, 2.5);
    }
  } else {
    // Any other type is plain bacon with default parameters. The size is 100 x 100 because unit()
    // is already in force here: the nested call then scales by 1 instead of scaling a second time.
    Params q;
    drawPicture(cr, "bacon", q, 100, 100, artDir);
  }
}

inline void drawMedalPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  pic.unit();
  Rgba c = hex(p.str("fill"), pal::gold);
  cairo_move_to(cr, 30, 0);
  cairo_line_to(cr, 45, 45);
  cairo_line_to(cr, 55, 45);
  cairo_line_to(cr, 70, 0);
  cairo_close_path(cr);
  src(cr, pal::blue);
  cairo_fill(cr);
  // The disc goes over the lower end of the ribbon.
  ellipse(cr, 50, 65, 32, 32);
  fillStroke(cr, c, shade(c, 0.55), 4);
  star(cr, 50, 65, 18, 8);
  src(cr, shade(c, 1.3));
  cairo_fill(cr);
}

inline void drawTrumpetPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  pic.unit();
  cairo_move_to(cr, 5, 45);
  cairo_line_to(cr, 60, 45);
  cairo_line_to(cr, 95, 20);
  cairo_line_to(cr, 95, 80);
  cairo_line_to(cr, 60, 55);
  cairo_line_to(cr, 5, 55);
  cairo_close_path(cr);
  fillStroke(cr, pal::gold, pal::goldDark, 3);
}

inline void drawSunPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const std::string& kind = pic.kind;
  const Params& p = pic.p;
  pic.unit();
  Rgba c = hex(p.str("fill"), Rgba{1, 0.85, 0.3, kind == "burst" ? 0.7 : 1});
  // Sixteen rays with rot given in degrees. A burst is translucent by default and lacks the disc
  // that the sun gets in its middle.
  star(cr, 50, 50, 49, 30, 16, p.num("rot", 0) * M_PI / 180);
  src(cr, c);
  cairo_fill(cr);
  if (kind == "sun") {
    ellipse(cr, 50, 50, 28, 28);
    src(cr, shade(c, 1.2));
    cairo_fill(cr);
  }
}

inline void drawBeePicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const std::string& kind = pic.kind;
  const Params& p = pic.p;
  pic.unit();
  // Runs from -1 to 1 over a cycle and moves and thickens the wings together: at phase 0.25 they
  // are up at y 26 with a half height of 14, at 0.75 down at y 50 with 6. The body is painted over
  // their roots.
  double flap = std::sin(p.num("phase", 0) * 2 * M_PI);
  // Bee and bat have fixed colours; the other kinds drawn here take fill, or blue.
  Rgba body = kind == "bee" ? pal::gold : kind == "bat" ? Rgba{0.25, 0.2, 0.3} : hex(p.str("fill"), pal::blue);
  Rgba wing = kind == "bee" ? Rgba{0.9, 0.95, 1, 0.8} : shade(body, 0.8);
  for (int side = -1; side <= 1; side += 2) {
    ellipse(cr, 50 + side * 22, 38 - flap * 12, 20, 10 + flap * 4);
    src(cr, wing);
    cairo_fill(cr);
  }
  ellipse(cr, 50, 55, 24, 18);
  fillStroke(cr, body, pal::ink, 2);
  if (kind == "bee") {
    src(cr, pal::ink);
    cairo_rectangle(cr, 42, 38, 6, 34);
    cairo_rectangle(cr, 56, 38, 6, 34);
    cairo_fill(cr);
  }
  ellipse(cr, 62, 50, 4, 4);
  src(cr, kind == "bat" ? Rgba{1, 0.9, 0.2} : pal::ink);
  cairo_fill(cr);
}

inline void drawFlagPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  const double w = pic.w;
  const double h = pic.h;
  // up is the share of the cloth that is out along the pole: 1 is full width, and at 0 the test
  // below leaves the bare pole.
  double ph = p.num("phase", 0) * 2 * M_PI, up = p.num("up", 1);
  cairo_rectangle(cr, w * 0.1, 0, w * 0.06, h);
  src(cr, shade(pal::wood, 0.7));
  cairo_fill(cr);
  double fw = w * 0.8 * up;
  if (fw > 1) {
    cairo_move_to(cr, w * 0.16, h * 0.05);
    // The two control points move in opposite directions, which gives an S-shaped wave. The lower
    // edge, drawn backwards, uses the same offsets at the same x, so the cloth keeps its height as
    // it waves.
    cairo_curve_to(cr, w * 0.16 + fw * 0.3, h * 0.05 + std::sin(ph) * h * 0.06, w * 0.16 + fw * 0.7,
                   h * 0.05 - std::sin(ph) * h * 0.06, w * 0.16 + fw, h * 0.08);
    cairo_line_to(cr, w * 0.16 + fw, h * 0.45);
    cairo_curve_to(cr, w * 0.16 + fw * 0.7, h * 0.42 - std::sin(ph) * h * 0.06, w * 0.16 + fw * 0.3,
                   h * 0.42 + std::sin(ph) * h * 0.06, w * 0.16, h * 0.42);
    cairo_close_path(cr);
    fillStroke(cr, hex(p.str("fill"), pal::red), pal::ink, 2);
  }
}

inline void drawReticlePicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  pic.unit();
  Rgba c = hex(p.str("fill"), pal::green);
  cairo_set_line_width(cr, 6);
  src(cr, c);
  cairo_arc(cr, 50, 50, 38, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_move_to(cr, 50, 0);
  cairo_line_to(cr, 50, 30);
  cairo_move_to(cr, 50, 70);
  cairo_line_to(cr, 50, 100);
  cairo_move_to(cr, 0, 50);
  cairo_line_to(cr, 30, 50);
  cairo_move_to(cr, 70, 50);
  cairo_line_to(cr, 100, 50);
  cairo_stroke(cr);
}

inline void drawRocketPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  pic.unit();
  cairo_move_to(cr, 95, 50);
  cairo_line_to(cr, 70, 32);
  cairo_line_to(cr, 15, 32);
  cairo_line_to(cr, 15, 68);
  cairo_line_to(cr, 70, 68);
  cairo_close_path(cr);
  fillStroke(cr, Rgba{0.9, 0.9, 0.92}, pal::ink, 3);
  cairo_move_to(cr, 15, 32);
  cairo_line_to(cr, 2, 18);
  cairo_line_to(cr, 2, 82);
  cairo_line_to(cr, 15, 68);
  cairo_close_path(cr);
  fillStroke(cr, pal::red, pal::ink, 3);
}

inline void drawBulbPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  const double w = pic.w;
  const double h = pic.h;
  Rgba c = hex(p.str("fill"), Rgba{1, 0.95, 0.5});
  ellipse(cr, w / 2, h / 2, w / 2 - 1, h / 2 - 1);
  fillStroke(cr, c, shade(c, 0.5), std::max(1.0, w * 0.1));
}

// A prize wheel's segments, segment 1 from 12 o'clock clockwise to 1 o'clock and so on, each in
// its cheat's colour with its word read from the rim (layout: the cheats, comma-separated).
inline void drawWheelLayout(Pic& pic, const std::string& layout) {
  cairo_t* cr = pic.cr;
  std::vector<std::string> keys;
  // Splits at the commas; min turns "not found" into the end of the text, and at then passes the
  // size and ends the loop. An empty layout still gives one empty key, so n below is at least 1
  // and the division is sound.
  for (std::size_t at = 0; at <= layout.size();) {
    const std::size_t comma = std::min(layout.find(',', at), layout.size());
    keys.push_back(layout.substr(at, comma - at));
    at = comma + 1;
  }
  const std::map<std::string, std::pair<Rgba, const char*>> look = {
      {"treasure", {{0.95, 0.78, 0.25}, "BOX"}}, {"anvil", {{0.85, 0.35, 0.15}, "ANVIL"}},
      {"bomb", {{0.35, 0.55, 0.9}, "ROCKET"}},   {"shot", {{0.35, 0.72, 0.35}, "SHOT"}},
      {"lightning", {{0.62, 0.4, 0.85}, "ZAP"}}, {"death", {{0.2, 0.2, 0.22}, "SLOT"}},
  };
  const double n = static_cast<double>(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto it = look.find(keys[i]);
    // An unknown cheat gets a grey segment with its own key as the word, so a new one shows up
    // without an entry here.
    const Rgba c = it == look.end() ? Rgba{0.7, 0.7, 0.7} : it->second.first;
    // With twelve keys each segment spans 30 degrees: the first goes from -90 to -60, and its word
    // lies along -75.
    const double a0 = -M_PI / 2 + static_cast<double>(i) * 2 * M_PI / n, a1 = a0 + 2 * M_PI / n;
    cairo_move_to(cr, 50, 50);
    cairo_arc(cr, 50, 50, 48, a0, a1);
    cairo_close_path(cr);
    fillStroke(cr, c, pal::ink, 0.8);
    cairo_save(cr);
    cairo_translate(cr, 50, 50);
    // Turns the x axis onto the middle of the segment, so the word runs along the radius. Centred
    // at 31 and at most 26 long, it lies between 18 and 44, clear of the hub and of the pegs at
    // 46.
    cairo_rotate(cr, (a0 + a1) / 2);
    text(cr, it == look.end() ? keys[i] : it->second.second, 31, 0, 26, 7, pal::white, pal::ink);
    cairo_restore(cr);
  }
  // A loop of its own, after all segments are painted; otherwise the next segment would cover half
  // of the peg on their common edge.
  for (std::size_t i = 0; i < keys.size(); ++i) {  // a peg on every boundary
    const double a = -M_PI / 2 + static_cast<double>(i) * 2 * M_PI / n;
    ellipse(cr, 50 + 46 * std::cos(a), 50 + 46 * std::sin(a), 1.4, 1.4);
    fillStroke(cr, pal::gold, pal::goldDark, 0.5);
  }
  ellipse(cr, 50, 50, 8, 8);
  fillStroke(cr, pal::gold, pal::goldDark, 2);
  if (!pic.label.empty()) text(cr, pic.label, 50, 50, 12, 8, pal::white, pal::ink);
}

inline void drawWheelPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  const std::string& label = pic.label;
  pic.unit();
  if (p.has("layout")) {
    drawWheelLayout(pic, p.str("layout"));
    return;
  }
  int n = static_cast<int>(p.num("n", 6));
  const Rgba cs[] = {{0.9, 0.3, 0.3},  {0.95, 0.8, 0.25}, {0.3, 0.7, 0.35},
                     {0.3, 0.55, 0.9}, {0.7, 0.4, 0.85},  {0.95, 0.55, 0.2}};
  for (int i = 0; i < n; ++i) {
    cairo_move_to(cr, 50, 50);
    // Without a layout the first segment starts at 3 o'clock, not at 12. The line from the centre
    // to the arc comes from cairo, since the path already has a point there.
    cairo_arc(cr, 50, 50, 48, i * 2 * M_PI / n, (i + 1) * 2 * M_PI / n);
    cairo_close_path(cr);
    fillStroke(cr, cs[i % 6], pal::ink, 1.5);
  }
  ellipse(cr, 50, 50, 8, 8);
  fillStroke(cr, pal::gold, pal::goldDark, 2);
  if (!label.empty()) text(cr, label, 50, 50, 40, 20, pal::white, pal::ink);
}

inline void drawSlotPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  const double w = pic.w;
  const double h = pic.h;
  roundRect(cr, 2, 2, w - 4, h - 4, 6);
  fillStroke(cr, Rgba{0.85, 0.1, 0.15}, pal::ink, 3);
  roundRect(cr, w * 0.15, h * 0.25, w * 0.7, h * 0.5, 4);
  fillStroke(cr, pal::white, pal::ink, 2);
  text(cr, p.str("sym", "7"), w / 2, h / 2, w * 0.55, h * 0.4, pal::ink);
}

inline void drawLidPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  const double w = pic.w;
  const double h = pic.h;
  double t = p.num("phase", 0);
  cairo_save(cr);
  // From phase 0 to 1 the lid rises from 60 to 10 percent of the height and tilts to 1.5 radians,
  // about 86 degrees.
  cairo_translate(cr, w / 2, h * (0.6 - 0.5 * t));
  cairo_rotate(cr, t * 1.5);
  ellipse(cr, 0, 0, w * 0.4, h * 0.15);
  fillStroke(cr, pal::wood, shade(pal::wood, 0.5), 2);
  cairo_restore(cr);
}

// The cannon's power meter: ten cells in a metal case, lit from the left up to v (0 to 1), each
// lit cell in its own colour from green through yellow to red.
inline void drawMeterPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const Params& p = pic.p;
  const double w = pic.w;
  const double h = pic.h;
  // Rounds to the nearest cell, halves upwards: 0.34 lights three and 0.25 also three. A value
  // over 1 just lights all ten, since the loop stops there.
  const int lit = static_cast<int>(std::lround(p.num("v", 0) * 10));
  roundRect(cr, 1.5, 1.5, w - 3, h - 3, h * 0.3);
  fillStroke(cr, Rgba{0.24, 0.25, 0.28}, pal::ink, 2);
  // The cell width is what remains after two pads and nine gaps: for w = 128 it is (128 - 8 - 18)
  // / 10 = 10.2.
  const double pad = 4, gap = 2, cw = (w - 2 * pad - 9 * gap) / 10, ch = h - 2 * pad;
  for (int i = 0; i < 10; ++i) {
    double t = i / 9.0;
    // The first half raises red from 0.25 while green stays at 0.85; the second lowers green, down
    // to 0.85 - 0.65 = 0.2 in the last cell.
    Rgba on = t < 0.5 ? Rgba{0.25 + 1.4 * t, 0.85, 0.2} : Rgba{0.95, 0.85 - 1.3 * (t - 0.5), 0.15};
    roundRect(cr, pad + i * (cw + gap), pad, cw, ch, 2);
    src(cr, i < lit ? on : Rgba{0.12, 0.12, 0.14});
    cairo_fill(cr);
    if (i < lit) {  // a shine on the upper half of a lit cell
      roundRect(cr, pad + i * (cw + gap) + 1, pad + 1, cw - 2, ch * 0.35, 1.5);
      src(cr, Rgba{1, 1, 1, 0.45});
      cairo_fill(cr);
    }
  }
}

// Draws the interface kinds, chosen by name. The final else is the tile, so a kind added to the
// table for this function needs its own branch before it.
inline void drawButtonPicture(Pic& pic) {
  cairo_t* cr = pic.cr;
  const std::string& kind = pic.kind;
  const Params& p = pic.p;
  const double w = pic.w;
  const double h = pic.h;
  Rgba& fill = pic.fill;
  Rgba& stroke = pic.stroke;
  const std::string& label = pic.label;
  if (kind == "button") {
    double r = p.num("r", std::min(w, h) * 0.3);
    roundRect(cr, 3, 3, w - 6, h - 6, r);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    // The gradient runs from a lighter tone at the top to the fill at the bottom. Its stops carry
    // no alpha, so a button's face is opaque even for a translucent fill.
    Rgba hi = shade(fill, 1.35);
    cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(g, 1, fill.r, fill.g, fill.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    src(cr, stroke);
    cairo_set_line_width(cr, std::max(2.0, std::min(w, h) * 0.07));
    cairo_stroke(cr);
    text(cr, label, w / 2, h / 2, w * 0.8, h * 0.5, hex(p.str("ink"), pal::white), Rgba{0, 0, 0, 0.6});
  } else if (kind == "roundbox") {
    double r = p.num("r", std::min(w, h) * 0.12);
    // The box is inset by half this width so that the line ends at the surface's edge. A box of
    // 200 x 100 gets a line of 3 and corners of 12 unless the recipe sets them.
    double lw = p.num("lw", std::max(2.0, std::min(w, h) * 0.03));
    roundRect(cr, lw / 2, lw / 2, w - lw, h - lw, r);
    fillStroke(cr, hex(p.str("fill"), Rgba{0.98, 0.93, 0.8}), hex(p.str("stroke"), Rgba{0.45, 0.3, 0.15}), lw);
    text(cr, label, w / 2, h / 2, w * 0.85, h * 0.5, hex(p.str("ink"), pal::ink));
  } else if (kind == "icon") {
    double r = std::min(w, h) / 2 - 2;
    ellipse(cr, w / 2, h / 2, r, r);
    fillStroke(cr, fill, stroke, std::max(2.0, r * 0.12));
    // The corners of the text box are 0.87 r from the centre, so the text fits inside the circle.
    text(cr, label, w / 2, h / 2, r * 1.35, r * 1.1, hex(p.str("ink"), pal::white), Rgba{0, 0, 0, 0.5});
  } else if (kind == "label") {
    text(cr, label, w / 2, h / 2, w * 0.95, h * 0.9, hex(p.str("fill"), pal::white), hex(p.str("stroke"), pal::ink));
  } else if (kind == "arrow") {
    pic.unit();
    std::string d = p.str("dir", "right");
    // The arrow is drawn pointing right and then turned; a positive angle is clockwise here
    // because y grows downwards. Any other direction points up.
    double a = d == "right" ? 0 : d == "down" ? M_PI / 2 : d == "left" ? M_PI : -M_PI / 2;
    cairo_translate(cr, 50, 50);
    cairo_rotate(cr, a);
    cairo_move_to(cr, 45, 0);
    cairo_line_to(cr, 5, -38);
    cairo_line_to(cr, 5, -16);
    cairo_line_to(cr, -45, -16);
    cairo_line_to(cr, -45, 16);
    cairo_line_to(cr, 5, 16);
    cairo_line_to(cr, 5, 38);
    cairo_close_path(cr);
    fillStroke(cr, hex(p.str("fill"), pal::gold), hex(p.str("stroke"), pal::goldDark), 4);
  } else if (kind == "gradient") {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    Rgba t = hex(p.str("top"), Rgba{0.45, 0.7, 0.95}), b = hex(p.str("bottom"), Rgba{0.85, 0.93, 1});
    // These stops carry alpha, so a gradient can fade to transparent.
    cairo_pattern_add_color_stop_rgba(g, 0, t.r, t.g, t.b, t.a);
    cairo_pattern_add_color_stop_rgba(g, 1, b.r, b.g, b.b, b.a);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    if (!label.empty()) text(cr, label, w / 2, h / 2, w * 0.8, h * 0.3, pal::white, pal::ink);
  } else if (kind == "pattern") {
    std::string st = p.str("style", "dots");
    Rgba c = hex(p.str("fill"), Rgba{1, 1, 1, 0.18});
    if (p.has("back")) {  // an opaque ground under the pattern
      src(cr, hex(p.str("back"), pal::ink));
      cairo_paint(cr);
    }
    src(cr, c);
    if (st == "stripes") {
      cairo_set_line_width(cr, w / 8);
      // Each stripe moves right by the whole width on its way down. Starting at -w lets stripes
      // that begin left of the picture cross its lower left part.
      for (double x = -w; x < 2 * w; x += w / 4) {
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x + w, h);
      }
      cairo_stroke(cr);
    } else if (st == "solid") {
      cairo_paint(cr);
    } else {
      // Rows and columns are both spaced by a quarter of the width, so the grid is square at any
      // height. Odd rows are shifted by an eighth: for w = 64 the row at y 8 starts at x 8 and the
      // row at 24 starts at x 16.
      for (double y = w / 8; y < h; y += w / 4)
        for (double x = w / 8 + (static_cast<int>(y / (w / 4)) % 2) * w / 8; x < w; x += w / 4) {
          ellipse(cr, x, y, w / 20, w / 20);
          cairo_fill(cr);
        }
    }
  } else {  // tile: a labelled square of a tileset (marker tiles)
    roundRect(cr, 1, 1, w - 2, h - 2, 2);
    fillStroke(cr, fill, stroke, 1);
    text(cr, label, w / 2, h / 2, w * 0.85, h * 0.7, pal::white, Rgba{0, 0, 0, 0.6});
  }
}

// Every picture kind a manifest line may name, with its drawing function. A new kind is a new row.
inline const std::map<std::string, DrawFn>& pictureKinds() {
  // Built once, at the first call, and read-only from then on. Where several rows name the same
  // function, it tells them apart by pic.kind, so a key has to match the names compared there.
  static const std::map<std::string, DrawFn> kinds = {
      {"svg", drawSvgPicture},
      {"block", drawBlockPicture},
      {"house", drawHousePicture},
      {"wolf", drawWolfPicture},
      {"wolfhead", drawWolfheadPicture},
      {"pig", drawPigPicture},
      {"boar", drawPigPicture},
      {"tri", drawTriPicture},
      {"ball", drawBallPicture},
      {"shard", drawShardPicture},
      {"coin", drawCoinPicture},
      {"coins", drawCoinsPicture},
      {"gem", drawGemPicture},
      {"star", drawStarPicture},
      {"heart", drawHeartPicture},
      {"note", drawNotePicture},
      {"banknote", drawBanknotePicture},
      {"bubble", drawBubblePicture},
      {"clover", drawCloverPicture},
      {"flower", drawFlowerPicture},
      {"rainbow", drawRainbowPicture},
      {"spark", drawSparkPicture},
      {"dot", drawSparkPicture},
      {"flame", drawFlamePicture},
      {"torch", drawFlamePicture},
      {"cloud", drawCloudPicture},
      {"smoke", drawCloudPicture},
      {"confetti", drawConfettiPicture},
      {"leaf", drawLeafPicture},
      {"bomb", drawBombPicture},
      {"balloon", drawBalloonPicture},
      {"anvil", drawAnvilPicture},
      {"tnt", drawTntPicture},
      {"trampoline", drawTrampolinePicture},
      {"propeller", drawPropellerPicture},
      {"chest", drawChestPicture},
      {"key", drawKeyPicture},
      {"cannon", drawCannonPicture},
      {"moon", drawMoonPicture},
      {"spotlight", drawSpotlightPicture},
      {"glow", drawSpotlightPicture},
      {"weeds", drawWeedsPicture},
      {"lightning", drawLightningPicture},
      {"lock", drawLockPicture},
      {"bacon", drawBaconPicture},
      {"pork", drawPorkPicture},
      {"medal", drawMedalPicture},
      {"trumpet", drawTrumpetPicture},
      {"sun", drawSunPicture},
      {"burst", drawSunPicture},
      {"bee", drawBeePicture},
      {"bat", drawBeePicture},
      {"bird", drawBeePicture},
      {"critter", drawBeePicture},
      {"flag", drawFlagPicture},
      {"reticle", drawReticlePicture},
      {"rocket", drawRocketPicture},
      {"bulb", drawBulbPicture},
      {"wheel", drawWheelPicture},
      {"slot", drawSlotPicture},
      {"lid", drawLidPicture},
      {"meter", drawMeterPicture},
      {"button", drawButtonPicture},
      {"roundbox", drawButtonPicture},
      {"icon", drawButtonPicture},
      {"label", drawButtonPicture},
      {"arrow", drawButtonPicture},
      {"gradient", drawButtonPicture},
      {"pattern", drawButtonPicture},
      {"tile", drawButtonPicture},
  };
  return kinds;
}

// Draws picture `kind` with parameters p on a w x h surface. artDir resolves svg files.
inline void drawPicture(cairo_t* cr, const std::string& kind, const Params& p, double w, double h,
                        const std::string& artDir) {
  const auto& kinds = pictureKinds();
  const auto it = kinds.find(kind);
  // A misspelt kind stops with an error rather than leaving an empty picture.
  if (it == kinds.end()) {
    throw std::runtime_error("unknown picture kind '" + kind + "'");
  }
  // The seed text joins the kind and the parameters, so two kinds with equal parameters still
  // differ. Changing how this text is built changes the look of every picture that uses random
  // numbers.
  Rng rng(kind + "|" + p.canon({}));
  Pic pic{cr, kind, p, w, h, artDir, rng, {}, {}, p.str("text")};
  // Has to come before stroke, whose default is the fill at half brightness: the default blue of
  // 0.25, 0.5, 0.9 gives 0.125, 0.25, 0.45.
  pic.fill = hex(p.str("fill"), pal::blue);
  pic.stroke = hex(p.str("stroke"), shade(pic.fill, 0.5));
  // The drawing functions rely on these round caps and joins for their lines. Nothing is saved or
  // restored here, so they and any scaling by the kind stay on the context; drawing another
  // picture on it needs a cairo_save and cairo_restore around this call.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  it->second(pic);
}

}  // namespace art
