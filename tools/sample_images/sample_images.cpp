// sample_images: draws the sample promotion images of the publisher folder at build time, so
// the repository holds a short list instead of binary files.
//
// Usage: sample_images LIST OUT_DIR
// LIST has one image per line: "<package> <width>x<height> <rrggbb> <rrggbb> <title...>" (the
// background and accent colours, then the app's title); '#' starts a comment line. Each image
// is written as OUT_DIR/<package>.png. Small images are drawn as app icons (initials on a
// rounded tile), tall ones as full-screen cards (title, emblem, install button). The output
// is the same for the same list, byte for byte.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wconversion"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_easy_font.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

// Turns each line of the list into a PNG held in memory and then written to disk. Colours are
// floats that are not premultiplied by alpha, and every shape, glyphs included, ends in the
// canvas's blend, so later drawing covers earlier drawing. The icon and card painters lay down the
// background first, then the emblem and the lettering, with sizes derived from the canvas size.
// The main loop parses and checks a line, picks a painter, converts the canvas to bytes and
// encodes them. The first failure ends the run with status 1, leaving images already written in
// place.
struct Colour {
  float r = 0, g = 0, b = 0, a = 1;
};

// Linear in all four channels: t = 0 gives `x`, t = 1 gives `y`. t is not clamped, so values
// outside 0..1 extrapolate.
Colour mix(Colour x, Colour y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// Leaves alpha alone. A factor above 1 can push a channel past 1; rgba() clamps it at the end.
Colour scaled(Colour c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

bool parse_colour(const std::string& hex, Colour& out) {
  // Checking the digits first means stoul cannot throw and signs or a "0x" prefix are refused. On
  // failure `out` keeps its old value.
  if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  unsigned long value = std::stoul(hex, nullptr, 16);
  // "ff8000" becomes r = 1, g = 128/255 (about 0.5), b = 0.
  out = {((value >> 16) & 0xFF) / 255.0f, ((value >> 8) & 0xFF) / 255.0f, (value & 0xFF) / 255.0f, 1};
  return true;
}

class Canvas {
 public:
  // Pixels start with Colour's defaults, opaque black. Widening before the multiplication keeps
  // the product out of int range limits.
  Canvas(int width, int height) : width_(width), height_(height), pixels_(std::size_t(width) * height) {}

  int width() const { return width_; }
  int height() const { return height_; }

  // Blends `c` over the pixel with coverage `cover` (0..1).
  void blend(int x, int y, Colour c, float cover = 1) {
    // Callers may draw past the edges; such pixels are dropped here.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Colour& p = pixels_[std::size_t(y) * width_ + x];
    float a = std::clamp(c.a * cover, 0.0f, 1.0f);
    // Source-over compositing: the old pixel counts only as far as the new one lets it through.
    // White at cover 0.5 over opaque black gives out_a = 1 and r = 0.5.
    float out_a = a + p.a * (1 - a);
    // Nothing is visible in either layer, and the divisions below would be by zero.
    if (out_a <= 0) return;
    p.r = (c.r * a + p.r * p.a * (1 - a)) / out_a;
    p.g = (c.g * a + p.g * p.a * (1 - a)) / out_a;
    p.b = (c.b * a + p.b * p.a * (1 - a)) / out_a;
    p.a = out_a;
  }

  // A rectangle with corners of radius `radius`, edges smoothed over one pixel, shaded from
  // `top` to `bottom`.
  void rounded_rect(float x0, float y0, float x1, float y1, float radius, Colour top, Colour bottom) {
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // Half extents of the inner box whose corners are the centres of the corner arcs.
    float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    for (int y = std::max(0, int(y0)); y < std::min(height_, int(std::ceil(y1))); ++y) {
      Colour c = mix(top, bottom, (y - y0) / std::max(1.0f, y1 - y0));
      for (int x = std::max(0, int(x0)); x < std::min(width_, int(std::ceil(x1))); ++x) {
        // Signed distance to the rounded rectangle: negative inside.
        float dx = std::abs(x + 0.5f - cx) - hx, dy = std::abs(y + 0.5f - cy) - hy;
        // The hypot term measures distance beyond the inner box, the min term depth within it.
        // With radius 5, dx = 3 and dy = 4 give 5 + 0 - 5 = 0, exactly on the outline.
        float outside = std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f) - radius;
        // Coverage falls from 1 at half a pixel inside to 0 at half a pixel outside, so straight
        // edges on whole coordinates stay sharp.
        blend(x, y, c, std::clamp(0.5f - outside, 0.0f, 1.0f));
      }
    }
  }

  // A ring centred at (cx, cy).
  void ring(float cx, float cy, float radius, float thickness, Colour c) {
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
        // Distance beyond the band, which reaches half the thickness to either side of `radius`;
        // negative within it.
        float edge = std::abs(d - radius) - thickness / 2;
        if (edge < 1) blend(x, y, c, std::clamp(0.5f - edge, 0.0f, 1.0f));
      }
    }
  }

  void fill_rect(float x0, float y0, float x1, float y1, Colour c) { rounded_rect(x0, y0, x1, y1, 0, c, c); }

  // Text in stb's quad font, `scale` pixels per font unit, centred on `cx`, top at `y`.
  void text(const std::string& line, float cx, float y, float scale, Colour c) {
    // stb's functions take a non-const char pointer, hence the copy.
    std::string copy = line;
    // A quad is four 16-byte vertices, 64 bytes, so this leaves room for over four quads per
    // character.
    std::vector<char> buffer(copy.size() * 300 + 64);
    // Laid out at the origin in font units; scaling and placing happen per quad below. The vertex
    // colours are ignored in favour of `c`.
    int quads = stb_easy_font_print(0, 0, copy.data(), nullptr, buffer.data(), int(buffer.size()));
    float x0 = cx - stb_easy_font_width(copy.data()) * scale / 2;
    // Must match the vertex layout stb writes: three floats, then four colour bytes.
    struct Vertex {
      float x, y, z;
      unsigned char colour[4];
    };
    const auto* vertices = reinterpret_cast<const Vertex*>(buffer.data());
    for (int q = 0; q < quads; ++q) {
      const Vertex* v = vertices + 4 * q;
      // Vertices 0 and 2 are opposite corners of the quad.
      fill_rect(x0 + v[0].x * scale, y + v[0].y * scale, x0 + v[2].x * scale, y + v[2].y * scale, c);
    }
  }

  // Rows run top to bottom, four bytes per pixel with no padding, as the encoder call in main
  // expects. Clamping stops over-bright channels wrapping round; 0.5 becomes 128.
  std::vector<unsigned char> rgba() const {
    std::vector<unsigned char> out;
    out.reserve(pixels_.size() * 4);
    for (const Colour& p : pixels_) {
      for (float v : {p.r, p.g, p.b, p.a})
        out.push_back(static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)));
    }
    return out;
  }

 private:
  int width_, height_;
  std::vector<Colour> pixels_;
};

const Colour kWhite{1, 1, 1, 1};

// Takes the first letter of at most two words: "space puzzle quest" gives "SP", a single word
// gives one letter. The unsigned char cast matters because toupper is undefined for negative
// values.
std::string initials(const std::string& title) {
  std::string out;
  std::istringstream words(title);
  std::string word;
  while (words >> word && out.size() < 2) out += static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  return out;
}

// Crosshair: ring, four ticks and a dot.
void emblem(Canvas& canvas, float cx, float cy, float radius, Colour c) {
  float t = std::max(2.0f, radius / 8);
  canvas.ring(cx, cy, radius, t, c);
  // Each tick runs from 0.55 to 1.3 radii from the centre, so it crosses the ring.
  canvas.fill_rect(cx - t / 2, cy - radius * 1.3f, cx + t / 2, cy - radius * 0.55f, c);
  canvas.fill_rect(cx - t / 2, cy + radius * 0.55f, cx + t / 2, cy + radius * 1.3f, c);
  canvas.fill_rect(cx - radius * 1.3f, cy - t / 2, cx - radius * 0.55f, cy + t / 2, c);
  canvas.fill_rect(cx + radius * 0.55f, cy - t / 2, cx + radius * 1.3f, cy + t / 2, c);
  // Thickness is twice the radius, so the band reaches the centre and forms a solid disc of radius
  // 1.2t.
  canvas.ring(cx, cy, t * 0.6f, t * 1.2f, c);
}

void draw_icon(Canvas& canvas, Colour background, Colour accent, const std::string& title) {
  float w = float(canvas.width()), h = float(canvas.height());
  canvas.rounded_rect(0, 0, w, h, w * 0.18f, background, scaled(background, 0.55f));
  Colour faint = accent;
  faint.a = 0.55f;
  emblem(canvas, w / 2, h / 2, w * 0.3f, faint);
  float scale = std::max(1.0f, std::floor(w / 20));
  // Drawn last to lie over the emblem. Going up 3.5 units centres letters taken as seven units
  // tall.
  canvas.text(initials(title), w / 2, h / 2 - 3.5f * scale, scale, kWhite);
}

// The scale (pixels per font unit) at which `text` fits in `width` pixels, at most `largest`.
float fitting_scale(const std::string& text, float width, float largest) {
  float units = float(stb_easy_font_width(const_cast<char*>(text.c_str())));
  // Whole scales keep font units on whole pixels: 90 units in 320 pixels give 3. The inner max
  // avoids dividing by zero for empty text; the outer one holds the scale at 1 even if the text is
  // then wider than `width`.
  return std::max(1.0f, std::min(largest, std::floor(width / std::max(1.0f, units))));
}

void draw_card(Canvas& canvas, Colour background, Colour accent, const std::string& title) {
  float w = float(canvas.width()), h = float(canvas.height());
  canvas.rounded_rect(0, 0, w, h, 0, scaled(background, 1.1f), scaled(background, 0.35f));
  // The title over as many lines as it takes at the title scale.
  float scale = std::max(2.0f, std::floor(w / 80));
  // The wrap limit in font units: a 480-pixel card has scale 6, so 408 / 6 = 68 units.
  float line_units = w * 0.85f / scale;
  std::vector<std::string> lines;
  std::istringstream words(title);
  std::string word, line;
  while (words >> word) {
    std::string longer = line.empty() ? word : line + " " + word;
    // A word too wide by itself still gets its own line, since an empty line accepts anything;
    // fitting_scale then shrinks it as far as scale 1.
    if (!line.empty() && stb_easy_font_width(const_cast<char*>(longer.c_str())) > line_units) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
  }
  // The loop stores a line only when the next word overflows it, so the last one is added here.
  if (!line.empty()) lines.push_back(line);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Line spacing uses the common title scale, so a shrunken line does not shift those after it.
    canvas.text(lines[i], w / 2, h * 0.07f + float(i) * 11 * scale, fitting_scale(lines[i], w * 0.9f, scale), kWhite);
  }
  emblem(canvas, w / 2, h * 0.52f, w * 0.22f, accent);
  float bw = w * 0.7f, bh = h * 0.1f, by = h * 0.8f;
  // A radius of half the height gives the button semicircular ends.
  canvas.rounded_rect(w / 2 - bw / 2, by, w / 2 + bw / 2, by + bh, bh / 2, accent, scaled(accent, 0.75f));
  const std::string install = "INSTALL NOW";
  float button_scale = fitting_scale(install, bw * 0.8f, std::floor(bh / 12));
  canvas.text(install, w / 2, by + bh / 2 - 3.5f * button_scale, button_scale, scaled(background, 0.6f));
}

// Callback for stb's PNG writer; `context` is the vector main passes. It appends, so output
// arriving in several pieces stays in order.
void write_bytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  const auto* bytes = static_cast<const unsigned char*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sample_images LIST OUT_DIR\n");
    return 1;
  }
  std::ifstream list(argv[1]);
  if (!list) {
    std::fprintf(stderr, "sample_images: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string line;
  int number = 0;
  while (std::getline(list, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string package, size, background_hex, accent_hex, title, word;
    fields >> package >> size >> background_hex >> accent_hex;
    while (fields >> word) title += (title.empty() ? "" : " ") + word;
    int width = 0, height = 0;
    char by = 0;
    std::istringstream size_fields(size);
    Colour background, accent;
    // "320x480" reads as 320, 'x', 480. Missing fields stay empty and fail these checks too. The
    // 2048 limit caps a canvas at 64 MiB, at 16 bytes a pixel.
    if (!(size_fields >> width >> by >> height) || by != 'x' || width < 16 || height < 16 || width > 2048 ||
        height > 2048 || !parse_colour(background_hex, background) || !parse_colour(accent_hex, accent) ||
        title.empty()) {
      std::fprintf(stderr, "sample_images: %s:%d: expected <package> <w>x<h> <rrggbb> <rrggbb> <title>\n", argv[1],
                   number);
      return 1;
    }
    Canvas canvas(width, height);
    // Both sides must be at most 128: 128x128 is an icon, 128x129 a card.
    if (width <= 128 && height <= 128) {
      draw_icon(canvas, background, accent, title);
    } else {
      draw_card(canvas, background, accent, title);
    }
    std::vector<unsigned char> png;
    std::vector<unsigned char> pixels = canvas.rgba();
    if (!stbi_write_png_to_func(write_bytes, &png, width, height, 4, pixels.data(), width * 4)) {
      std::fprintf(stderr, "sample_images: cannot encode %s\n", package.c_str());
      return 1;
    }
    std::string path = std::string(argv[2]) + "/" + package + ".png";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // A failed open also leaves the stream in a failed state, so this one test covers opening and
    // writing, including a missing OUT_DIR, which is not created.
    if (!out) {
      std::fprintf(stderr, "sample_images: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
