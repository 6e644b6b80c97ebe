#pragma once

#include <QImage>
#include <QRgb>

#include <array>
#include <cstdint>
#include <vector>

namespace meridale {

// Colour quantisation by a self-organising neural network (Kohonen map over the colour cube):
// trains a palette on a sample of the picture's pixels, then maps colours to their nearest
// entry. Results are the same for the same picture on every machine.
class NeuQuant {
 public:
  static constexpr int kColors = 256;

  // `samplingFactor` 1 looks at every pixel, 10 at every tenth (the usual trade-off); 1..30.
  explicit NeuQuant(const QImage& image, int samplingFactor = 10);

  // The trained palette, opaque colours.
  const std::array<QRgb, kColors>& palette() const { return palette_; }
  // The index of the palette colour nearest to (r, g, b).
  int lookup(int r, int g, int b) const;

 private:
  void learn(const std::vector<std::uint8_t>& bgr, int samplingFactor);
  int contest(int b, int g, int r);
  void alterSingle(int alpha, int i, int b, int g, int r);
  void alterNeighbours(int radius, int i, int b, int g, int r);
  void buildIndex();

  // Each neuron: blue, green, red and its palette index once trained.
  std::array<std::array<int, 4>, kColors> network_{};
  std::array<int, kColors> bias_{};
  std::array<int, kColors> frequency_{};
  std::array<int, 32> radiusPower_{};
  std::array<int, 256> greenIndex_{};
  std::array<QRgb, kColors> palette_{};
};

// The picture in the palette's colours, dithered with Floyd-Steinberg error diffusion: one
// palette index per pixel, row by row.
std::vector<std::uint8_t> ditherToPalette(const QImage& image, const NeuQuant& quantizer);

}  // namespace meridale
