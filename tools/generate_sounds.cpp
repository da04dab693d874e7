// Synthesizes the game's sounds as 16-bit mono WAV files: a short wooden click for a move and
// small bell-like phrases for a win, a loss and a draw.
//
//   generate_sounds <output folder>
//
// The move sound is then converted to MP3 once (see README.md); the outputs are committed.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int sampleRate = 44100;

using Samples = std::vector<double>;

// Truncates toward zero, so 0.09 s gives 3969 samples at 44100 Hz.
Samples silence(double seconds) {
  return Samples(std::size_t(seconds * sampleRate), 0.0);
}

// A soft bell: a few decaying partials with a short attack so nothing clicks.
void addBell(Samples& out, double start, double frequency, double length, double gain) {
  // The buffer only grows, so a bell reaching past the current end extends it; for example, the
  // fourth win bell starts at sample 15876 and adds 39690 more.
  const std::size_t first = std::size_t(start * sampleRate);
  const std::size_t count = std::size_t(length * sampleRate);
  if (out.size() < first + count) out.resize(first + count, 0.0);
  const double partials[][2] = {{1.0, 1.0}, {2.0, 0.35}, {3.0, 0.12}, {4.2, 0.05}};
  for (std::size_t i = 0; i < count; ++i) {
    const double t = double(i) / sampleRate;
    const double attack = std::min(1.0, t / 0.008);
    // Fades the last 50 ms to near zero; t stays just below length, so the factor never goes
    // negative.
    const double release = std::min(1.0, (length - t) / 0.05);
    double v = 0.0;
    for (const auto& p : partials) {
      // Each partial decays at 3 + 2 × its ratio per second, so the fundamental fades at 5/s and
      // the 4.2 partial at 11.4/s, leaving a purer tone as the bell rings.
      v += p[1] * std::exp(-t * (3.0 + 2.0 * p[0])) *
           std::sin(2.0 * std::numbers::pi * frequency * p[0] * t);
    }
    // Adds rather than assigns, so overlapping bells sum; normalize later brings the peak back
    // into range.
    out[first + i] += gain * attack * release * v;
  }
}

Samples moveClick() {
  Samples out = silence(0.09);
  // A fixed seed makes the noise, and so the file, identical on every run.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  double lowPass = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / sampleRate;
    const double attack = std::min(1.0, t / 0.0015);
    // A one-pole low-pass filter moves a quarter of the way toward each new random value, which
    // dulls the white noise into a thud.
    lowPass += 0.25 * (noise(random) - lowPass);
    const double body = std::sin(2.0 * std::numbers::pi * 420.0 * t) * std::exp(-t * 70.0);
    const double knock = std::sin(2.0 * std::numbers::pi * 1150.0 * t) * std::exp(-t * 140.0);
    // The noise burst dies fastest (220/s), then the knock (140/s), then the body (70/s), so the
    // click starts bright and ends woody.
    out[i] = attack * (0.55 * body + 0.3 * knock + 0.35 * lowPass * std::exp(-t * 220.0));
  }
  return out;
}

// Equal temperament: note(3) = 440 × 2^(3/12) ≈ 523.3 Hz.
double note(int semitonesFromA4) {
  return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

Samples win() {
  Samples out;
  const int steps[] = {3, 7, 10, 15};  // C5 E5 G5 C6
  // Onsets at 0, 0.12, 0.24 and 0.36 s; the last bell ends the buffer at 1.26 s.
  for (int i = 0; i < 4; ++i) addBell(out, 0.12 * i, note(steps[i]), 0.9, 0.32);
  return out;
}

Samples lose() {
  Samples out;
  const int steps[] = {-2, -6, -9};  // G4 Eb4 C4
  // Onsets at 0, 0.2 and 0.4 s, so the phrase lasts 1.4 s.
  for (int i = 0; i < 3; ++i) addBell(out, 0.2 * i, note(steps[i]), 1.0, 0.34);
  return out;
}

Samples tie() {
  Samples out;
  addBell(out, 0.0, note(3), 0.9, 0.3);   // C5
  addBell(out, 0.18, note(5), 0.9, 0.3);  // D5
  // Starts with D5 at a lower gain; note(-4) is about 349 Hz.
  addBell(out, 0.18, note(-4), 0.9, 0.18);
  return out;
}

// Scales every sample so the largest magnitude equals peak; an all-zero buffer is left untouched.
void normalize(Samples& samples, double peak) {
  double max = 0.0;
  for (double s : samples) max = std::max(max, std::abs(s));
  if (max <= 0.0) return;
  for (double& s : samples) s *= peak / max;
}

// Writes the low byte first, the little-endian order that WAV uses.
void put16(std::ofstream& out, std::uint16_t v) {
  const char b[2] = {char(v & 0xFF), char(v >> 8)};
  out.write(b, 2);
}

void put32(std::ofstream& out, std::uint32_t v) {
  put16(out, std::uint16_t(v & 0xFFFF));
  put16(out, std::uint16_t(v >> 16));
}

// Takes the samples by value, so normalizing changes only this copy.
bool writeWav(const std::string& path, Samples samples) {
  normalize(samples, 0.7);
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size excludes its own 8-byte header: 4 for "WAVE", 24 for the fmt chunk and 8 for the
  // data header make 36, plus the data.
  put32(out, 36 + dataBytes);
  out.write("WAVEfmt ", 8);
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, sampleRate);
  // The byte rate is 44100 × 2 = 88200; block align is 2 bytes and there are 16 bits per sample.
  put32(out, sampleRate * 2);
  put16(out, 2);
  put16(out, 16);
  out.write("data", 4);
  put32(out, dataBytes);
  for (double s : samples) {
    // Clamps to [-1, 1] and scales to ±32767; going through int16 keeps the two's-complement bits
    // in the unsigned value.
    put16(out, std::uint16_t(std::int16_t(std::lround(std::clamp(s, -1.0, 1.0) * 32767.0))));
  }
  // The stream state reports any write that failed along the way.
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  // The && stops at the first failure, so later files are then not written.
  const bool ok = writeWav(folder + "/piece_moved.wav", moveClick()) &&
                  writeWav(folder + "/win.wav", win()) && writeWav(folder + "/lose.wav", lose()) &&
                  writeWav(folder + "/tie.wav", tie());
  if (!ok) {
    std::fprintf(stderr, "cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
