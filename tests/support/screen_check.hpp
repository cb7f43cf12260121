#pragma once
// What a player sees on one screen, read from the element tree: the visible text boxes and
// buttons of the layers the renderer draws, placed in window pixels, with the picture behind
// each; and the checks every screen must pass: nothing collides, nothing leaves its panel or the
// screen, a button's field lies only inside its own picture, and every text reaches 4.5:1
// against the pixels drawn behind it (read back from the frame).
//
// A finding names the screen, the fault and the one or two elements by their label: a text by
// its words, a button by the words drawn on it or else by "deck#picture".
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/gfx/color.hpp"
#include "engine/gfx/image.hpp"
#include "engine/rect.hpp"

namespace eng {
class Layer;
class Prop;
}  // namespace eng

namespace testsupport::screens {

enum class ItemKind { Text, Button, Picture };

// One run of text of one colour on one line, in window pixels.
struct TextRun {
  eng::Rect box;
  eng::Color color;  // premultiplied, as drawn
};

struct ScreenItem {
  ItemKind kind = ItemKind::Picture;
  std::string label;
  eng::Rect box;                 // window pixels, y down: a text's ink, a button's or picture's picture
  std::optional<eng::Rect> own;  // a text box's own rectangle (its ink must stay inside)
  std::vector<TextRun> runs;     // a text's runs
  const eng::Prop* prop = nullptr;
  const eng::Layer* layer = nullptr;
  std::size_t order = 0;  // drawing order over every pass
  bool shadow = false;    // a text drawn under a later copy of itself (its shadow)
  bool ofScreen = true;   // drawn by the screen's own scene
  bool covered = false;   // a later picture's box holds it whole
};

struct Screen {
  std::string name;
  int width = 0, height = 0;      // window pixels
  std::vector<ScreenItem> items;  // in drawing order; pictures included (the panels)
};

// Walks the layers in drawing order and keeps what is visible: shown, not transparent, of some size.
// Sprite buttons are buttons; so are the pictures in `targets`, which their owner hit-tests itself.
// `own` are the layers of the screen's own scene (drawn over whatever it covers).
Screen readScreen(const std::string& name, const std::vector<std::shared_ptr<eng::Layer>>& passes,
                  const std::vector<const eng::Layer*>& own, const std::vector<const eng::Prop*>& targets = {});

// Keeps what the player sees of the screen's own scene on the frame: drops what a later picture
// hides and all that lies under the scene. Run it before the checks.
void keepSeen(Screen& s, const eng::Image& frame);

struct Finding {
  std::string screen;
  std::string fault;  // "overlap", "off screen", "leaves its panel", "spills out of its box",
                      // "fields overlap", "contrast"
  std::string a, b;   // b empty for a fault of one element
  std::string detail;
  std::string str() const;
};

// The layout checks (overlap, screen, panel, box, fields) of one screen.
std::vector<Finding> checkLayout(const Screen& s);
// The contrast of every text run against the median of a thin ring of frame pixels just outside its
// glyphs (what is drawn behind it); a run below minRatio is a finding.
std::vector<Finding> checkContrast(const Screen& s, const eng::Image& frame, double minRatio = 4.5);

// The WCAG contrast ratio of two opaque colours (0 to 1 per channel, not premultiplied).
double contrastRatio(const eng::Color& a, const eng::Color& b);

// A row of a table of pairs: matches a finding when the screen (or "*"), the fault and both labels
// match, a label by its beginning and either way round ("" matches an absent second element, "*"
// any element).
struct PairRow {
  const char* screen;
  const char* fault;
  const char* a;
  const char* b;
  const char* why;
  bool matches(const Finding& f) const;
};

// Tiles the frames into one picture, each scaled to `cellWidth` pixels wide, `columns` a row.
eng::Image contactSheet(const std::vector<eng::Image>& frames, int cellWidth = 240, int columns = 6);

}  // namespace testsupport::screens
