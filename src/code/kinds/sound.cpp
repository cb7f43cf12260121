/*
 * Wraps engine sounds in elements that fall back to doing nothing when there is no mixer, so
 * callers need not test whether sound is on. A Sound decides this once, at construction, by
 * whether it was given a mixer. A SoundVoice instead asks the current context at each call and
 * drives one shared Sound at a time. releaseWhenQuiet polls a sound from a run-once thread and
 * takes it out of its container when playback ends.
 */
#include "code/kinds/sound.hpp"

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/kinds/thread.hpp"
#include "code/log.hpp"
#include "code/util/random.hpp"
#include "engine/anim/ease.hpp"

namespace game {
namespace {
// Also false when there is no current context, so a voice cleaned up or called without one does
// nothing.
bool soundEnabled() {
  auto* c = GameContext::current();
  return c && c->soundOn && c->mixer;
}
}  // namespace

Sound::Sound(eng::Mixer* mixer) : Element("sound") {
  if (mixer) engine_ = std::make_unique<eng::Sound>(*mixer);
  addCleanUpPart([this] {
    log::res("cleanUp sound");
    if (engine_) engine_->stop();
  });
}

void Sound::load(const std::string& file, bool whole) {
  if (!engine_) return;
  std::string path = file;
  // The match is case-sensitive: "shot.mp3" becomes "shot.ogg", but "shot.MP3" is loaded as it
  // stands.
  if (path.size() >= 3 && path.compare(path.size() - 3, 3, "mp3") == 0) path.replace(path.size() - 3, 3, "ogg");
  engine_->load(path, whole ? eng::Sound::LoadMode::Whole : eng::Sound::LoadMode::Streamed);
}

void Sound::loadRandom(const std::vector<std::string>& files) {
  // An empty list must return here, because size - 1 below would ask for an index between 0 and
  // -1.
  if (!engine_ || files.empty()) return;
  load(files[static_cast<std::size_t>(Random::instance().randomInt(0, static_cast<std::int64_t>(files.size()) - 1))]);
}

void Sound::play() {
  if (engine_) engine_->play();
}
void Sound::stop() {
  if (engine_) engine_->stop();
}
void Sound::pause() {
  if (engine_) engine_->pause();
}
void Sound::setVolume(double v) {
  if (engine_) engine_->setVolume(v);
}
void Sound::setLooping(bool on) {
  if (engine_) engine_->setLooping(on);
}
std::shared_ptr<eng::VolumeFade> Sound::seekVolume(double v, double seconds, eng::Ease ease) {
  if (!engine_) return nullptr;
  return engine_->seekVolume(v, seconds, [ease](double t) { return eng::ease(ease, t); });
}
std::optional<double> Sound::volume() const {
  if (!engine_) return std::nullopt;
  return engine_->volume();
}
std::optional<bool> Sound::isPlaying() const {
  if (!engine_) return std::nullopt;
  return engine_->isPlaying();
}

SoundVoice::SoundVoice() : Element("soundVoice") {
  addCleanUpPart([this] {
    if (!soundEnabled()) return;
    log::res("cleanUp soundVoice");
    stop();
    current_.reset();
  });
}

void SoundVoice::play(const std::shared_ptr<Sound>& s) {
  if (!soundEnabled()) return;
  // The old sound is stopped while current_ still refers to it; after the assignment the voice
  // could no longer reach it. Passing null therefore just silences the voice.
  stop();
  current_ = s;
  if (current_) current_->play();
}

void SoundVoice::stop() {
  if (soundEnabled() && current_ && current_->isPlaying().value_or(false)) current_->stop();
}

void SoundVoice::setVolume(double v) {
  if (soundEnabled() && current_) current_->setVolume(v);
}

bool SoundVoice::isPlaying() const { return soundEnabled() && current_ && current_->isPlaying().value_or(false); }

std::shared_ptr<Sound> makeSound(Environment& env) {
  return env.add(Element::make<Sound>(soundEnabled() ? ctx().mixer : nullptr));
}
std::shared_ptr<Sound> makeSound(Environment& env, const std::string& file, bool whole) {
  auto s = makeSound(env);
  s->load(file, whole);
  return s;
}
std::shared_ptr<SoundVoice> makeSoundVoice(Environment& env) { return env.add(Element::make<SoundVoice>()); }

namespace {
// The coroutine shares ownership of the sound, which keeps it valid from frame to frame, but holds
// the environment weakly so that waiting does not prolong its life. With sound off isPlaying has
// no value, which counts as quiet, so the loop ends at once.
eng::Task<> leaveWhenQuiet(std::weak_ptr<Environment> env, std::shared_ptr<Sound> sound) {
  while (sound->isPlaying().value_or(false)) co_await eng::nextFrame();
  if (auto e = env.lock()) e->release(*sound);
}
}  // namespace

void releaseWhenQuiet(Environment& env, std::shared_ptr<Sound> sound) {
  if (sound) runOnce(env, leaveWhenQuiet(env.weak_from_this(), std::move(sound)));
}

}  // namespace game
