// Recipe → clip: tone scheduling for effects and music, loop wrapping, normalisation.

#include "platform/audio/clip_synth.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/synth.h"

namespace sb {
namespace {

// A different, repeatable seed for each tone of a clip.
uint32_t mix(uint32_t seed, uint32_t a, uint32_t b) {
  uint32_t h = seed ^ (a * 0x9E3779B1u) ^ (b * 0x85EBCA77u);
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h ? h : 1u;
}

// The tones one layer sounds at `startFrame` with a gate of `gate` frames: one per frequency
// (one for noise).
void addLayerTones(const EffectLayer& l, uint32_t seed, double startFrame, double gate, float level,
                   int rate, float* out, size_t frames) {
  const size_t count = l.voice.wave == Wave::Noise ? 1 : l.freqs.size();
  for (size_t f = 0; f < count; ++f) {
    Tone t;
    t.startFrame = startFrame;
    t.gateFrames = gate;
    t.freqHz = l.voice.wave == Wave::Noise ? 0.0f : l.freqs[f];
    t.level = level;
    t.bendCents = l.bendCents;
    t.bendFrames = l.bendTime * float(rate);
    t.sweepHz = l.sweepHz;
    t.seed = mix(seed, uint32_t(f), uint32_t(std::llround(startFrame)));
    addTone(l.voice, t, rate, out, frames);
  }
}

// Adds what lies past `loopFrames` in `buf` back onto its start, as often as it wraps.
void wrapTail(std::vector<float>& buf, size_t loopFrames) {
  for (size_t i = loopFrames; i < buf.size(); ++i) buf[i % loopFrames] += buf[i];
  buf.resize(loopFrames);
}

std::vector<float> renderEffect(const SoundRecipe& r, const EffectRecipe& e) {
  const int rate = r.sampleRate;
  const size_t loopFrames = std::max<size_t>(1, size_t(std::llround(e.length * rate)));
  // Struck layers ring on after the loop's end by up to their envelope's length; steady layers
  // of a loop run a cross-fade's length past it.
  const size_t fade = std::max<size_t>(1, std::min<size_t>(size_t(0.25 * rate), loopFrames / 4));
  double ring = 0.0;
  for (const EffectLayer& l : e.layers) {
    const Envelope& v = l.voice.envelope;
    ring = std::max(ring, double(v.attack + v.decay + v.release) * rate + 2.0);
  }
  std::vector<float> struck(r.loop ? loopFrames + size_t(ring) : loopFrames, 0.0f);
  std::vector<float> steady(r.loop ? loopFrames + fade : loopFrames, 0.0f);
  bool anySteady = false;

  for (size_t li = 0; li < e.layers.size(); ++li) {
    const EffectLayer& l = e.layers[li];
    const Envelope& env = l.voice.envelope;
    const uint32_t seed = mix(r.seed, uint32_t(li), 0x51u);
    if (l.hitEvery > 0.0f) {
      // Struck on a rhythm: each hit's gate lasts its attack and decay, then it releases.
      const double gate = double(env.attack + env.decay) * rate;
      for (double period = l.start; period < e.length - 1e-9; period += l.hitEvery)
        for (size_t h = 0; h < l.hits.size(); ++h) {
          const double at = period + l.hits[h];
          if (at >= e.length - 1e-9) continue;
          const float level = l.hitLevels.empty() ? 1.0f : l.hitLevels[h];
          addLayerTones(l, seed, at * rate, gate, level, rate, struck.data(), struck.size());
        }
    } else if (r.loop && l.end < 0.0f) {
      // Sounds through the loop: its gate never closes.
      anySteady = true;
      const double start = double(l.start) * rate;
      addLayerTones(l, seed, start, double(steady.size()) - start, 1.0f, rate, steady.data(),
                    steady.size());
    } else {
      const double end = l.end >= 0.0f ? l.end : std::max(l.start, e.length - env.release);
      addLayerTones(l, seed, double(l.start) * rate, double(end - l.start) * rate, 1.0f, rate,
                    struck.data(), struck.size());
    }
  }
  if (!r.loop) return struck;

  wrapTail(struck, loopFrames);
  if (anySteady) {
    // Equal-power cross-fade of the steady layers' run-on into their start: frame 0 takes the
    // run-on's first frame, which follows the loop's last frame without a step.
    for (size_t i = 0; i < fade; ++i) {
      const float w = float(i) / float(fade) * 1.57079632679f;
      steady[i] = steady[i] * std::sin(w) + steady[loopFrames + i] * std::cos(w);
    }
    for (size_t i = 0; i < loopFrames; ++i) struck[i] += steady[i];
  }
  return struck;
}

std::vector<float> renderMusic(const SoundRecipe& r, const MusicRecipe& m,
                               const std::atomic<bool>* cancel) {
  const int rate = r.sampleRate;
  const double framesPerBeat = 60.0 / m.tempo * rate;
  const size_t loopFrames = size_t(std::llround(m.lengthBeats * framesPerBeat));
  double ring = 0.0;
  for (const MusicPart& p : m.parts) ring = std::max(ring, double(p.voice.envelope.release));
  std::vector<float> buf(loopFrames + size_t(ring * rate) + 2, 0.0f);
  for (size_t pi = 0; pi < m.parts.size(); ++pi) {
    const MusicPart& p = m.parts[pi];
    for (size_t ni = 0; ni < p.notes.size(); ++ni) {
      if (cancel && cancel->load(std::memory_order_relaxed)) return {};
      const MusicNote& n = p.notes[ni];
      Tone t;
      t.startFrame = n.startBeat * framesPerBeat;
      t.gateFrames = n.beats * framesPerBeat;
      t.freqHz = float(440.0 * std::exp2((n.midi - 69) / 12.0));
      t.level = n.level;
      t.seed = mix(r.seed, uint32_t(pi), uint32_t(ni));
      addTone(p.voice, t, rate, buf.data(), buf.size());
    }
  }
  if (r.loop) wrapTail(buf, loopFrames);
  return buf;
}

std::vector<int16_t> toPcm(const std::vector<float>& buf, float peak) {
  float top = 0.0f;
  for (float x : buf) top = std::max(top, std::fabs(x));
  const float scale = top > 0.0f ? peak * 32767.0f / top : 0.0f;
  std::vector<int16_t> pcm(buf.size());
  for (size_t i = 0; i < buf.size(); ++i)
    pcm[i] = int16_t(std::clamp(std::lrint(buf[i] * scale), -32767L, 32767L));
  return pcm;
}

}  // namespace

// Mirrors the buffer sizes of renderEffect and renderMusic (a test holds the two together).
size_t clipFrames(const SoundRecipe& r) {
  const int rate = r.sampleRate;
  if (const auto* e = std::get_if<EffectRecipe>(&r.body))
    return std::max<size_t>(1, size_t(std::llround(e->length * rate)));
  const MusicRecipe& m = std::get<MusicRecipe>(r.body);
  const double framesPerBeat = 60.0 / m.tempo * rate;
  const size_t loopFrames = size_t(std::llround(m.lengthBeats * framesPerBeat));
  if (r.loop) return loopFrames;
  double ring = 0.0;
  for (const MusicPart& p : m.parts) ring = std::max(ring, double(p.voice.envelope.release));
  return loopFrames + size_t(ring * rate) + 2;
}

std::vector<int16_t> synthesizeSamples(const SoundRecipe& recipe, const std::atomic<bool>* cancel) {
  std::vector<float> buf;
  if (const auto* e = std::get_if<EffectRecipe>(&recipe.body))
    buf = renderEffect(recipe, *e);
  else
    buf = renderMusic(recipe, std::get<MusicRecipe>(recipe.body), cancel);
  if (buf.empty()) return {};
  return toPcm(buf, recipe.peak);
}

AudioClip synthesize(const SoundRecipe& recipe) {
  return AudioClip(recipe.name, recipe.sampleRate, 1, synthesizeSamples(recipe), recipe.loop);
}

}  // namespace sb
