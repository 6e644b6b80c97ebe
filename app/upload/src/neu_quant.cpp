/*
 * Reduces a picture to a palette of kColors colours and maps its pixels onto it. The constructor
 * trains a line of neurons on sampled pixels: contest picks a neuron, then alterSingle and
 * alterNeighbours pull it and those beside it towards the pixel's colour. The result is scaled
 * back to 8 bits, copied to the palette and sorted by green, which lookup needs for its search.
 * ditherToPalette then asks lookup for each pixel and spreads the colour error over pixels not yet
 * visited. Neurons hold blue, green, red and, after training, their palette index.
 */
#include "upload/neu_quant.h"

#include <algorithm>
#include <cstdlib>

namespace meridale {
namespace {

constexpr int kNetSize = NeuQuant::kColors;
constexpr int kMaxNetPos = kNetSize - 1;
// Colour values are kept with extra precision while training.
constexpr int kNetBiasShift = 4;
constexpr int kCycles = 100;
// Frequency and bias.
constexpr int kIntBiasShift = 16;
constexpr int kIntBias = 1 << kIntBiasShift;
constexpr int kGammaShift = 10;
constexpr int kBetaShift = 10;
constexpr int kBeta = kIntBias >> kBetaShift;
// Equals kBeta << kGammaShift (64 * 1024 = 65536), so a win takes from the bias exactly 1024 times
// what it adds to the frequency.
constexpr int kBetaGamma = kIntBias << (kGammaShift - kBetaShift);
// The neighbourhood starts at an eighth of the network and shrinks by 1/30 each cycle.
constexpr int kInitRad = kNetSize >> 3;
constexpr int kRadiusBiasShift = 6;
constexpr int kRadiusBias = 1 << kRadiusBiasShift;
constexpr int kInitRadius = kInitRad * kRadiusBias;
constexpr int kRadiusDec = 30;
// The learning rate.
constexpr int kAlphaBiasShift = 10;
constexpr int kInitAlpha = 1 << kAlphaBiasShift;
constexpr int kRadBiasShift = 8;
constexpr int kRadBias = 1 << kRadBiasShift;
constexpr int kAlphaRadBShift = kAlphaBiasShift + kRadBiasShift;
constexpr int kAlphaRadBias = 1 << kAlphaRadBShift;
// Stepping through the pixels by a prime that does not divide their count visits them evenly.
constexpr int kPrimes[] = {499, 491, 487, 503};
constexpr int kMinPictureBytes = 3 * 503;

}  // namespace

NeuQuant::NeuQuant(const QImage& image, int samplingFactor) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  std::vector<std::uint8_t> bgr;
  bgr.reserve(static_cast<std::size_t>(rgb.width()) * rgb.height() * 3);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) {
      bgr.push_back(static_cast<std::uint8_t>(qBlue(line[x])));
      bgr.push_back(static_cast<std::uint8_t>(qGreen(line[x])));
      bgr.push_back(static_cast<std::uint8_t>(qRed(line[x])));
    }
  }
  for (int i = 0; i < kNetSize; ++i) {
    // The neurons start as an even grey ramp, in sixteenths of a colour level.
    const int value = (i << (kNetBiasShift + 8)) / kNetSize;
    network_[i] = {value, value, value, 0};
    frequency_[i] = kIntBias / kNetSize;
    bias_[i] = 0;
  }
  // An empty picture skips training, which reads at least a first pixel, and keeps the grey ramp.
  if (!bgr.empty()) learn(bgr, std::clamp(samplingFactor, 1, 30));
  for (int i = 0; i < kNetSize; ++i) {
    for (int c = 0; c < 3; ++c) {
      // Green later indexes greenIndex_, so channels must end up within 0 to 255.
      network_[i][c] = std::clamp(network_[i][c] >> kNetBiasShift, 0, 255);
    }
    // Remembers the palette position, because buildIndex reorders the neurons but not the palette.
    network_[i][3] = i;
  }
  for (const auto& neuron : network_) {
    palette_[neuron[3]] = qRgb(neuron[2], neuron[1], neuron[0]);
  }
  buildIndex();
}

void NeuQuant::learn(const std::vector<std::uint8_t>& bgr, int samplingFactor) {
  const int length = static_cast<int>(bgr.size());
  if (length < kMinPictureBytes) samplingFactor = 1;
  // Sparser sampling cools more slowly: factor 1 gives 30, factor 30 gives 39.
  const int alphaDec = 30 + ((samplingFactor - 1) / 3);
  const int samplePixels = length / (3 * samplingFactor);
  // At least 1, since fewer than 100 samples would otherwise make the modulo below divide by zero.
  int delta = std::max(1, samplePixels / kCycles);
  int alpha = kInitAlpha;
  int radius = kInitRadius;
  int rad = radius >> kRadiusBiasShift;
  if (rad <= 1) rad = 0;
  // The pull fades with the square of the distance from the winner: with rad 32, the neuron 16
  // places away gets 192/256, three quarters of alpha. When rad is 0 the loop does not run, so
  // nothing is divided by zero.
  auto computeRadiusPower = [&] {
    for (int i = 0; i < rad; ++i)
      radiusPower_[i] = alpha * (((rad * rad - i * i) * kRadBias) / (rad * rad));
  };
  computeRadiusPower();

  int step = 3;
  if (length >= kMinPictureBytes) {
    // Used when the other three primes all divide the length. A picture of 4990 pixels has 14970
    // bytes, a multiple of 499, so the loop moves on to 491.
    step = 3 * kPrimes[3];
    for (int prime : {kPrimes[0], kPrimes[1], kPrimes[2]}) {
      if (length % prime != 0) {
        step = 3 * prime;
        break;
      }
    }
  }

  int pixel = 0;
  for (int i = 0; i < samplePixels;) {
    const int b = bgr[pixel] << kNetBiasShift;
    const int g = bgr[pixel + 1] << kNetBiasShift;
    const int r = bgr[pixel + 2] << kNetBiasShift;
    const int winner = contest(b, g, r);
    alterSingle(alpha, winner, b, g, r);
    if (rad != 0) alterNeighbours(rad, winner, b, g, r);
    // Step and length are both multiples of 3, so the wrapped offset still lands on a blue byte.
    pixel += step;
    while (pixel >= length) pixel -= length;
    ++i;
    if (i % delta == 0) {
      // Integer division ends the decay once alpha is below alphaDec, so alpha never reaches zero.
      alpha -= alpha / alphaDec;
      radius -= radius / kRadiusDec;
      rad = radius >> kRadiusBiasShift;
      // A radius of 1 would reach no neighbour, so from here on only the chosen neuron moves.
      if (rad <= 1) rad = 0;
      computeRadiusPower();
    }
  }
}

// Finds the closest neuron and moves the frequencies and biases so that rarely winning neurons
// get a chance; answers the closest one after bias.
int NeuQuant::contest(int b, int g, int r) {
  int bestDistance = 0x7fffffff;
  int bestBiasDistance = bestDistance;
  int bestPosition = 0;
  int bestBiasPosition = 0;
  for (int i = 0; i < kNetSize; ++i) {
    const auto& neuron = network_[i];
    const int distance =
        std::abs(neuron[0] - b) + std::abs(neuron[1] - g) + std::abs(neuron[2] - r);
    if (distance < bestDistance) {
      bestDistance = distance;
      bestPosition = i;
    }
    // Brings the bias to the scale of the distances: one win lowers it by 65536, which is 16 here,
    // or one colour level.
    const int biasDistance = distance - (bias_[i] >> (kIntBiasShift - kNetBiasShift));
    if (biasDistance < bestBiasDistance) {
      bestBiasDistance = biasDistance;
      bestBiasPosition = i;
    }
    // Each frequency loses about 1/1024 per contest and the bias gains 1024 times that loss, so a
    // neuron that seldom wins looks ever closer.
    const int betaFrequency = frequency_[i] >> kBetaShift;
    frequency_[i] -= betaFrequency;
    bias_[i] += betaFrequency << kGammaShift;
  }
  // The truly closest neuron pays for the win, even when another one is returned for training.
  frequency_[bestPosition] += kBeta;
  bias_[bestPosition] -= kBetaGamma;
  return bestBiasPosition;
}

// Moves the neuron alpha/1024 of the way: with alpha 512, a channel at 800 and a target of 1600
// give 1200.
void NeuQuant::alterSingle(int alpha, int i, int b, int g, int r) {
  auto& neuron = network_[i];
  neuron[0] -= (alpha * (neuron[0] - b)) / kInitAlpha;
  neuron[1] -= (alpha * (neuron[1] - g)) / kInitAlpha;
  neuron[2] -= (alpha * (neuron[2] - r)) / kInitAlpha;
}

void NeuQuant::alterNeighbours(int radius, int i, int b, int g, int r) {
  // Both bounds are exclusive, so -1 still lets neuron 0 move and the reach is radius - 1 on
  // either side.
  const int low = std::max(i - radius, -1);
  const int high = std::min(i + radius, kNetSize);
  int j = i + 1;
  int k = i - 1;
  // Starts at 1 because alterSingle has already moved the winner, at distance 0.
  int m = 1;
  auto move = [&](std::array<int, 4>& neuron, int a) {
    // 64-bit: the product of a learning power and a colour distance overflows 32 bits.
    neuron[0] -= static_cast<int>((static_cast<std::int64_t>(a) * (neuron[0] - b)) / kAlphaRadBias);
    neuron[1] -= static_cast<int>((static_cast<std::int64_t>(a) * (neuron[1] - g)) / kAlphaRadBias);
    neuron[2] -= static_cast<int>((static_cast<std::int64_t>(a) * (neuron[2] - r)) / kAlphaRadBias);
  };
  while (j < high || k > low) {
    const int a = radiusPower_[m++];
    if (j < high) move(network_[j++], a);
    if (k > low) move(network_[k--], a);
  }
}

// Sorts the network by green and indexes where each green value starts, for quick lookups.
void NeuQuant::buildIndex() {
  int previousGreen = 0;
  int start = 0;
  for (int i = 0; i < kNetSize; ++i) {
    int smallest = i;
    int smallestGreen = network_[i][1];
    for (int j = i + 1; j < kNetSize; ++j) {
      if (network_[j][1] < smallestGreen) {
        smallest = j;
        smallestGreen = network_[j][1];
      }
    }
    if (smallest != i) std::swap(network_[i], network_[smallest]);
    if (smallestGreen != previousGreen) {
      // A green that occurs points to the middle of its run, a missing one to the first neuron
      // above it. Sorted greens 0, 0, 5 give index 1 for green 0 and index 2 for greens 1 to 4.
      greenIndex_[previousGreen] = (start + i) >> 1;
      for (int j = previousGreen + 1; j < smallestGreen; ++j) greenIndex_[j] = i;
      previousGreen = smallestGreen;
      start = i;
    }
  }
  greenIndex_[previousGreen] = (start + kMaxNetPos) >> 1;
  for (int j = previousGreen + 1; j < 256; ++j) greenIndex_[j] = kMaxNetPos;
}

int NeuQuant::lookup(int r, int g, int b) const {
  // Above the largest possible distance, 3 * 255 = 765, so the first neuron tried is accepted.
  int bestDistance = 1000;
  int best = 0;
  int i = greenIndex_[std::clamp(g, 0, 255)];
  int j = i - 1;
  while (i < kNetSize || j >= 0) {
    if (i < kNetSize) {
      const auto& neuron = network_[i];
      // Greens only rise in this direction, so once the green gap alone reaches the best distance,
      // no later neuron can win and this side ends.
      int distance = neuron[1] - g;
      if (distance >= bestDistance) {
        i = kNetSize;
      } else {
        ++i;
        // The gap is negative when the wanted green lies above the highest in the network.
        distance = std::abs(distance) + std::abs(neuron[0] - b);
        if (distance < bestDistance) {
          distance += std::abs(neuron[2] - r);
          if (distance < bestDistance) {
            bestDistance = distance;
            best = neuron[3];
          }
        }
      }
    }
    if (j >= 0) {
      const auto& neuron = network_[j];
      int distance = g - neuron[1];
      if (distance >= bestDistance) {
        j = -1;
      } else {
        --j;
        distance = std::abs(distance) + std::abs(neuron[0] - b);
        if (distance < bestDistance) {
          distance += std::abs(neuron[2] - r);
          if (distance < bestDistance) {
            bestDistance = distance;
            best = neuron[3];
          }
        }
      }
    }
  }
  return best;
}

std::vector<std::uint8_t> ditherToPalette(const QImage& image, const NeuQuant& quantizer) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  const int width = rgb.width();
  const int height = rgb.height();
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * height);
  // Errors carried to this row and the next, three channels, one pixel of margin each side;
  // in sixteenths.
  std::vector<int> current((width + 2) * 3, 0);
  std::vector<int> next((width + 2) * 3, 0);
  const auto& palette = quantizer.palette();
  for (int y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    // After the swap this buffer still holds the errors of the row just finished.
    std::fill(next.begin(), next.end(), 0);
    for (int x = 0; x < width; ++x) {
      int* error = &current[(x + 1) * 3];
      // Dividing only here keeps the fractions while errors add up.
      const int r = std::clamp(qRed(line[x]) + error[0] / 16, 0, 255);
      const int g = std::clamp(qGreen(line[x]) + error[1] / 16, 0, 255);
      const int b = std::clamp(qBlue(line[x]) + error[2] / 16, 0, 255);
      const int index = quantizer.lookup(r, g, b);
      // One byte per index requires kColors to be at most 256.
      indices[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(index);
      const QRgb chosen = palette[index];
      const int diff[3] = {r - qRed(chosen), g - qGreen(chosen), b - qBlue(chosen)};
      for (int c = 0; c < 3; ++c) {
        // Floyd-Steinberg weights: 7, 3, 5 and 1 sixteenths add up to the whole error. The margins
        // take the shares that fall outside the row.
        current[(x + 2) * 3 + c] += diff[c] * 7;
        next[x * 3 + c] += diff[c] * 3;
        next[(x + 1) * 3 + c] += diff[c] * 5;
        next[(x + 2) * 3 + c] += diff[c];
      }
    }
    std::swap(current, next);
  }
  return indices;
}

}  // namespace meridale
