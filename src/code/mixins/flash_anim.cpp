/*
 * Builds and plays a sprite's flipbook timeline. A load takes each file's frames and deck from the
 * navigator's cache, joins the chosen ranges into frames_ and puts their keys on a curve that an
 * anim plays into the sprite's index. The playback calls go through needAnim, so they raise until
 * a load has succeeded. Reload and clean-up share forget, which takes the curve and anim back out
 * of the environment.
 */
#include "code/mixins/flash_anim.hpp"

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/navigator.hpp"
#include "code/error.hpp"
#include "code/kinds/anim.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/sprite.hpp"
#include "code/log.hpp"
#include "code/res/flash.hpp"
#include "code/res/resource_registry.hpp"
#include "code/res/resource_texts.hpp"

namespace game {

namespace {

Navigator& navigatorOf(Environment& env) {
  if (env.nav()) return *env.nav();
  auto* c = GameContext::current();
  if (c && c->nav) return *c->nav;
  raise("loadFlashFlipbookAnim: no navigator holds the flipbook cache");
}

// The cached flipbook of a file name, read and its deck built (through env) on a miss.
std::shared_ptr<FlipbookCacheEntry> flipbook(Environment& env, const std::string& file) {
  auto& table = navigatorOf(env).flashAnimTable;
  if (auto it = table.find(file); it != table.end()) return it->second;
  auto entry = std::make_shared<FlipbookCacheEntry>();
  entry->data = flash::readFlipbook(flash::contentRuntime(), file);
  entry->deck = makeGfxQuadListDeck(env);
  flash::buildDeck(*entry->deck, entry->data.file.field("spriteDeck"), file);
  entry->deck->setTexture(resTexture(flash::folderOf(file) + entry->data.texture));
  // Stored only once the deck is complete: a read or build that raises leaves no entry, and the
  // next call tries again.
  table[file] = entry;
  return entry;
}

}  // namespace

FlashAnim::FlashAnim(Sprite& owner, Environment& env) : owner_(&owner), env_(env.weak_from_this()) {}

FlashAnim::Decks FlashAnim::loadFlashFlipbookAnim(const std::string& file, std::optional<int> first,
                                                  std::optional<int> last) {
  FlipbookSegment s{file, first, last};
  return loadFlashFlipbookAnim(std::span<FlipbookSegment>(&s, 1));
}

// Works in two passes: the first resolves and checks every segment, the second builds the
// timeline. The earlier anim is already gone by then, so a load that raises in the first pass
// leaves the sprite without one. An empty span gives a timeline of 0 frames.
FlashAnim::Decks FlashAnim::loadFlashFlipbookAnim(std::span<FlipbookSegment> segments) {
  auto env = env_.lock();
  if (!env) raise("loadFlashFlipbookAnim: the sprite's environment is gone");
  // What an earlier load held goes, out of its container too.
  forget();
  decks_.clear();

  std::vector<std::shared_ptr<FlipbookCacheEntry>> files;
  std::size_t total = 0;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    FlipbookSegment& seg = segments[i];
    auto entry = flipbook(*env, seg.filename);
    // The first file sets the frame time, and each later file must match its fps exactly, because
    // one factor converts every start on the joined timeline to seconds.
    if (i == 0)
      frameTime_ = 1.0 / entry->data.fps;
    else if (entry->data.fps != files.front()->data.fps)
      raise(resource::texts::differentFps(seg.filename));
    const int count = static_cast<int>(entry->data.frames.size());
    if (!seg.startFrame) seg.startFrame = 1;
    if (!seg.endFrame) seg.endFrame = count;
    if (*seg.startFrame < 1 || *seg.endFrame > count || *seg.startFrame > *seg.endFrame)
      raise(seg.filename + ": frames " + std::to_string(*seg.startFrame) + " to " + std::to_string(*seg.endFrame) +
            " are not within its " + std::to_string(count) + " frames");
    total += static_cast<std::size_t>(*seg.endFrame - *seg.startFrame + 1);
    files.push_back(entry);
    decks_.push_back(entry->deck);
  }

  curve_ = makeAnimCurve(*env);
  frames_.reserve(total);
  double base = 0;
  int k = 1;
  // Each segment is re-based to start at base. If its frames start at 10, 12 and 15 and base is 0,
  // they land at 0, 2 and 5, and the next segment begins at 6, which gives the last frame one
  // frame time on screen. k runs on across segments, so k0 is the segment's first timeline number.
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const auto& frames = files[i]->data.frames;
    const auto& first = frames[static_cast<std::size_t>(*segments[i].startFrame - 1)];
    const int k0 = k;
    double last = base;
    for (int f = *segments[i].startFrame; f <= *segments[i].endFrame; ++f, ++k) {
      const auto& fr = frames[static_cast<std::size_t>(f - 1)];
      const double start = fr.start - first.start + base;
      frames_.push_back({fr.id, start, first.id, k0});
      curve_->addKey(start * frameTime_, fr.id, eng::Ease::Flat);
      last = start;
    }
    base = last + 1;
  }

  anim_ = makeAnim(*env);
  auto target = std::static_pointer_cast<eng::Prop>(owner_->eng::Prop::shared_from_this());
  anim_->addLink(curve_, std::weak_ptr<eng::AttrTarget>(target), eng::Attr::Index);
  return decks_;
}

Anim& FlashAnim::needAnim(const char* op) const {
  if (!anim_) raise(std::string(op) + " called before loadFlashFlipbookAnim");
  return *anim_;
}

int FlashAnim::getTotalFrames() const {
  needAnim("getTotalFrames");
  return static_cast<int>(frames_.size());
}

void FlashAnim::setAnimFrame(int k) {
  needAnim("setAnimFrame").stop();
  if (k < 1 || k > static_cast<int>(frames_.size()))
    raise("setAnimFrame: frame " + std::to_string(k) + " is not on the timeline of " + std::to_string(frames_.size()) +
          " frames");
  const Frame& f = frames_[static_cast<std::size_t>(k - 1)];
  // The picture is counted on from the segment's first one: with firstId 20 and segmentStart 4,
  // frame 6 shows 22.
  owner_->setIndex(f.firstId + static_cast<unsigned>(k - f.segmentStart));
}

void FlashAnim::setAnimSpan(int a, int b) {
  Anim& anim = needAnim("setAnimSpan");
  if (a < 1 || a > static_cast<int>(frames_.size()))
    raise("setAnimSpan: frame " + std::to_string(a) + " is not on the timeline of " + std::to_string(frames_.size()) +
          " frames");
  const double from = frames_[static_cast<std::size_t>(a - 1)].start;
  // Only a has to be on the timeline. If frame 3 starts at 4, setAnimSpan(3, 8) spans 4 to 9 frame
  // times, since b - a counts frame times and not timeline entries.
  anim.setSpan(from * frameTime_, (from + b - a) * frameTime_);
  anim.setTime(from * frameTime_);
}

bool FlashAnim::isBusy() const { return needAnim("isBusy").isBusy(); }
void FlashAnim::setListener(eng::TimerEvent e, std::function<void()> fn) {
  needAnim("setListener").setListener(e, std::move(fn));
}
void FlashAnim::setMode(eng::PlayMode m) { needAnim("setMode").setMode(m); }
void FlashAnim::setSpeed(double s) { needAnim("setSpeed").setSpeed(s); }
void FlashAnim::setTime(double t) { needAnim("setTime").setTime(t); }
void FlashAnim::start() { needAnim("start").start(); }
void FlashAnim::stop() { needAnim("stop").stop(); }

void FlashAnim::cleanUp() {
  log::res(resource::texts::kCleanUpFlashAnim);
  forget();
}

// Can run repeatedly, as the pointers are null after the first time. decks_ stays as it is; a load
// clears it separately.
void FlashAnim::forget() {
  if (anim_) anim_->stop();
  // The next load makes a new curve and anim: these leave their container now, or every rebuild
  // of the sprite (a pig at each level restart) would keep another pair until the scene ends.
  if (auto env = env_.lock()) {
    if (anim_) env->release(*anim_);
    if (curve_) env->release(*curve_);
  }
  anim_.reset();
  frames_.clear();
  curve_.reset();
}

void Sprite::decorateAsFlashAnim(Environment& env) {
  flash = std::make_unique<FlashAnim>(*this, env);
  // The part looks at flash when it runs, so it copes with a mixin that has been reset or replaced
  // since.
  addCleanUpPart([this] {
    if (flash) flash->cleanUp();
  });
}

std::shared_ptr<Sprite> makeSpriteWithAnim(Environment& env) {
  auto s = Element::make<Sprite>();
  s->decorateAsFlashAnim(env);
  return env.add(s);
}

std::shared_ptr<Sprite> makeSpriteButtonWithAnim(Environment& env) {
  auto s = Element::make<Sprite>();
  s->decorateAsButton(env);
  s->decorateAsFlashAnim(env);
  return env.add(s);
}

std::shared_ptr<Sprite> makeSpriteWithAnimAndPhysics(Environment& env) {
  auto s = Element::make<Sprite>();
  s->decorateAsFlashAnim(env);
  s->decorateAsPhysicsObject();
  return env.add(s);
}

}  // namespace game
