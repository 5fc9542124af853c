// The tone renderer: oscillator (band-limited steps), envelope, pitch glide, vibrato, filters.
// One loop per waveform (a template) so the inner loop has no switch in it.

#include "platform/audio/synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sb {
namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr int kSineSize = 1024;

// One cycle of a sine, with a guard entry for interpolation. Built once, read by every tone.
const std::array<float, kSineSize + 1>& sineTable() {
  static const std::array<float, kSineSize + 1> table = [] {
    std::array<float, kSineSize + 1> t{};
    for (int i = 0; i <= kSineSize; ++i) t[i] = std::sin(kTwoPi * float(i) / kSineSize);
    return t;
  }();
  return table;
}

// sin(2π·phase) for phase in [0, 1).
inline float sine(const float* table, float phase) {
  const float x = phase * kSineSize;
  const int i = int(x);
  const float f = x - float(i);
  return table[i] + (table[i + 1] - table[i]) * f;
}

// The polynomial correction that takes the alias out of a step at phase 0 (t in [0,1), dt the
// phase increment per frame).
inline float blep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

inline float wrap01(float p) {
  return p >= 1.0f ? p - 1.0f : p;
}

template <Wave W>
inline float oscillate(const float* table, float p, float dt, float width) {
  if constexpr (W == Wave::Sine) {
    (void)dt;
    (void)width;
    return sine(table, p);
  } else if constexpr (W == Wave::Triangle) {
    (void)table;
    (void)dt;
    (void)width;
    return 1.0f - 4.0f * std::fabs(p - 0.5f);
  } else if constexpr (W == Wave::Saw) {
    (void)table;
    (void)width;
    return 2.0f * p - 1.0f - blep(p, dt);
  } else {  // Square and Pulse (a square is a pulse of width 0.5)
    (void)table;
    return (p < width ? 1.0f : -1.0f) + blep(p, dt) - blep(wrap01(p + 1.0f - width), dt);
  }
}

// A straight stretch of the envelope: `count` frames from `level`, adding `step` each frame.
struct Segment {
  int64_t count = 0;
  float level = 0.0f;
  float step = 0.0f;
};

// Attack, decay, sustain and release for a gate of `gate` frames.
std::array<Segment, 4> segments(const Envelope& e, double gate, int rate) {
  const double a = e.attack * rate, d = e.decay * rate, r = e.release * rate;
  gate = std::max(gate, 0.0);
  std::array<Segment, 4> s{};
  // Attack: silence to full level (or as far as the gate lets it get).
  const double aLen = std::min(a, gate);
  const float aEnd = a > 0.0 ? float(aLen / a) : 1.0f;
  // At least one frame, at level 0: even a tone without attack does not start with a step.
  s[0].count = std::max<int64_t>(1, std::llround(aLen));
  s[0].level = 0.0f;
  s[0].step = aEnd / float(s[0].count);
  // Decay: full level to sustain, cut short by the gate.
  const double dLen = std::clamp(gate - a, 0.0, d);
  const float dEnd = d > 0.0 ? float(1.0 - (1.0 - e.sustain) * dLen / d) : e.sustain;
  s[1].count = int64_t(std::llround(dLen));
  s[1].level = aEnd;
  s[1].step = s[1].count > 0 ? (dEnd - aEnd) / float(s[1].count) : 0.0f;
  // Sustain until the gate closes.
  const float held = gate > a ? dEnd : aEnd;
  s[2].count = int64_t(std::llround(std::max(gate - a - d, 0.0)));
  s[2].level = held;
  // Release to silence.
  s[3].count = int64_t(std::llround(r));
  s[3].level = held;
  s[3].step = s[3].count > 0 ? -held / float(s[3].count) : 0.0f;
  return s;
}

inline uint32_t xorshift(uint32_t& x) {
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return x;
}

// One-pole coefficient for a cutoff in Hz.
float pole(float hz, int rate) {
  return hz > 0.0f ? 1.0f - std::exp(-kTwoPi * std::min(hz, 0.45f * float(rate)) / float(rate))
                   : 1.0f;
}

template <Wave W>
void render(const Voice& v, const Tone& t, int rate, float* out, size_t frames) {
  const float* table = sineTable().data();
  int64_t pos = int64_t(std::llround(t.startFrame));
  const std::array<Segment, 4> env = segments(v.envelope, t.gateFrames, rate);

  // Unison copies spread evenly over the detune; phases start apart so they do not sum in step.
  const int copies = W == Wave::Noise ? 1 : std::clamp(v.unison, 1, 4);
  float phase[4], inc[4];
  uint32_t rng = t.seed ? t.seed : 1u;
  for (int k = 0; k < copies; ++k) {
    const float cents = copies > 1 ? v.detuneCents * (float(k) / float(copies - 1) - 0.5f) : 0.0f;
    inc[k] = t.freqHz * std::exp2(cents / 1200.0f) / float(rate);
    phase[k] = k == 0 ? 0.0f : float(xorshift(rng) >> 8) / 16777216.0f;
  }
  const float norm = t.level * v.gain / float(copies);

  // Pitch: a glide from bendCents to 0 (a ratio multiplied each frame), then vibrato.
  float bend = std::exp2(t.bendCents / 1200.0f);
  int64_t bendLeft = int64_t(t.bendFrames);
  const float bendStep = bendLeft > 0 ? std::pow(1.0f / bend, 1.0f / float(bendLeft)) : 1.0f;
  if (bendLeft <= 0) bend = 1.0f;
  const float vibDepth = std::exp2(v.vibratoCents / 1200.0f) - 1.0f;
  const float vibInc = v.vibratoHz / float(rate);
  float vibPhase = 0.0f;

  // Filters: two one-pole low-passes (the cutoff may glide over the gate), one one-pole high-pass.
  float lpA = pole(v.lowpassHz, rate);
  const float lpEnd = t.sweepHz > 0.0f ? pole(t.sweepHz, rate) : lpA;
  const float lpStep = t.gateFrames > 0.0 ? float((lpEnd - lpA) / t.gateFrames) : 0.0f;
  const bool lowpass = v.lowpassHz > 0.0f;
  const bool highpass = v.highpassHz > 0.0f;
  const float hpA = pole(v.highpassHz, rate);
  float lp1 = 0.0f, lp2 = 0.0f, hp = 0.0f;
  int64_t gateLeft = int64_t(t.gateFrames);

  for (const Segment& seg : env) {
    float level = seg.level;
    int64_t end = std::min<int64_t>(pos + seg.count, int64_t(frames));
    if (pos < 0) {  // a tone that starts before the buffer: skip ahead (rare; keeps the loop tight)
      const int64_t skip = std::min<int64_t>(-pos, seg.count);
      level += seg.step * float(skip);
      pos += skip;
      if (skip == seg.count) continue;
    }
    for (; pos < end; ++pos) {
      float pm = bend;
      if (bendLeft > 0) {
        bend *= bendStep;
        if (--bendLeft == 0) bend = 1.0f;
      }
      if (vibInc > 0.0f) {
        pm *= 1.0f + vibDepth * sine(table, vibPhase);
        vibPhase = wrap01(vibPhase + vibInc);
      }
      float x;
      if constexpr (W == Wave::Noise) {
        (void)pm;
        x = float(int32_t(xorshift(rng))) * (1.0f / 2147483648.0f);
      } else {
        x = 0.0f;
        for (int k = 0; k < copies; ++k) {
          const float dt = inc[k] * pm;
          x += oscillate<W>(table, phase[k], dt, v.pulseWidth);
          phase[k] = wrap01(phase[k] + dt);
        }
      }
      if (lowpass) {
        lp1 += lpA * (x - lp1);
        lp2 += lpA * (lp1 - lp2);
        x = lp2;
        if (gateLeft > 0) {
          lpA += lpStep;
          --gateLeft;
        }
      }
      if (highpass) {
        hp += hpA * (x - hp);
        x -= hp;
      }
      out[pos] += x * level * norm;
      level += seg.step;
    }
    if (pos >= int64_t(frames)) return;
  }
}

}  // namespace

double toneFrames(const Voice& voice, const Tone& tone, int sampleRate) {
  const Envelope& e = voice.envelope;
  return std::max(tone.gateFrames, 0.0) + double(e.release) * sampleRate + 1.0;
}

void addTone(const Voice& voice, const Tone& tone, int sampleRate, float* out, size_t frames) {
  switch (voice.wave) {
    case Wave::Sine:
      render<Wave::Sine>(voice, tone, sampleRate, out, frames);
      break;
    case Wave::Triangle:
      render<Wave::Triangle>(voice, tone, sampleRate, out, frames);
      break;
    case Wave::Saw:
      render<Wave::Saw>(voice, tone, sampleRate, out, frames);
      break;
    case Wave::Square: {
      Voice square = voice;
      square.pulseWidth = 0.5f;
      render<Wave::Pulse>(square, tone, sampleRate, out, frames);
      break;
    }
    case Wave::Pulse:
      render<Wave::Pulse>(voice, tone, sampleRate, out, frames);
      break;
    case Wave::Noise:
      render<Wave::Noise>(voice, tone, sampleRate, out, frames);
      break;
  }
}

}  // namespace sb
