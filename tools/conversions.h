// What orvelin-convert converts: one table of the library's converters that write a frame,
// which the tool dispatches on and which its help (and the README) is written from.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "formats.h"
#include "orvelin/orvelin.h"

namespace tool {

using BayerFn = uint8_t (*)(PPL_BAYER_ARGS);
using ProgFn = uint8_t (*)(PPL_PROG_ARGS);
using IntlFn = uint8_t (*)(PPL_INTL_ARGS);

// How the input comes: a Bayer mosaic, a progressive frame, or interlaced fields woven
// with the motion test (EVEN ODD PREV) or without it (EVEN ODD, or --no-motion).
enum class Kind { bayer, progressive, fields, fields_still };

// The input of a converter: the frame of Bayer and progressive input (corrected in
// place for Bayer), or the fields of interlaced input.
struct Frames {
  uint8_t* frame = nullptr;
  const uint8_t *prev = nullptr, *even = nullptr, *odd = nullptr;
};

// One library converter; one of the three functions is set, as the kind says.
struct Converter {
  const char* name = nullptr;
  BayerFn bayer = nullptr;
  ProgFn prog = nullptr;
  IntlFn intl = nullptr;

  uint8_t convert(ppl_context* c, const Frames& f, Size in, Size out, uint8_t* dst) const {
    if (bayer) return bayer(c, f.frame, dst, in.w, in.h);
    if (prog) return prog(c, f.frame, dst, in.w, in.h, out.w, out.h);
    return intl(c, f.prev, f.even, f.odd, dst, in.w, in.h, out.w, out.h);
  }
};

struct Conversion {
  Kind kind;
  Format from, to;
  Converter at[kScales];  // by Scale; no name: the library writes nothing at that scale
  bool mirrors;           // --hflip and --vflip act on it

  bool converts_at(Scale s) const { return at[static_cast<int>(s)].name != nullptr; }
};

extern const std::vector<Conversion> kConversions;

// YUV input comes in fixed pairs of sizes; out_h_max above out_h: any output height up
// to it, the lines added black.
struct SizePair {
  Size in;
  Scale scale;
  uint32_t out_w, out_h, out_h_max;

  bool takes(Size i, Size o) const {
    return i.w == in.w && i.h == in.h && o.w == out_w && o.h >= out_h && o.h <= out_h_max;
  }
};

extern const std::vector<SizePair> kYuvSizePairs;

// The Bayer frames the library takes, in words.
extern const char* const kBayerSizes;

const Conversion* find_conversion(Kind kind, Format from, Format to);
// The formats that some conversion reads, or writes, in table order; their names
// separated by spaces.
std::vector<Format> input_formats();
std::vector<Format> output_formats();
std::string names_of(const std::vector<Format>& formats);
// The first output of an input format: its default.
Format default_output(Format from);

std::string kind_name(Kind kind);  // "" for Bayer and progressive input
std::string scale_names(const Conversion& c);  // "1:1, 2:1, 1:2"

// The sections of --help on the conversions and the sizes, which the README's tool
// section repeats.
std::string conversions_help();

}  // namespace tool
