// The table of what orvelin-convert converts. It lists a converter only at the scales
// where the library writes a frame: the tool refuses everything else before it calls the
// library, and --help lists exactly these rows. A converter the library gains is a row
// here (the tests compare the table with every exported converter).
#include "conversions.h"

#include <algorithm>

namespace tool {
namespace {

// Fills two constant tables, one tying kinds and formats to library functions and one listing size
// pairs, then answers lookups and writes help text from them. The small builders and the macros
// put a named function in the slot of each supported scale. Lookups and format lists walk the rows
// from the top, so row order decides defaults and listing order. The help code merges only
// neighbouring rows, so rows that belong together must stay adjacent. The vectors are filled at
// program start-up, so code that runs before main must not rely on them.
Converter bayer(const char* name, BayerFn fn) { return {name, fn, nullptr, nullptr}; }
// Converter::convert tests bayer, then prog, and calls intl with no test, so one pointer must be
// set. An empty slot has all three null and has to be screened with converts_at first.
Converter prog(const char* name, ProgFn fn) { return {name, nullptr, fn, nullptr}; }
Converter intl(const char* name, IntlFn fn) { return {name, nullptr, nullptr, fn}; }

}  // namespace

// Bayer converters have one function per scale; the YUV ones one function, whose scale
// follows from the size pair.
#define PPL_BAYER(to, fn)                                                                  \
  {Kind::bayer, Format::bayer_bggr8, Format::to,                                           \
   {bayer(#fn, fn), bayer(#fn "_deci_2_1", fn##_deci_2_1), {}, bayer(#fn "_intp_1_2",      \
                                                                     fn##_intp_1_2)},      \
   true}
// Only slot 0, the 1:1 scale, is given; the slots left out keep a null name, which makes
// converts_at false for them.
#define PPL_PROG(from, to, fn, mirrors) \
  {Kind::progressive, Format::from, Format::to, {prog(#fn, fn)}, mirrors}
// The same function fills all four slots because it is passed both sizes and needs no variant per
// scale.
#define PPL_FIELDS(from, to, fn) \
  {Kind::fields, Format::from, Format::to, {intl(#fn, fn), intl(#fn, fn), intl(#fn, fn), intl(#fn, fn)}, false}
#define PPL_FIELDS_STILL(from, to, fn)                                                   \
  {Kind::fields_still, Format::from, Format::to,                                         \
   {intl(#fn "_no_motion", fn##_no_motion), intl(#fn "_no_motion", fn##_no_motion),      \
    intl(#fn "_no_motion", fn##_no_motion)},                                             \
   false}

// Not listed, as they write nothing: bgr24 to bgra, interlaced uyvy422 to yuyv422; the
// progressive converters at any scale but 1:1 and the still weave at 1:2.
const std::vector<Conversion> kConversions = {
    PPL_BAYER(yuv420p, BaylorToI420MMX),
    PPL_BAYER(yuyv422, BaylorToYUYVMMX),
    PPL_BAYER(uyvy422, BaylorToUYVYMMX),
    PPL_BAYER(bgr24, BaylorToRGB24MMX),
    PPL_BAYER(bgra, BaylorToRGB32MMX),
    PPL_PROG(yuyv422, yuv420p, YUYVToI420MMX, true),
    PPL_PROG(yuyv422, bgr24, YUYVToRGB24MMX, false),
    PPL_PROG(uyvy422, yuv420p, UYVYToI420MMX, true),
    PPL_PROG(uyvy422, bgr24, UYVYToRGB24MMX, false),
    PPL_PROG(yuyvyyyy, yuv420p, YUYVYYYYToI420MMX, true),
    PPL_PROG(uyvyyyyy, yuv420p, UYVYYYYYToI420MMX, true),
    PPL_FIELDS(yuyv422, yuyv422, IntlYUYVToYUYVMMX),
    PPL_FIELDS(yuyv422, yuv420p, IntlYUYVToI420MMX),
    PPL_FIELDS(yuyv422, bgr24, IntlYUYVToRGB24MMX),
    PPL_FIELDS(uyvy422, uyvy422, IntlUYVYToUYVYMMX),
    PPL_FIELDS(uyvy422, yuv420p, IntlUYVYToI420MMX),
    PPL_FIELDS(uyvy422, bgr24, IntlUYVYToRGB24MMX),
    PPL_FIELDS_STILL(yuyv422, yuyv422, IntlYUYVToYUYVMMX),
    PPL_FIELDS_STILL(yuyv422, yuv420p, IntlYUYVToI420MMX),
    PPL_FIELDS_STILL(yuyv422, bgr24, IntlYUYVToRGB24MMX),
    PPL_FIELDS_STILL(uyvy422, uyvy422, IntlUYVYToUYVYMMX),
    PPL_FIELDS_STILL(uyvy422, yuv420p, IntlUYVYToI420MMX),
    PPL_FIELDS_STILL(uyvy422, bgr24, IntlUYVYToRGB24MMX),
};
#undef PPL_BAYER
#undef PPL_PROG
#undef PPL_FIELDS
#undef PPL_FIELDS_STILL

// The pairs that ppl_new_frame_sizes accepts.
const std::vector<SizePair> kYuvSizePairs = {
    {{320, 240}, Scale::full, 320, 240, 240},        {{320, 240}, Scale::half, 160, 120, 120},
    {{480, 480}, Scale::full, 480, 480, 480},        {{480, 480}, Scale::full, 480, 576, 576},
    {{480, 576}, Scale::full, 480, 576, 576},        {{640, 480}, Scale::full, 640, 480, 480},
    {{640, 480}, Scale::half, 320, 240, 240},        {{640, 480}, Scale::quarter, 160, 120, 120},
    {{640, 480}, Scale::twice, 1280, 960, 960},      {{704, 480}, Scale::full, 704, 480, 1024},
    {{704, 480}, Scale::half, 352, 240, 1024},       {{704, 480}, Scale::quarter, 176, 120, 1024},
    {{704, 576}, Scale::full, 704, 576, 1024},       {{704, 576}, Scale::half, 352, 288, 1024},
    {{704, 576}, Scale::quarter, 176, 144, 1024},    {{720, 480}, Scale::full, 720, 480, 1024},
    {{720, 576}, Scale::full, 720, 576, 1024},       {{1280, 1024}, Scale::full, 1280, 1024, 1024},
};

// Plain words for the help, not derived from a table; a change in the sizes the library takes has
// to be copied here by hand.
const char* const kBayerSizes =
    "width a multiple of 8 from 64 to 1280, even height from 12 to 1024";

// Returns a pointer into kConversions, which stays valid as the table is const, or null when no
// row matches. A row found here may still lack the wanted scale, so converts_at is a separate
// check.
const Conversion* find_conversion(Kind kind, Format from, Format to) {
  for (const Conversion& c : kConversions)
    if (c.kind == kind && c.from == from && c.to == to) return &c;
  return nullptr;
}

namespace {

// The member pointer picks which side of the row to collect. Each format is kept at its first
// appearance: the outputs come from the five Bayer rows, and later rows add none.
std::vector<Format> formats_of(Format Conversion::*side) {
  std::vector<Format> out;
  for (const Conversion& c : kConversions)
    if (std::find(out.begin(), out.end(), c.*side) == out.end()) out.push_back(c.*side);
  return out;
}

}  // namespace

std::vector<Format> input_formats() { return formats_of(&Conversion::from); }
std::vector<Format> output_formats() { return formats_of(&Conversion::to); }

// Names come out in the order of kFormats, not of the argument, and a format absent from kFormats
// is left out.
std::string names_of(const std::vector<Format>& formats) {
  std::string names;
  for (const FormatInfo& i : kFormats)
    if (std::find(formats.begin(), formats.end(), i.format) != formats.end())
      names += (names.empty() ? "" : " ") + std::string(i.name);
  return names;
}

// The kind is ignored, so yuyv422 takes its default from its progressive row, the first one, and
// gets yuv420p. Moving rows can change a default. An input with no row also gets yuv420p, so the
// result does not prove that a conversion exists.
Format default_output(Format from) {
  for (const Conversion& c : kConversions)
    if (c.from == from) return c.to;
  return Format::yuv420p;
}

// The trailing space lets a format name follow directly.
std::string kind_name(Kind kind) {
  return kind == Kind::fields || kind == Kind::fields_still ? "interlaced " : "";
}

std::string scale_names(const Conversion& c) {
  std::string names;
  for (Scale s : kAllScales)
    if (c.converts_at(s)) names += (names.empty() ? "" : ", ") + std::string(scale_name(s));
  return names;
}

namespace {

std::string pad(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string conversions_text() {
  // One line per run of rows that differ only in their output.
  struct Line {
    // Points into kConversions, so the loop below must bind its rows by reference; a copy would
    // leave this dangling.
    const Conversion* first;
    std::string outputs;
  };
  std::vector<Line> lines;
  for (const Conversion& c : kConversions) {
    if (!lines.empty()) {
      // Comparing with the first row of the run is enough, since each row joined it by matching
      // that one. The five Bayer rows become one line, while yuyv422 to yuv420p and to bgr24 stay
      // apart because only the first mirrors.
      const Conversion& p = *lines.back().first;
      if (p.kind == c.kind && p.from == c.from && p.mirrors == c.mirrors &&
          scale_names(p) == scale_names(c)) {
        lines.back().outputs += std::string(", ") + format_name(c.to);
        continue;
      }
    }
    lines.push_back({&c, format_name(c.to)});
  }
  size_t width = 0;
  for (const Line& l : lines) width = std::max(width, l.outputs.size());

  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Conversion& c = *lines[i].first;
    // A heading is due where the kind changes; testing i first keeps lines[i - 1] in range. Rows
    // of one kind split up in the table would repeat the heading.
    if (i == 0 || lines[i - 1].first->kind != c.kind) {
      if (c.kind == Kind::fields) text += "  interlaced, with the motion test: EVEN ODD PREV\n";
      if (c.kind == Kind::fields_still)
        text += "  interlaced, without it: EVEN ODD, or EVEN ODD PREV --no-motion\n";
    }
    text += "  " + pad(format_name(c.from), 12) + "-> " + pad(lines[i].outputs, width) + "  at " +
            scale_names(c) + (c.mirrors ? "; mirrors" : "") + "\n";
  }
  return text;
}

std::string yuv_sizes_text() {
  // One line per input size, wrapped at 80 columns under its first output.
  const size_t indent = 4 + 12 + 3, limit = 80;
  std::string text, line;
  bool open_heights = false;
  for (size_t i = 0; i < kYuvSizePairs.size(); ++i) {
    const SizePair& p = kYuvSizePairs[i];
    std::string out = size_text({p.out_w, p.out_h});
    // A range such as 480..1024 is shown only where the height is open, and the flag adds the
    // explanation once at the end.
    if (p.out_h_max > p.out_h) out += ".." + std::to_string(p.out_h_max), open_heights = true;
    out += std::string(" (") + scale_name(p.scale) + ")";
    // Only the previous pair is compared, so pairs with the same input must be adjacent to share a
    // line.
    const bool first = i == 0 || kYuvSizePairs[i - 1].in.w != p.in.w ||
                       kYuvSizePairs[i - 1].in.h != p.in.h;
    if (first) {
      if (!line.empty()) text += line + "\n";
      line = "    " + pad(size_text(p.in), 12) + "-> " + out;
    } else if (line.size() + 2 + out.size() + 1 > limit) {
      // The test counts the separator and a possible closing comma: a 60-character line takes a
      // 17-character item, 60 + 2 + 17 + 1 = 80, but wraps before one of 18.
      text += line + ",\n";
      line = std::string(indent, ' ') + out;
    } else {
      line += ", " + out;
    }
  }
  // A line is stored only when the next one starts, so the last is still pending here.
  text += line + "\n";
  if (open_heights)
    text +=
        "  W x H..N: any output height from H to N; the lines added are black, half above\n"
        "  the picture and the rest below it\n";
  return text;
}

}  // namespace

// By the text below, a 704 x 480 frame comes as fields of 240 lines with 1408 bytes each.
std::string conversions_help() {
  return "Conversions (nothing else converts; \"mirrors\": --hflip and --vflip act on it):\n" +
         conversions_text() +
         "  Interlaced input is two or three field files EVEN ODD [PREV] of w x h / 2 pixels\n"
         "  each (h / 2 lines of 2 x w bytes; -s gives the whole frame, w x h). With PREV, the\n"
         "  previous odd field, the odd field's chroma is tested for motion against it and\n"
         "  replaced where it moved.\n"
         "\n"
         "Sizes:\n"
         "  Bayer: " + std::string(kBayerSizes) + ";\n"
         "  the output is half as large at 2:1 and twice at 1:2.\n"
         "  YUV, input -> output (scale):\n" +
         yuv_sizes_text();
}

}  // namespace tool
