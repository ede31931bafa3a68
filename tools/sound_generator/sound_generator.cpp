// sound_generator: synthesises the game's sounds at build time, so the repository holds a
// short list and this program instead of binary files of unknown origin.
//
// Usage: sound_generator LIST OUT_DIR
// LIST has one sound a line: "<name> <seconds>"; '#' starts a comment. Each sound is written as
// OUT_DIR/<name>.wav (16-bit PCM, mono, 44100 Hz) lasting exactly <seconds>. Every name needs
// a recipe below; an unknown name, a bad length or a file that cannot be written is an error
// (exit status 1). The output is the same for the same list, byte for byte: the noise is a
// fixed-seed generator of our own and nothing reads the clock.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 2 * std::numbers::pi;

using Track = std::vector<double>;

std::size_t samples_of(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }
double time_of(std::size_t i) { return static_cast<double>(i) / kRate; }

// Frequency of a note by semitones from A4 (440 Hz).
double note(int semitones) { return 440.0 * std::pow(2.0, semitones / 12.0); }

// White noise in -1..1 from a fixed seed (xorshift32).
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed == 0 ? 1 : seed) {}
  double next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  std::uint32_t state_;
};

// A one-pole low-pass filter at `cutoff` Hz.
class LowPass {
 public:
  explicit LowPass(double cutoff) { set(cutoff); }
  void set(double cutoff) { a_ = 1 - std::exp(-kTwoPi * cutoff / kRate); }
  double operator()(double x) { return y_ += a_ * (x - y_); }

 private:
  double a_ = 0;
  double y_ = 0;
};

// A band-pass biquad (constant peak gain) at `centre` Hz with quality `q`.
class BandPass {
 public:
  BandPass(double centre, double q) { set(centre, q); }
  void set(double centre, double q) {
    const double w = kTwoPi * centre / kRate;
    const double alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    b0_ = alpha / a0;
    b2_ = -alpha / a0;
    a1_ = -2 * std::cos(w) / a0;
    a2_ = (1 - alpha) / a0;
  }
  double operator()(double x) {
    const double y = b0_ * x + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  double b0_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// An envelope: a linear rise over `attack` seconds, then an exponential fall at `decay` per
// second, cut to 0 over the last `release` seconds before `length` (so a note ends exactly).
double envelope(double t, double attack, double decay, double length, double release = 0.01) {
  if (t < 0 || t >= length) return 0;
  double level = attack > 0 && t < attack ? t / attack : std::exp(-decay * (t - attack));
  if (release > 0 && t > length - release) level *= (length - t) / release;
  return level;
}

// Adds a tone with harmonics (`partials[k]` is the weight of harmonic k + 1) from `start`.
void add_tone(Track& out, double start, double length, double frequency, const std::vector<double>& partials,
              double gain, double attack, double decay, double vibrato = 0) {
  const std::size_t from = samples_of(start);
  const std::size_t count = samples_of(length);
  double phase = 0;
  for (std::size_t i = 0; i < count && from + i < out.size(); ++i) {
    const double t = time_of(i);
    const double f = frequency * (1 + vibrato * std::sin(kTwoPi * 5.5 * t) * std::min(1.0, t * 3));
    phase += kTwoPi * f / kRate;
    double value = 0;
    for (std::size_t k = 0; k < partials.size(); ++k)
      value += partials[k] * std::sin(phase * static_cast<double>(k + 1));
    out[from + i] += gain * envelope(t, attack, decay, length) * value;
  }
}

// Adds a sine whose pitch glides exponentially from `from_hz` to `to_hz` over `length`.
void add_glide(Track& out, double start, double length, double from_hz, double to_hz, double gain, double decay) {
  const std::size_t from = samples_of(start);
  const std::size_t count = samples_of(length);
  double phase = 0;
  for (std::size_t i = 0; i < count && from + i < out.size(); ++i) {
    const double t = time_of(i);
    const double f = from_hz * std::pow(to_hz / from_hz, t / length);
    phase += kTwoPi * f / kRate;
    out[from + i] += gain * envelope(t, 0.002, decay, length) * std::sin(phase);
  }
}

// Scales the track so its loudest sample is `peak`.
void normalise(Track& out, double peak) {
  double loudest = 0;
  for (double s : out) loudest = std::max(loudest, std::abs(s));
  if (loudest <= 0) return;
  for (double& s : out) s *= peak / loudest;
}

// --- the recipes

void click(Track& out) {
  Noise noise(7);
  LowPass smooth(6000);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = time_of(i);
    out[i] = 0.8 * std::sin(kTwoPi * 1750 * t) * envelope(t, 0.001, 160, 0.05) +
             0.4 * smooth(noise.next()) * envelope(t, 0, 500, 0.02);
  }
  normalise(out, 0.6);
}

// A gunshot: a crack of bright noise, the body of darker noise and a low thump. `distance`
// 0 is the player's own gun; 1 darkens and thins it as heard from across a room.
void gunshot(Track& out, std::uint32_t seed, double distance) {
  Noise noise(seed);
  LowPass body_filter(1800 - 900 * distance);
  LowPass crack_smooth(9000 - 5000 * distance);
  LowPass crack_low(2500);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = time_of(i);
    const double n = noise.next();
    const double bright = crack_smooth(n);
    const double crack = (bright - crack_low(bright)) * envelope(t, 0.0005, 60 + 30 * distance, 0.12);
    const double body = body_filter(n) * envelope(t, 0.001, 16 + 10 * distance, 0.3);
    out[i] = 1.2 * crack + 2.2 * body;
  }
  add_glide(out, 0, 0.25, 150, 42, 0.9 * (1 - 0.6 * distance), 14);
  normalise(out, 0.95 - 0.35 * distance);
}

void hit(Track& out) {
  Noise noise(11);
  BandPass thwack(1100, 1.2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = time_of(i);
    out[i] = 1.5 * thwack(noise.next()) * envelope(t, 0.0005, 55, 0.12);
  }
  add_glide(out, 0, 0.12, 260, 110, 0.7, 35);
  normalise(out, 0.75);
}

void death(Track& out) {
  // A falling groan, then the thud of the body on the ground.
  Noise noise(13);
  LowPass voice(900);
  LowPass thud_filter(400);
  const double groan = 0.5;
  double phase = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = time_of(i);
    if (t < groan) {
      const double f = 190 * std::pow(85.0 / 190.0, t / groan) * (1 + 0.03 * std::sin(kTwoPi * 7 * t));
      phase += f / kRate;
      const double saw = 2 * (phase - std::floor(phase)) - 1;
      out[i] += 0.9 * voice(saw + 0.15 * noise.next()) * envelope(t, 0.03, 3, groan, 0.08);
    }
    const double after = t - 0.52;
    if (after >= 0) out[i] += 2.5 * thud_filter(noise.next()) * envelope(after, 0.002, 14, 0.8 - 0.52);
  }
  add_glide(out, 0.52, 0.25, 90, 45, 0.8, 16);
  normalise(out, 0.8);
}

void hurt(Track& out) {
  // A short grunt: a buzzing voice with a nasal formant, and breath.
  Noise noise(17);
  BandPass formant(700, 2.5);
  LowPass breath(2500);
  double phase = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = time_of(i);
    const double f = 155 * std::pow(105.0 / 155.0, t / 0.3);
    phase += f / kRate;
    const double pulse = (phase - std::floor(phase)) < 0.3 ? 1.0 : -0.45;
    const double level = envelope(t, 0.012, 9, 0.33, 0.05);
    out[i] = (0.6 * pulse + 2.2 * formant(pulse)) * level + 0.25 * breath(noise.next()) * level;
  }
  normalise(out, 0.75);
}

const std::vector<double> kBell{1.0, 0.35, 0.12, 0.05};
const std::vector<double> kSoft{1.0, 0.2, 0.05};
const std::vector<double> kReed{1.0, 0.5, 0.33, 0.25, 0.12};

void win(Track& out) {
  // C5 E5 G5 rising, then C6 over a held C major chord.
  const int rising[] = {3, 7, 10};
  for (int k = 0; k < 3; ++k) add_tone(out, 0.13 * k, 0.4, note(rising[k]), kBell, 0.5, 0.005, 5);
  for (int semitones : {3, 7, 10, 15}) add_tone(out, 0.42, 2.05, note(semitones), kBell, 0.32, 0.01, 1.6);
  add_tone(out, 0.42, 2.05, note(-9), kSoft, 0.35, 0.02, 1.2);  // C4 underneath
  normalise(out, 0.8);
}

void fail(Track& out) {
  // G4, F#4, F4 and a long wavering E4: the falling line of a lost round.
  const int steps[] = {-2, -3, -4};
  for (int k = 0; k < 3; ++k) add_tone(out, 0.36 * k, 0.34, note(steps[k]), kReed, 0.45, 0.01, 2.5);
  add_tone(out, 1.08, 0.9, note(-5), kReed, 0.45, 0.02, 1.8, 0.012);
  add_tone(out, 1.08, 0.9, note(-17), kSoft, 0.3, 0.03, 1.5);
  normalise(out, 0.7);
}

void spin(Track& out) {
  // A whoosh: noise through a band that sweeps up.
  Noise noise(19);
  BandPass band(300, 3);
  const double length = time_of(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = time_of(i);
    if (i % 32 == 0) band.set(300 * std::pow(10.0, t / length), 3);
    out[i] = band(noise.next()) * std::sin(std::numbers::pi * t / length);
  }
  normalise(out, 0.6);
}

void music(Track& out) {
  // Eight bars at 96 beats a minute over Am F C G, twice: a plucked bass, an arpeggio in
  // eighths, a soft pad, a kick on one and three, a quiet hat on the off-beats. Every note
  // ends inside the loop, so the end runs into the start without a seam.
  const double beat = 60.0 / 96;
  const double bar = 4 * beat;
  const int roots[] = {-24, -28, -21, -26};  // A2 F2 C3 G2 (semitones from A4)
  const int chords[4][3] = {{0, 3, 7}, {0, 4, 7}, {0, 4, 7}, {0, 4, 7}};
  const int arpeggio[] = {0, 1, 2, 1, 0, 1, 2, 3};
  const int bars = static_cast<int>(std::lround(time_of(out.size()) / bar));
  Noise noise(23);
  for (int b = 0; b < bars; ++b) {
    const double at = b * bar;
    const int root = roots[b % 4];
    const int* chord = chords[b % 4];
    for (int half = 0; half < 2; ++half) {
      add_tone(out, at + half * 2 * beat, 2 * beat, note(root), kSoft, 0.55, 0.008, 2.2);
      add_glide(out, at + half * 2 * beat, 0.3, 110, 45, 0.5, 12);  // kick
    }
    for (int k = 0; k < 8; ++k) {
      const int step = arpeggio[k];
      const int semitones = root + 24 + (step < 3 ? chord[step] : 12);
      add_tone(out, at + k * beat / 2, beat / 2, note(semitones), kBell, 0.16, 0.004, 5);
    }
    for (int k = 0; k < 3; ++k) add_tone(out, at, bar, note(root + 12 + chord[k]), kSoft, 0.07, 0.4, 0.4, 0.003);
  }
  // The hat: bright noise, an eighth after every beat.
  LowPass dull(5000);
  for (int b = 0; b < bars * 4; ++b) {
    const std::size_t from = samples_of(b * beat + beat / 2);
    const std::size_t count = samples_of(0.05);
    for (std::size_t i = 0; i < count && from + i < out.size(); ++i) {
      const double n = noise.next();
      out[from + i] += 0.06 * (n - dull(n)) * envelope(time_of(i), 0.001, 70, 0.05);
    }
  }
  normalise(out, 0.5);
}

const std::map<std::string, std::function<void(Track&)>>& recipes() {
  static const std::map<std::string, std::function<void(Track&)>> table = {
      {"click", click},
      {"music", music},
      {"spin", spin},
      {"win", win},
      {"fail", fail},
      {"shot", [](Track& out) { gunshot(out, 3, 0); }},
      {"rifle", [](Track& out) { gunshot(out, 5, 1); }},
      {"hit", hit},
      {"death", death},
      {"hurt", hurt},
  };
  return table;
}

void put16(std::string& bytes, unsigned value) {
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& bytes, std::uint32_t value) {
  put16(bytes, value & 0xFFFF);
  put16(bytes, value >> 16);
}

bool write_wav(const std::string& path, const Track& track) {
  const auto data_bytes = static_cast<std::uint32_t>(track.size() * 2);
  std::string bytes = "RIFF";
  put32(bytes, 36 + data_bytes);
  bytes += "WAVEfmt ";
  put32(bytes, 16);
  put16(bytes, 1);  // PCM
  put16(bytes, 1);  // mono
  put32(bytes, kRate);
  put32(bytes, kRate * 2);
  put16(bytes, 2);   // bytes per frame
  put16(bytes, 16);  // bits per sample
  bytes += "data";
  put32(bytes, data_bytes);
  for (double s : track) {
    const long value = std::lround(std::clamp(s, -1.0, 1.0) * 32767);
    put16(bytes, static_cast<unsigned>(value) & 0xFFFF);
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sound_generator LIST OUT_DIR\n");
    return 1;
  }
  std::ifstream list(argv[1]);
  if (!list) {
    std::fprintf(stderr, "sound_generator: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string out_dir = argv[2];
  std::string line;
  int line_number = 0;
  int written = 0;
  while (std::getline(list, line)) {
    ++line_number;
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    std::string name;
    double seconds = 0;
    if (!(fields >> name)) continue;
    if (!(fields >> seconds) || !std::isfinite(seconds) || seconds <= 0 || seconds > 600) {
      std::fprintf(stderr, "sound_generator: %s line %d: needs <name> <seconds> (0 to 600)\n", argv[1], line_number);
      return 1;
    }
    auto recipe = recipes().find(name);
    if (recipe == recipes().end()) {
      std::fprintf(stderr, "sound_generator: %s line %d: no recipe for \"%s\"\n", argv[1], line_number, name.c_str());
      return 1;
    }
    Track track(samples_of(seconds), 0.0);
    recipe->second(track);
    const std::string path = out_dir + "/" + name + ".wav";
    if (!write_wav(path, track)) {
      std::fprintf(stderr, "sound_generator: cannot write %s\n", path.c_str());
      return 1;
    }
    ++written;
  }
  if (written == 0) {
    std::fprintf(stderr, "sound_generator: %s names no sound\n", argv[1]);
    return 1;
  }
  return 0;
}
