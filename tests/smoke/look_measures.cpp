/*
 * Reduces a picture to a few luminance figures that can be held against limits. A picture is first
 * filled through the smoke helpers' reader; the measures then take it by const reference and share
 * no state, so they can run in any order. They all weigh pixels through luma, and those that
 * report a median or percentile collect the values and hand them to quantile. Where no pixel
 * qualifies, the figures come out as 0, not NaN.
 */
#include "look_measures.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "window_shot.h"

namespace look {

double Picture::luma(int x, int y) const {
  // Nothing checks the range, so callers must keep x and y inside the picture.
  const uint8_t* q = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return 0.299 * q[0] + 0.587 * q[1] + 0.114 * q[2];
}

bool read(const std::string& path, Picture& picture) {
  smoke::Picture read;
  if (!smoke::readPicture(path, read)) return false;
  picture.width = read.width;
  picture.height = read.height;
  picture.rgb = std::move(read.rgb);
  return true;
}

namespace {

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  const auto k = static_cast<size_t>(q * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
  return v[k];
}

}  // namespace

Grass grassOf(const Picture& p) {
  std::vector<uint8_t> mask(static_cast<size_t>(p.width) * p.height, 0);
  std::vector<double> lumas, details;
  for (int y = p.height * 2 / 5; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* q = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
      if (q[1] > q[0] && q[1] >= q[2] + 4) {
        mask[static_cast<size_t>(y) * p.width + x] = 1;
        lumas.push_back(p.luma(x, y));
      }
    }
  // The 2 px margin keeps the 5x5 window inside the mask; at height 720 the rows run from 290 to
  // 717.
  for (int y = p.height * 2 / 5 + 2; y < p.height - 2; ++y)
    for (int x = 2; x < p.width - 2; ++x) {
      double sum = 0.0;
      bool all = true;
      for (int dy = -2; dy <= 2 && all; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          if (!mask[static_cast<size_t>(y + dy) * p.width + x + dx]) {
            all = false;
            break;
          }
          sum += p.luma(x + dx, y + dy);
        }
      // The sum is complete only if no neighbour broke the loop; its 25 pixels include the centre.
      if (all) details.push_back(std::abs(p.luma(x, y) - sum / 25.0));
    }
  Grass g;
  g.pixels = static_cast<int>(lumas.size());
  g.median = quantile(lumas, 0.5);
  g.darkest5 = quantile(lumas, 0.05);
  g.darkest2 = quantile(lumas, 0.02);
  g.shaded = static_cast<double>(std::count_if(lumas.begin(), lumas.end(),
                                               [&](double l) { return l < 0.8 * g.median; })) /
             std::max<size_t>(lumas.size(), 1);
  g.detail = quantile(details, 0.5);
  return g;
}

double oneStepShare(const Picture& p) {
  int edges = 0, stairs = 0;
  // The bounds leave room for the reads at x - 1, x + 2 and y ± 1.
  for (int y = 1; y < p.height - 1; ++y)
    for (int x = 1; x < p.width - 2; ++x) {
      const double d = p.luma(x + 1, y) - p.luma(x, y);
      if (std::abs(d) < 24.0) continue;
      // Sobel across the step: slanted when both directions carry a good part of it.
      double gx = 0.0, gy = 0.0;
      for (int k = -1; k <= 1; ++k) {
        const double w = k == 0 ? 2.0 : 1.0;
        gx += w * (p.luma(x + 1, y + k) - p.luma(x, y + k));
        gy += w * (p.luma(x + (k < 0 ? 0 : 1), y + 1) - p.luma(x + (k < 0 ? 0 : 1), y - 1));
      }
      const double ax = std::abs(gx), ay = std::abs(gy);
      // With ax 100, an ay of 20 is skipped as nearly upright, while 40 counts as slanted.
      if (ay < 0.3 * ax || ax < 0.3 * ay) continue;
      ++edges;
      // Lumas 50, 50, 150, 150 make a stair; 50, 50, 100, 150 do not, as the step goes on.
      if (std::abs(p.luma(x, y) - p.luma(x - 1, y)) <= 2.0 &&
          std::abs(p.luma(x + 2, y) - p.luma(x + 1, y)) <= 2.0)
        ++stairs;
    }
  // A picture without slanted edges also gives 0.
  return edges ? static_cast<double>(stairs) / edges : 0.0;
}

double meanLuma(const Picture& p, int x, int y, int radius) {
  double sum = 0.0;
  int n = 0;
  for (int v = std::max(0, y - radius); v <= std::min(p.height - 1, y + radius); ++v)
    for (int u = std::max(0, x - radius); u <= std::min(p.width - 1, x + radius); ++u) {
      sum += p.luma(u, v);
      ++n;
    }
  return n ? sum / n : 0.0;
}

double medianLuma(const Picture& p, int top, int bottom) {
  std::vector<double> lumas;
  for (int y = std::max(0, top); y < std::min(p.height, bottom); ++y)
    for (int x = 0; x < p.width; ++x) lumas.push_back(p.luma(x, y));
  return quantile(std::move(lumas), 0.5);
}

Windows windowsOf(const Picture& p, int top, int bottom) {
  std::vector<double> lumas;
  int lit = 0;
  for (int y = std::max(0, top); y < std::min(p.height, bottom); ++y)
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* q = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
      const double l = p.luma(x, y);
      lumas.push_back(l);
      if (l >= 150.0 && q[0] >= q[2] + 15) ++lit;
    }
  Windows w;
  w.litShare = lumas.empty() ? 0.0 : static_cast<double>(lit) / lumas.size();
  w.median = quantile(lumas, 0.5);
  return w;
}

}  // namespace look
