#pragma once
// Measures of a picture's look (look_test.cpp): the grass's shadows and detail, and how
// stair-stepped its slanted edges are.

#include <cstdint>
#include <string>
#include <vector>

namespace look {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  // Luminance 0..255 of pixel (x, y).
  double luma(int x, int y) const;
};

bool read(const std::string& path, Picture& picture);

// The grass: pixels of the picture's lower three fifths that are green (green over red, and over
// blue by 4 levels).
struct Grass {
  int pixels = 0;
  double median = 0.0;    // of their luminance
  double darkest5 = 0.0;  // the luminance below which the darkest 5 % lie
  double darkest2 = 0.0;  // and the darkest 2 %
  double shaded = 0.0;    // the share darker than 0.8 x the median
  double detail = 0.0;    // the median |luminance - the mean of its 5x5 neighbourhood|, among
                          // grass pixels whose whole neighbourhood is grass
};
Grass grassOf(const Picture& p);

// Of the strong luminance steps across rows (24 levels or more between neighbours) where the edge
// is slanted (its gradient neither horizontal nor vertical), the share that happen within one
// pixel with flat pixels (2 levels) on both sides.
double oneStepShare(const Picture& p);

}  // namespace look
