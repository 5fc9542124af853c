#pragma once
// Measures of a picture's look (look_test.cpp): the grass's shadows and detail, how
// stair-stepped its slanted edges are, and how bright its parts are (a night's lit windows, the
// pool of a headlight).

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

// The mean luminance of the pixels within `radius` px of (x, y) (clipped to the picture; 0 when
// none is in it).
double meanLuma(const Picture& p, int x, int y, int radius);

// The median luminance of rows [top, bottom).
double medianLuma(const Picture& p, int top, int bottom);

// The lights of a night's facades, over rows [top, bottom) of the picture: the share of its pixels
// that are lit windows (bright, 150 or more, and warm: red over blue by 15 levels) and the median
// luminance (the dark walls and sky around them).
struct Windows {
  double litShare = 0.0;
  double median = 0.0;
};
Windows windowsOf(const Picture& p, int top, int bottom);

}  // namespace look
