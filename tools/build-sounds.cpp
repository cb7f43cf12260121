// build-sounds: synthesises the game's placeholder sounds listed in art/sounds.txt into
// resources/sound/ (".wav": 16-bit mono PCM at 22050 Hz written here; ".ogg": Vorbis, mono 22050 Hz).
//
//   build-sounds [--root DIR] [--jobs N] [--force]
//
// A line of art/sounds.txt is: FILE RECIPE key=value... Common keys: len (seconds), f0, f1
// (frequencies in Hz), noise (0..1 share of noise), root (MIDI note of a tune). Recipes:
//   click, thud, boom, poof, whoosh, ding, sweep, beep, oink, chirp, howl, pant, shatter, pop,
//   boing, fizz, rumble, creak, birds, insects, drops, roll, jingle (mood=major|minor), music
//   (a loop of whole bars that repeats without a seam).
// Every sound is seeded from its file name, and the Ogg stream serial number is fixed, so the
// files are the same on every build. A stamp (resources/build/stamps/sounds.stamp: a hash of the
// list and this tool) skips the work when nothing changed and every file exists.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lib/art_manifest.hpp"
#include "lib/build_options.hpp"

namespace fs = std::filesystem;

namespace {

// Samples per second, shared by the oscillators, filters and both encoders, so a length in seconds
// times this is a sample count.
const int kRate = 22050;

// A generator whose whole state is one 64-bit word. It lives inside a single synth call, so a
// sound's noise depends neither on the other sounds nor on the thread that makes it.
struct Rng {
  uint64_t s;
  explicit Rng(const std::string& seed) : s(1469598103934665603ull) {
    for (unsigned char c : seed) s = (s ^ c) * 1099511628211ull;
  }
  // Advances the state by a fixed odd step and scrambles a copy of it. Shifting by 11 keeps 53
  // bits, which a double holds exactly, and dividing by 2^53 gives a value from 0 up to but not
  // including 1.
  double uni() {  // 0..1
    uint64_t z = (s += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return static_cast<double>((z ^ (z >> 31)) >> 11) / 9007199254740992.0;
  }
  double noise() { return uni() * 2 - 1; }
};

// One parsed line of the list. The file name is both the output path and the noise seed, so
// renaming a sound that uses noise also changes how it sounds.
struct Sound {
  std::string file, recipe;
  art::Params p;
};

// Equal temperament around note 69 at 440 Hz: 12 notes more double the frequency, and note 60
// gives about 261.6 Hz.
double midi(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12); }

// One-pole low-pass filter.
struct LowPass {
  // y is the last output, carried from sample to sample; a is the share of the gap to the input
  // closed each time. A cutoff of 900 Hz gives a of about 0.23, and a higher cutoff brings it
  // nearer to 1.
  double y = 0, a;
  explicit LowPass(double cutoff) : a(1 - std::exp(-2 * M_PI * cutoff / kRate)) {}
  double operator()(double x) { return y += a * (x - y); }
};

// Fills a buffer of len seconds with the branch chosen by the recipe, then scales it to a common
// peak. Levels inside a branch therefore matter only relative to each other.
std::vector<float> synth(const Sound& s) {
  Rng rng(s.file);
  const art::Params& p = s.p;
  double len = p.num("len", 0.5);
  // The default 0.5 s gives 11025 samples; a fraction of a sample is dropped.
  std::size_t n = static_cast<std::size_t>(len * kRate);
  std::vector<float> out(n, 0.f);
  double f0 = p.num("f0", 0), f1 = p.num("f1", 0), noiseShare = p.num("noise", 0.3);
  const std::string& r = s.recipe;
  auto t = [&](std::size_t i) { return static_cast<double>(i) / kRate; };
  // The phase accumulates instead of being computed from time, so a sweeping pitch bends without
  // jumps. Each osc call moves it on by one sample, so a recipe must call osc once per sample.
  double phase = 0;
  auto osc = [&](double f) {
    phase += 2 * M_PI * f / kRate;
    return std::sin(phase);
  };
  if (r == "click") {
    for (std::size_t i = 0; i < n; ++i)
      out[i] = static_cast<float>(std::exp(-t(i) * 120) * (0.6 * osc(2200) + 0.4 * rng.noise()));
  } else if (r == "thud") {
    if (f0 == 0) f0 = 120;
    LowPass lp(900);
    for (std::size_t i = 0; i < n; ++i) {
      double e = std::exp(-t(i) * 14);
      // The pitch starts at three times f0 and drops quickly towards it: with the default 120 Hz
      // it falls from 360 Hz, which gives the knock at the start.
      out[i] = static_cast<float>(
          e * ((1 - noiseShare) * osc(f0 * (1 + 2 * std::exp(-t(i) * 40))) + noiseShare * lp(rng.noise()) * 2));
    }
  } else if (r == "boom" || r == "rumble") {
    LowPass lp(r == "boom" ? 600 : 200), lp2(150);
    for (std::size_t i = 0; i < n; ++i) {
      // A boom rises over 5 ms and then decays, while a rumble swells between 0.2 and 0.8 and does
      // not die away.
      double x = t(i), e = r == "boom" ? std::exp(-x * 3) * std::min(1.0, x * 200) : 0.5 + 0.3 * std::sin(x * 3);
      out[i] = static_cast<float>(e * (lp(rng.noise()) * 2.5 + lp2(rng.noise()) * 2));
    }
  } else if (r == "poof" || r == "whoosh" || r == "fizz") {
    for (std::size_t i = 0; i < n; ++i) {
      double x = t(i) / len;
      // Here x runs from 0 to 1 over the sound. The whoosh cutoff climbs from 300 to 3300 Hz at
      // the middle and returns; the poof cutoff falls from 2700 to 200 Hz.
      double cutoff = r == "whoosh" ? 300 + 3000 * std::sin(M_PI * x) : r == "poof" ? 2500 * (1 - x) + 200 : 5000;
      LowPass lp(cutoff);
      // The filter is rebuilt for every sample because its cutoff moves, so the previous output is
      // put back as its state. Without this it would restart from zero each time and stop
      // smoothing.
      lp.y = i ? out[i - 1] : 0;
      double env = r == "whoosh" ? std::sin(M_PI * x) : std::exp(-x * 5) * std::min(1.0, x * 50);
      out[i] = static_cast<float>(lp(rng.noise() * env * (r == "fizz" ? 0.6 : 1.2)));
    }
  } else if (r == "ding" || r == "beep" || r == "sweep" || r == "chirp" || r == "oink" || r == "howl" || r == "boing") {
    if (f0 == 0) f0 = r == "oink" ? 300 : r == "howl" ? 400 : r == "boing" ? 200 : 880;
    // Runs after f0 has its default, since f1 may derive from it. For sweep, chirp and beep a
    // missing f1 equals f0, so a sweep without f1 holds a steady pitch.
    if (f1 == 0) f1 = r == "howl" ? 700 : r == "oink" ? f0 * 0.6 : r == "boing" ? f0 * 2 : f0;
    for (std::size_t i = 0; i < n; ++i) {
      double x = t(i) / len, f, e;
      if (r == "ding") {
        f = f0;
        e = std::exp(-x * 6);
        // The slightly detuned upper partial is computed from time, not with osc, because a second
        // osc call would advance the shared phase. That is sound here because the pitch is
        // constant.
        out[i] = static_cast<float>(e * (0.6 * osc(f) + 0.3 * std::sin(2 * M_PI * f * 2.01 * t(i))));
        continue;
      }
      if (r == "beep") {
        // Splits the sound into four equal parts that alternate between the two pitches: for 880
        // Hz they are 880, 1320, 880, 1320.
        f = (static_cast<int>(x * 4) % 2) ? f0 * 1.5 : f0;
        e = 0.5;
      } else if (r == "howl") {
        f = f0 + (f1 - f0) * std::sin(M_PI * x * 0.8) + 6 * std::sin(t(i) * 30);
        e = std::sin(M_PI * x);
      } else if (r == "boing") {
        f = f0 + (f1 - f0) * x + 40 * std::sin(t(i) * 60);
        e = std::exp(-x * 4);
      } else {
        f = f0 + (f1 - f0) * x;
        e = std::sin(M_PI * x);
      }
      double v = osc(f);
      if (r == "oink") v = std::tanh(3 * v) * 0.7 + 0.3 * rng.noise() * 0.3;  // nasal, a little rough
      out[i] = static_cast<float>(e * v * 0.7);
    }
  } else if (r == "pant") {
    LowPass lp(1200);
    // Four puffs of filtered noise per second; the squared sine reaches zero at each puff's edge,
    // so they join without a click.
    for (std::size_t i = 0; i < n; ++i)
      out[i] = static_cast<float>(std::pow(std::sin(M_PI * std::fmod(t(i) * 4, 1.0)), 2) * lp(rng.noise()) * 1.5);
  } else if (r == "shatter" || r == "pop") {
    for (std::size_t i = 0; i < n; ++i) {
      double x = t(i);
      double v = rng.noise() * std::exp(-x * (r == "pop" ? 60 : 8));
      if (r == "shatter") v += 0.3 * std::sin(2 * M_PI * (3000 + 1000 * std::sin(x * 50)) * x) * std::exp(-x * 10);
      out[i] = static_cast<float>(v * 0.8);
    }
  } else if (r == "creak") {
    for (std::size_t i = 0; i < n; ++i) {
      double x = t(i) / len;
      double f = 120 + 60 * std::sin(x * 7);
      // Thresholding the sine at 0.6 turns it into a narrow pulse, high for about 30% of each
      // cycle, which sounds rasping where a sine would be smooth.
      out[i] = static_cast<float>(std::sin(M_PI * x) * 0.4 * (osc(f) > 0.6 ? 1 : -0.2) * (0.7 + 0.3 * rng.noise()));
    }
  } else if (r == "birds" || r == "insects" || r == "drops") {
    LowPass lp(400);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(lp(rng.noise()) * 0.15);  // soft bed
    // Insects are one long modulated tone; the others get three events per second of length,
    // rounded down. A 2 s sound has 6, and one under a third of a second has only the bed.
    int events = r == "insects" ? 1 : static_cast<int>(len * 3);
    for (int k = 0; k < events; ++k) {
      double start = rng.uni() * len * 0.8, dur = r == "birds" ? 0.15 : r == "drops" ? 0.08 : len * 0.9;
      double f = r == "birds" ? 2500 + 1500 * rng.uni() : r == "drops" ? 800 + 800 * rng.uni() : 4500;
      // An event may start late enough to run past the end, so the loop also stops at n. Samples
      // are added, which lets events overlap each other and the bed.
      for (std::size_t i = static_cast<std::size_t>(start * kRate); i < n && t(i) < start + dur; ++i) {
        double x = (t(i) - start) / dur;
        double ff = r == "birds" ? f * (1 + 0.3 * std::sin(x * 20)) : r == "drops" ? f * (1 + x) : f;
        double e = r == "insects" ? 0.2 * (0.5 + 0.5 * std::sin(t(i) * 90)) : std::sin(M_PI * x) * 0.5;
        out[i] += static_cast<float>(e * std::sin(2 * M_PI * ff * (t(i) - start)));
      }
    }
  } else if (r == "roll") {
    for (std::size_t i = 0; i < n; ++i) {
      double x = t(i);
      // A new hit starts every 0.05 s, or 20 a second, and has decayed to about 2% when the next
      // begins.
      double hit = std::exp(-std::fmod(x, 0.05) * 80);
      out[i] = static_cast<float>(rng.noise() * hit * (0.3 + 0.7 * x / len));
    }
  } else if (r == "jingle" || r == "music") {
    double root = p.num("root", 60);
    bool minor = p.str("mood") == "minor";
    // Semitone offsets from the root, eight per scale; the clamp on step below relies on that
    // size.
    const int majorScale[] = {0, 2, 4, 5, 7, 9, 11, 12}, minorScale[] = {0, 2, 3, 5, 7, 8, 10, 12};
    const int* scale = minor ? minorScale : majorScale;
    double beat = r == "music" ? 0.25 : 0.18;
    // A tune of random scale steps over a bass of the root and fifth; a music loop is whole bars.
    if (r == "music") {
      // A bar is 16 steps of 0.25 s, or 4 s, and there is at least one. A len of 10 is 2.5 bars,
      // rounded to 3, so the loop lasts 12 s and the buffer has to be resized.
      double bars = std::max(1.0, std::round(len / (beat * 16)));
      n = static_cast<std::size_t>(bars * 16 * beat * kRate);
      out.assign(n, 0.f);
    }
    // Only whole steps count: a 0.5 s jingle holds two notes of 0.18 s, and the samples after them
    // stay silent.
    std::size_t notes = static_cast<std::size_t>(static_cast<double>(n) / kRate / beat);
    std::vector<int> melody(notes);
    int step = 0;
    for (auto& m : melody) {
      // Moves by -2 to 2 scale steps from the previous note, kept within the table's indices 0 to
      // 7, so the melody wanders without wide leaps.
      step = std::clamp(step + static_cast<int>(rng.uni() * 5) - 2, 0, 7);
      m = scale[step];
    }
    // Ends on the root whatever the walk did: an octave above the melody's base note in major, an
    // octave below it in minor.
    if (r == "jingle") melody.back() = minor ? -12 : 12;
    for (std::size_t k = 0; k < notes; ++k) {
      // The melody sits an octave above the root and the bass an octave below. The bass holds the
      // root for 8 steps and then the fifth for 8, so a bar ends ready to return to the root.
      double f = midi(root + 12 + melody[k]), fb = midi(root - 12 + ((k / 8) % 2 ? 7 : 0));
      // Both bounds come from k instead of adding up a rounded step length, so notes meet exactly
      // and rounding errors do not build up.
      std::size_t a = static_cast<std::size_t>(static_cast<double>(k) * beat * kRate),
                  b = std::min(n, static_cast<std::size_t>(static_cast<double>(k + 1) * beat * kRate));
      for (std::size_t i = a; i < b; ++i) {
        double x = static_cast<double>(i - a) / kRate;
        double e = std::exp(-x * 6) * std::min(1.0, x * 300);
        double tone = 0.35 * (std::sin(2 * M_PI * f * x) + 0.3 * std::sin(4 * M_PI * f * x)) * e;
        // The bass takes its phase from the time in the whole tune, not in the note, so the wave
        // runs on while the pitch repeats.
        double bass = 0.25 * std::sin(2 * M_PI * fb * t(i)) * std::exp(-x * 2);
        double drum = (k % 2 == 0) ? 0.3 * std::sin(2 * M_PI * 60 * x) * std::exp(-x * 30) : 0;
        out[i] += static_cast<float>(tone + bass + drum);
      }
    }
    // Fades the last 0.3 s in a straight line, on top of the short fade applied to one-shot sounds
    // below.
    if (r == "jingle")
      for (std::size_t i = 0; i < n; ++i)
        out[i] *= static_cast<float>(std::min(1.0, static_cast<double>(n - i) / (0.3 * kRate)));
  } else {
    // The worker in main catches this and reports it, so one bad recipe does not stop the other
    // sounds from being built.
    throw std::runtime_error("unknown sound recipe '" + r + "' for " + s.file);
  }
  // Normalise to -3 dB and fade the last 5 ms of a one-shot sound.
  float peak = 1e-6f;
  // The small starting peak keeps the division below defined when the buffer is silent.
  for (float v : out) peak = std::max(peak, std::fabs(v));
  for (float& v : out) v *= 0.7f / peak;
  // Continuous sounds are left out: fading music to zero would leave a dip at the point where the
  // loop repeats.
  if (r != "music" && r != "birds" && r != "insects" && r != "drops" && r != "rumble") {
    std::size_t fade = std::min<std::size_t>(out.size(), kRate / 200);
    for (std::size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
  }
  return out;
}

// Writes the low byte first whatever the machine's byte order, as WAV requires; put32 builds on
// it.
void put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>(v >> 8);
}
void put32(std::string& s, uint32_t v) {
  put16(s, static_cast<uint16_t>(v & 0xffff));
  put16(s, static_cast<uint16_t>(v >> 16));
}

std::string wav(const std::vector<float>& pcm) {
  std::string s = "RIFF";
  uint32_t data = static_cast<uint32_t>(pcm.size() * 2);
  // The RIFF size counts everything after its own field: 36 header bytes plus the samples. One
  // second has 44100 sample bytes, so the field holds 44136.
  put32(s, 36 + data);
  s += "WAVEfmt ";
  put32(s, 16);
  put16(s, 1);  // PCM
  put16(s, 1);  // mono
  put32(s, kRate);
  put32(s, kRate * 2);
  put16(s, 2);
  put16(s, 16);
  s += "data";
  put32(s, data);
  // Clamping before scaling keeps the value within 16 bits. A peak of 0.7 is stored as 22937, and
  // negative samples keep their two's complement bits through the unsigned cast.
  for (float v : pcm)
    put16(s, static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.f, 1.f) * 32767))));
  return s;
}

std::string ogg(const std::vector<float>& pcm) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, kRate, 0.3f) != 0) throw std::runtime_error("vorbis encoder set-up failed");
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x50514e44);  // fixed serial number: the same bytes on every build
  std::string out;
  ogg_page og;
  // With false only pages the library considers full are appended; with true a partly filled page
  // is forced out as well.
  auto flush = [&](bool all) {
    while (all ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
      out.append(reinterpret_cast<char*>(og.header), static_cast<std::size_t>(og.header_len));
      out.append(reinterpret_cast<char*>(og.body), static_cast<std::size_t>(og.body_len));
    }
  };
  ogg_packet header, comm, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comm);
  ogg_stream_packetin(&os, &code);
  // Vorbis wants the audio to begin on a new page, so the three header packets are forced out
  // before any sound is encoded.
  flush(true);
  const std::size_t chunk = 1024;
  for (std::size_t at = 0; at <= pcm.size(); at += chunk) {
    std::size_t m = std::min(chunk, pcm.size() - std::min(at, pcm.size()));
    if (m > 0) {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(m));
      std::copy(pcm.begin() + static_cast<std::ptrdiff_t>(at), pcm.begin() + static_cast<std::ptrdiff_t>(at + m),
                buf[0]);
    }
    vorbis_analysis_wrote(&vd, static_cast<int>(m));  // 0 marks the end
    // The encoder buffers its input, so one chunk may yield no block or several; each is drained
    // before more samples go in.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        flush(false);
      }
    }
    if (m == 0) break;
  }
  flush(true);
  // The block is cleared before the encoder state it was made from, and the info that state refers
  // to goes last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

// A file that can't be opened reads as an empty string. For the stamp this means a rebuild, since
// an empty string never equals the 16-digit hash.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = tools::parseBuildOptions(argc, argv, "build-sounds [--root DIR] [--jobs N] [--force]", false);
  if (!options) return 2;
  const std::string& root = options->root;
  const unsigned jobs = options->jobs;
  const bool force = options->force;
  try {
    std::string listPath = root + "/art/sounds.txt";
    std::string list = readFile(listPath);
    std::vector<Sound> sounds;
    std::stringstream ls(list);
    int lineNo = 0;
    for (std::string line; std::getline(ls, line);) {
      // Blank lines count too, so the number in an error matches the line in an editor.
      ++lineNo;
      auto tok = art::tokenize(line);
      if (tok.empty()) continue;
      if (tok.size() < 2) throw art::manifestError(listPath, lineNo, "expected: FILE RECIPE key=value...");
      Sound s{tok[0], tok[1], {}};
      std::string ext = fs::path(s.file).extension().string();
      if (ext != ".wav" && ext != ".ogg")
        throw art::manifestError(listPath, lineNo, "a sound file ends in .wav or .ogg");
      for (std::size_t i = 2; i < tok.size(); ++i) {
        // Splits at the first equals sign, so a value may contain more of them. A bare word is
        // stored with the value 1, and a repeated key keeps its last value.
        auto eq = tok[i].find('=');
        s.p.kv[tok[i].substr(0, eq)] = eq == std::string::npos ? "1" : tok[i].substr(eq + 1);
      }
      sounds.push_back(s);
    }
    uint64_t h = 1469598103934665603ull;
    // The running executable is hashed along with the list, so rebuilding this tool with different
    // code makes the sounds stale even when the list is unchanged.
    for (unsigned char c : list + readFile("/proc/self/exe")) h = (h ^ c) * 1099511628211ull;
    char hash[20];
    std::snprintf(hash, sizeof hash, "%016" PRIx64, h);
    std::string stamp = root + "/resources/build/stamps/sounds.stamp";
    bool fresh = !force && readFile(stamp) == hash;
    // A matching stamp is not enough: one deleted sound file makes the whole set stale.
    for (auto& s : sounds) fresh = fresh && fs::exists(root + "/resources/sound/" + s.file);
    if (fresh) {
      std::printf("build-sounds: %zu sounds up to date\n", sounds.size());
      return 0;
    }
    fs::create_directories(root + "/resources/sound");
    // Each worker claims the next index with an atomic increment, so no sound is built twice and
    // long sounds do not hold up a fixed share of the list.
    std::atomic<std::size_t> next{0};
    std::mutex mu;
    std::vector<std::string> errors;
    std::vector<std::thread> pool;
    for (unsigned k = 0; k < std::min<std::size_t>(jobs, sounds.size()); ++k)
      pool.emplace_back([&] {
        for (std::size_t i; (i = next++) < sounds.size();) {
          const Sound& s = sounds[i];
          // An exception that left the thread's function would end the program, so it is stored
          // here; the mutex guards the list shared by the workers.
          try {
            auto pcm = synth(s);
            bool isWav = fs::path(s.file).extension() == ".wav";
            art::writeIfChanged(root + "/resources/sound/" + s.file, isWav ? wav(pcm) : ogg(pcm));
          } catch (const std::exception& e) {
            std::lock_guard<std::mutex> lock(mu);
            errors.push_back(e.what());
          }
        }
      });
    // All workers must finish before errors is read without the lock.
    for (auto& t : pool) t.join();
    for (auto& e : errors) std::fprintf(stderr, "build-sounds: %s\n", e.c_str());
    // Returning before the stamp is written makes the next run try again after a failure.
    if (!errors.empty()) return 1;
    art::writeIfChanged(stamp, hash);
    std::printf("build-sounds: %zu sounds built\n", sounds.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "build-sounds: %s\n", e.what());
    return 1;
  }
  return 0;
}
