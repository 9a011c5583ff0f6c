// The tables of the 12-byte window decoding of UTF-8 (Lemire and Keiser,
// "Transcoding Billions of Unicode Characters per Second with SIMD
// Instructions"): the end-of-character mask of a window (bit i for a byte i
// that ends a character) picks a pshufb control that gathers each of its
// first characters' bytes into a lane of its own, last byte lowest, and the
// bytes those characters take. Six characters of one or two bytes go to
// 16-bit lanes; else four of up to three bytes, else three of up to four, to
// 32-bit lanes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace idmint::utf::window {

// Controls 0 to 63 are the six-character kind, indexed by sum (length - 1)
// << k over characters k; then 81 of the four-character kind, by sum
// (length - 1) * 3^k; then 64 of the three-character kind, by sum
// (length - 1) * 4^k.
constexpr unsigned six_two_byte = 0, four_three_byte = 64, three_four_byte = 64 + 81;
constexpr unsigned control_count = 64 + 81 + 64;

struct lengths {
  unsigned count = 0;
  unsigned of[12] = {};
};

// The characters a mask ends, from byte 0; the last one unended is left out.
constexpr lengths lengths_of(unsigned mask) {
  lengths l;
  unsigned start = 0;
  for (unsigned i = 0; i < 12; ++i) {
    if ((mask >> i) & 1) {
      l.of[l.count++] = i + 1 - start;
      start = i + 1;
    }
  }
  return l;
}

// Whether the first `n` characters have at most `longest` bytes each.
constexpr bool fits(const lengths& l, unsigned n, unsigned longest) {
  if (l.count < n) return false;
  for (unsigned k = 0; k < n; ++k) {
    if (l.of[k] > longest) return false;
  }
  return true;
}

// Byte j of the control: lane of `lane_bytes` bytes j / lane_bytes takes
// its character's byte (length - 1 - j % lane_bytes), or zero past its start.
constexpr std::array<std::uint8_t, 16> control_for(const unsigned* of, unsigned n,
                                                   unsigned lane_bytes) {
  std::array<std::uint8_t, 16> control{};
  for (auto& c : control) c = 0x80;
  unsigned start = 0;
  for (unsigned k = 0; k < n; ++k) {
    for (unsigned b = 0; b < of[k]; ++b) {
      control[k * lane_bytes + b] = static_cast<std::uint8_t>(start + of[k] - 1 - b);
    }
    start += of[k];
  }
  return control;
}

struct alignas(16) control {
  std::array<std::uint8_t, 16> bytes;
};

constexpr std::array<control, control_count> make_controls() {
  std::array<control, control_count> table{};
  for (unsigned index = 0; index < control_count; ++index) {
    unsigned of[6] = {};
    unsigned n = 0, lane_bytes = 0;
    if (index < four_three_byte) {
      n = 6, lane_bytes = 2;
      for (unsigned k = 0; k < n; ++k) of[k] = 1 + ((index >> k) & 1);
    } else if (index < three_four_byte) {
      n = 4, lane_bytes = 4;
      for (unsigned k = 0, rest = index - four_three_byte; k < n; ++k, rest /= 3) {
        of[k] = 1 + rest % 3;
      }
    } else {
      n = 3, lane_bytes = 4;
      for (unsigned k = 0, rest = index - three_four_byte; k < n; ++k, rest /= 4) {
        of[k] = 1 + rest % 4;
      }
    }
    table[index].bytes = control_for(of, n, lane_bytes);
  }
  return table;
}
alignas(64) inline constexpr std::array<control, control_count> controls = make_controls();

// For each 12-bit end mask, the control's index and the bytes its characters
// take. A mask no well-formed text gives (no three characters of up to four
// bytes) takes the three-character control of single bytes and moves on by
// 12: the check rejects such text anyway, and no kind writes more units than
// the bytes it takes.
struct mask_entry {
  std::uint8_t control;
  std::uint8_t taken;
};
constexpr std::array<mask_entry, 4096> make_masks() {
  std::array<mask_entry, 4096> table{};
  for (unsigned mask = 0; mask < 4096; ++mask) {
    const lengths l = lengths_of(mask);
    unsigned index = three_four_byte, taken = 12, n = 0;
    if (fits(l, 6, 2)) {
      index = six_two_byte, n = 6;
      for (unsigned k = 0; k < n; ++k) index += (l.of[k] - 1) << k;
    } else if (fits(l, 4, 3)) {
      index = four_three_byte, n = 4;
      for (unsigned k = 0, scale = 1; k < n; ++k, scale *= 3) index += (l.of[k] - 1) * scale;
    } else if (fits(l, 3, 4)) {
      index = three_four_byte, n = 3;
      for (unsigned k = 0, scale = 1; k < n; ++k, scale *= 4) index += (l.of[k] - 1) * scale;
    }
    if (n != 0) {
      taken = 0;
      for (unsigned k = 0; k < n; ++k) taken += l.of[k];
    }
    table[mask] = {static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(taken)};
  }
  return table;
}
alignas(64) inline constexpr std::array<mask_entry, 4096> masks = make_masks();

// For the three-character kind, by which of its three 32-bit lanes hold a
// four-byte character (bit k for lane k): the control that keeps each lane's
// low unit, and its high one (the low surrogate) for those, and the units
// kept (no population count below SSE4.2).
struct alignas(16) pair_pack {
  std::array<std::uint8_t, 16> bytes;
  unsigned units;
};
constexpr std::array<pair_pack, 8> make_pair_packs() {
  std::array<pair_pack, 8> table{};
  for (unsigned pairs = 0; pairs < 8; ++pairs) {
    unsigned n = 0;
    for (auto& c : table[pairs].bytes) c = 0x80;
    for (unsigned lane = 0; lane < 3; ++lane) {
      const unsigned units = 1 + ((pairs >> lane) & 1);
      for (unsigned b = 0; b < 2 * units; ++b) {
        table[pairs].bytes[n++] = static_cast<std::uint8_t>(4 * lane + b);
      }
    }
    table[pairs].units = n / 2;
  }
  return table;
}
alignas(64) inline constexpr std::array<pair_pack, 8> pair_packs = make_pair_packs();

}  // namespace idmint::utf::window
