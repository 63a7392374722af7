/*
 * Produces the simulator's sample content: conflicting text triples, short documents, generated
 * photos and a video file. Each photo is drawn pixel by pixel from a per-scene palette and encoded
 * as PNG twice, once full size and once as a thumbnail with the same 3:2 proportions, so both show
 * the same picture. The video is a fixed 24-byte header followed by deterministic filler. Every
 * function returns the same bytes on every call.
 */
#include "sample_content.h"

#include <algorithm>
#include <cmath>

#include "png_writer.h"

namespace workspace_sim::sample {
namespace {

constexpr std::uint32_t kPhotoWidth = 960, kPhotoHeight = 640;
constexpr std::uint32_t kThumbWidth = 192, kThumbHeight = 128;

struct Palette {
  Rgb sky_top, sky_horizon, ground_near, ground_far, sun;
  // Positions and sizes are fractions of the image. For example, a horizon of 0.58 puts the base
  // skyline 58% of the way down.
  double horizon;              ///< 0..1 from the top
  double sun_x, sun_y, sun_r;  ///< in image fractions
  double ridge;                ///< height of the skyline waves (0: a flat horizon)
  const char* name;
};

Palette palette(Scene scene) {
  switch (scene) {
    case Scene::Harbour:
      return {{40, 90, 170},
              {150, 200, 235},
              {20, 60, 110},
              {40, 110, 160},
              {255, 240, 190},
              0.58,
              0.72,
              0.28,
              0.07,
              0.0,
              "harbour.png"};
    case Scene::Meadow:
      return {{70, 140, 220},
              {190, 225, 245},
              {60, 120, 40},
              {130, 180, 70},
              {255, 250, 220},
              0.55,
              0.2,
              0.2,
              0.06,
              0.04,
              "meadow.png"};
    case Scene::Sunset:
      return {{60, 40, 110}, {250, 150, 80}, {40, 30, 50}, {120, 60, 70}, {255, 210, 120}, 0.62,
              0.5,           0.55,           0.11,         0.02,          "sunset.png"};
    case Scene::Mountains:
      return {{90, 140, 200},
              {220, 230, 240},
              {70, 80, 90},
              {150, 160, 170},
              {255, 255, 255},
              0.5,
              0.8,
              0.18,
              0.05,
              0.14,
              "mountains.png"};
  }
  // Reached only for a value outside the enum, which is then drawn as the harbour.
  return palette(Scene::Harbour);
}

Rgb mix(Rgb a, Rgb b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  // The bytes are promoted to int, so a negative difference is fine. Because `t` is clamped, the
  // result stays within 0..255. For example, mixing 0 and 255 at 0.5 gives lround(127.5) = 128.
  auto lerp = [t](std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint8_t>(std::lround(x + (y - x) * t));
  };
  return {lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b)};
}

Rgb scene_pixel(const Palette& p, double u, double v) {
  // The ridge pulls the skyline upward by between 0 and `ridge`. A ridge of 0, as in the harbour
  // scene, keeps it flat at `horizon`.
  double skyline = p.horizon - p.ridge * (0.5 + 0.5 * std::sin(u * 9.0) * std::cos(u * 3.7));
  // Horizontal distance is scaled by 1.5, the 960/640 aspect ratio, so the sun comes out round
  // rather than stretched in the wider dimension.
  double dx = (u - p.sun_x) * 1.5, dy = v - p.sun_y;
  double sun = std::sqrt(dx * dx + dy * dy);
  if (v < skyline) {
    Rgb sky = mix(p.sky_top, p.sky_horizon, v / skyline);
    if (sun < p.sun_r) return p.sun;
    // The halo blends from 60% sun at the rim to plain sky at 1.5 radii outside it. For the
    // harbour's radius of 0.07, the sun has fully faded into the sky at a distance of 0.175.
    return mix(p.sun, sky, std::min(1.0, (sun - p.sun_r) / (p.sun_r * 1.5)) * 0.6 + 0.4);
  }
  // Depth runs from 0 at the skyline to 1 at the bottom edge. The ripple then adds at most 15% of
  // the far colour.
  double depth = (v - skyline) / (1.0 - skyline);
  Rgb ground = mix(p.ground_far, p.ground_near, depth);
  double ripple = 0.5 + 0.5 * std::sin(v * 160.0 + std::sin(u * 20.0) * 3.0);
  return mix(ground, p.ground_far, ripple * 0.15);
}

std::string render(const Palette& p, std::uint32_t w, std::uint32_t h) {
  return encode_png(w, h, [&](std::uint32_t x, std::uint32_t y) {
    // Each pixel is sampled at its centre, so the result does not depend on the image size.
    return scene_pixel(p, (x + 0.5) / w, (y + 0.5) / h);
  });
}

}  // namespace

ConflictTexts meeting_notes() {
  std::string head = "Meeting notes: spring planning\n\n";
  std::string tail =
      "- Timeline: beta in April, release in May\n- Open questions: translations\n"
      "- Next meeting: Thursday at ten\n";
  // The returned texts are base, current and incoming. Current changes only the attendee line and
  // incoming changes only the next-meeting line, so the two edits never touch the same line.
  return {
      head + "- Attendees: Ada, Grace, Alan\n- Budget: approved as drafted\n\n" + tail,
      head + "- Attendees: Ada, Grace, Alan, Margaret\n- Budget: approved as drafted\n\n" + tail,
      head + "- Attendees: Ada, Grace, Alan\n- Budget: approved as drafted\n\n" +
          "- Timeline: beta in April, release in May\n- Open questions: translations\n"
          "- Next meeting: Friday at nine, room 4\n",
  };
}

ConflictTexts overlapping_notes() {
  std::string head = "Release checklist\n\n";
  std::string tail = "\n- Sign the packages\n- Announce the release\n";
  // All three texts differ in the same freeze line, so the two edits collide.
  return {head + "- Freeze on the 3rd\n" + tail, head + "- Freeze on the 5th\n" + tail,
          head + "- Freeze on the 10th, after the audit\n" + tail};
}

std::vector<std::pair<std::string, std::string>> documents() {
  return {
      {"Project plan.txt",
       "Project plan\n\n1. Research the archive formats\n2. Draft the sharing flows\n"
       "3. Usability sessions in March\n"},
      {"Design brief.txt",
       "Design brief: the workspace window\n\nGoals: calm, fast, obvious state.\n"
       "Every badge must explain itself when hovered.\n"},
      {"Budget 2025.csv", "item,quarter,amount\nhosting,Q1,1200\nhosting,Q2,1200\ntravel,Q2,800\n"},
      {"Quarterly report.md", "# Quarterly report\n\nRevenue grew by 12 %.\n"},
  };
}

std::string project_plan_revision() {
  return "Project plan\n\n1. Research the archive formats\n2. Draft the sharing flows\n"
         "3. Usability sessions in March\n4. Accessibility review with Alan\n";
}

std::string checklist() {
  return "Passport\nCharger\nTickets (printed)\n";
}

Photo photo(Scene scene) {
  auto p = palette(scene);
  Photo out;
  out.name = p.name;
  out.image = render(p, kPhotoWidth, kPhotoHeight);
  out.thumbnail = render(p, kThumbWidth, kThumbHeight);
  // The properties describe the full-size image, not the thumbnail.
  out.properties.schema_version = 1;
  out.properties.image_width = kPhotoWidth;
  out.properties.image_height = kPhotoHeight;
  out.properties.codec = "png";
  return out;
}

// The literal contains zero bytes, so its length of 24 is passed explicitly. Without it, the
// string would end at the first zero byte.
std::string video_bytes() {
  // An MP4 file type box, then filler: enough bytes for a download that can be watched.
  std::string out(
      "\x00\x00\x00\x18"
      "ftypisom\x00\x00\x02\x00"
      "isomiso2",
      24);
  out.reserve(2u << 20);
  // The filler comes from a fixed seed, using the top byte of each step. Every call yields the
  // same 2 MiB (2,097,152 bytes).
  std::uint32_t state = 0x9E3779B9u;
  while (out.size() < (2u << 20)) {
    state = state * 1664525u + 1013904223u;
    out.push_back(static_cast<char>(state >> 24));
  }
  return out;
}

// These facts are declared, not read from `video_bytes`: 1920×1080, 94 seconds, h264 in mp4.
collab_types::FilePropertiesV1 video_properties() {
  collab_types::FilePropertiesV1 p;
  p.schema_version = 1;
  p.image_width = 1920;
  p.image_height = 1080;
  p.duration_ms = 94'000;
  p.codec = "h264";
  p.container = "mp4";
  return p;
}

}  // namespace workspace_sim::sample
