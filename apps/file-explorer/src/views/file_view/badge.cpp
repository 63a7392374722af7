/*
 * Chooses and draws the badges on an item's icon. badge_state turns an entry's availability
 * projection, or failing that its sync state, into one BadgeState. draw_badge first clears a
 * background-coloured halo (badge_ground), then fills a Glyph with the d × d square, colour and
 * ring, and hands it to the drawing routine for that state. Settled states get a filled disc with
 * the mark cut out in the background colour; pending ones get an outlined ring. The shared badge
 * is drawn on its own through the same halo step, at the icon's other corner.
 */
#include "views/file_view/badge.h"

#include "model/collab_state.h"
#include "sys/overloaded.h"

namespace files::views {

using vask_ui::Color;
using vask_ui::Path;
using vask_ui::Point;
using vask_ui::Rect;

// The order decides which state wins: an error first, then any active transfer phase, then
// residency; sync_state is read only when there is no availability.
std::optional<BadgeState> badge_state(const model::FileEntry& entry) {
  if (entry.availability) {
    const auto& a = *entry.availability;
    // An error outranks any phase, so a stalled upload with an error shows Failed, not Uploading.
    if (a.transfer.last_error) return BadgeState::Failed;
    switch (a.transfer.phase) {
      case collab_types::TransferPhase::Queued:
        return BadgeState::Queued;
      case collab_types::TransferPhase::Downloading:
        return BadgeState::Downloading;
      case collab_types::TransferPhase::Uploading:
        return BadgeState::Uploading;
      case collab_types::TransferPhase::Verifying:
        return BadgeState::Verifying;
      // Idle means no transfer, so the badge falls through to where the content resides.
      case collab_types::TransferPhase::Idle:
        break;
    }
    return std::visit(
        sys::Overloaded{
            [](const collab_types::ResidencyNotResident&) { return BadgeState::OnlineOnly; },
            [](const collab_types::ResidencyPartial&) { return BadgeState::PartlyLocal; },
            [](const collab_types::ResidencyResident&) { return BadgeState::Local; },
        },
        a.residency);
  }
  // Read only for entries without an availability projection.
  if (entry.sync_state) {
    switch (*entry.sync_state) {
      case model::SyncState::Local:
        return BadgeState::Local;
      case model::SyncState::Projected:
        return BadgeState::OnlineOnly;
      case model::SyncState::Downloading:
        return BadgeState::Downloading;
    }
  }
  // Neither source set: no badge at all.
  return std::nullopt;
}

namespace {

// One hue per meaning: green for content on this device, blue for what lives in the cloud,
// violet for transfers in flight, amber for waiting or checking, red for failure.
Color badge_color(BadgeState state) {
  // Downloading and Uploading share one colour, as do Queued and Verifying; the glyph tells them
  // apart.
  switch (state) {
    case BadgeState::Local:
      return Color::rgb(0x2E7D32);
    case BadgeState::OnlineOnly:
      return Color::rgb(0x1E6FD9);
    case BadgeState::PartlyLocal:
      return Color::rgb(0x2B8A8A);
    case BadgeState::Downloading:
    case BadgeState::Uploading:
      return Color::rgb(0x6A4FD8);
    case BadgeState::Queued:
    case BadgeState::Verifying:
      return Color::rgb(0xB26A00);
    case BadgeState::Failed:
      return Color::rgb(0xC62828);
  }
  // Reached only for a value outside the listed enumerators.
  return Color::rgb(0x5F6670);
}

// The shaft runs from 22% to 78% of the height and each head arm spans 24% of the width. For a 20
// by 20 box at the origin, a down arrow goes from (10, 4.4) to (10, 15.6), with arms from (5.2,
// 10.8) and (14.8, 10.8) meeting at its tip.
Path arrow(Rect r, bool down) {
  float cx = (r.x0 + r.x1) / 2;
  float top = r.y0 + r.height() * 0.22f, bottom = r.y1 - r.height() * 0.22f;
  float head = r.width() * 0.24f;
  Path p;
  if (down) {
    p.move_to({cx, top}).line_to({cx, bottom});
    p.move_to({cx - head, bottom - head}).line_to({cx, bottom}).line_to({cx + head, bottom - head});
  } else {
    p.move_to({cx, bottom}).line_to({cx, top});
    p.move_to({cx - head, top + head}).line_to({cx, top}).line_to({cx + head, top + head});
  }
  return p;
}

/// Where one badge's glyph is drawn and with what.
struct Glyph {
  vask_ui::Canvas& canvas;
  // The badge's d × d square; every glyph places its points as fractions of d from its corner.
  Rect box;
  Point center;
  float d;
  float stroke;
  Color color;
  // Colour of marks cut into a filled disc, the same as the halo, so they read as holes.
  Color background;
  // The circle inscribed in box; draw_badge sets it before dispatch.
  Path ring;
};

// A tick through 28%, 44% and 74% of d across, stroked in the background colour over the filled
// disc.
void draw_local(Glyph& g) {
  g.canvas.fill_path(g.ring, g.color);
  Path tick;
  tick.move_to({g.box.x0 + g.d * 0.28f, g.box.y0 + g.d * 0.52f})
      .line_to({g.box.x0 + g.d * 0.44f, g.box.y0 + g.d * 0.68f})
      .line_to({g.box.x0 + g.d * 0.74f, g.box.y0 + g.d * 0.36f});
  g.canvas.stroke_path(tick, g.background, g.stroke);
}

// The only glyph drawn without its ring: just the cloud's outline, with its base at 70% of d.
void draw_cloud(Glyph& g) {
  // A small cloud: three bumps over a flat base.
  const Rect& b = g.box;
  const float d = g.d;
  Path cloud;
  const float y = b.y0 + d * 0.70f;
  cloud.move_to({b.x0 + d * 0.18f, y})
      .quad_to({b.x0 + d * 0.05f, b.y0 + d * 0.48f}, {b.x0 + d * 0.30f, b.y0 + d * 0.45f})
      .quad_to({b.x0 + d * 0.40f, b.y0 + d * 0.18f}, {b.x0 + d * 0.62f, b.y0 + d * 0.35f})
      .quad_to({b.x0 + d * 0.95f, b.y0 + d * 0.38f}, {b.x0 + d * 0.82f, y})
      .close();
  g.canvas.stroke_path(cloud, g.color, g.stroke);
}

// The curve leaves the top centre, bulges to 0.05d left of the box and returns to the bottom
// centre; close runs back up the centre line, which fills the left half.
void draw_partly_local(Glyph& g) {
  g.canvas.stroke_path(g.ring, g.color, g.stroke);
  Path lower;
  lower.move_to({g.center.x, g.box.y0})
      .cubic_to({g.box.x0 - g.d * 0.05f, g.box.y0}, {g.box.x0 - g.d * 0.05f, g.box.y1},
                {g.center.x, g.box.y1})
      .close();
  g.canvas.fill_path(lower, g.color);
}

// Clock hands: one up to 25% of d from the top, one right to 70% across.
void draw_queued(Glyph& g) {
  g.canvas.stroke_path(g.ring, g.color, g.stroke);
  Path hands;
  hands.move_to({g.center.x, g.box.y0 + g.d * 0.25f})
      .line_to(g.center)
      .line_to({g.box.x0 + g.d * 0.70f, g.center.y});
  g.canvas.stroke_path(hands, g.color, g.stroke);
}

// Three dots at 30%, 50% and 70% across, each with a radius of 6% of d, gathered in one path and
// filled once.
void draw_verifying(Glyph& g) {
  g.canvas.stroke_path(g.ring, g.color, g.stroke);
  Path dots;
  for (float fx : {0.3f, 0.5f, 0.7f}) {
    const float r = g.d * 0.06f;
    dots.ellipse(
        {g.box.x0 + g.d * fx - r, g.center.y - r, g.box.x0 + g.d * fx + r, g.center.y + r});
  }
  g.canvas.fill_path(dots, g.color);
}

// An exclamation mark: a bar from 24% to 58% of d and a very short segment at 74–76% for the dot,
// both cut out of the filled disc.
void draw_failed(Glyph& g) {
  g.canvas.fill_path(g.ring, g.color);
  Path mark;
  mark.move_to({g.center.x, g.box.y0 + g.d * 0.24f}).line_to({g.center.x, g.box.y0 + g.d * 0.58f});
  mark.move_to({g.center.x, g.box.y0 + g.d * 0.74f}).line_to({g.center.x, g.box.y0 + g.d * 0.76f});
  g.canvas.stroke_path(mark, g.background, g.stroke);
}

/// Clears a halo around a badge of diameter `d` at `center`, so that it reads over any icon,
/// and returns the badge's square.
Rect badge_ground(vask_ui::Canvas& canvas, Point center, float d, const vask_ui::Theme& theme) {
  // Halo radius 0.62d against a badge radius of 0.5d leaves a 0.12d rim; with d = 20 that is 12.4
  // against 10.
  const float halo = 0.62f * d;
  Path disc;
  disc.ellipse({center.x - halo, center.y - halo, center.x + halo, center.y + halo});
  canvas.fill_path(disc, theme.content_background);
  return Rect{center.x - d / 2, center.y - d / 2, center.x + d / 2, center.y + d / 2};
}

}  // namespace

void draw_badge(vask_ui::Canvas& canvas, BadgeState state, Point center, float d, float stroke,
                const vask_ui::Theme& theme) {
  // The halo is filled first so the glyph lands on it and not on the icon underneath.
  const Rect box = badge_ground(canvas, center, d, theme);
  Glyph g{canvas, box, center, d, stroke, badge_color(state), theme.content_background, {}};
  g.ring.ellipse(box);
  // Every glyph sits in a circle: filled for settled states, outlined while work is pending.
  switch (state) {
    case BadgeState::Local:
      return draw_local(g);
    case BadgeState::OnlineOnly:
      return draw_cloud(g);
    case BadgeState::PartlyLocal:
      return draw_partly_local(g);
    case BadgeState::Downloading:
    // Both use the ring plus an arrow; the arrow points down only for Downloading.
    case BadgeState::Uploading:
      canvas.stroke_path(g.ring, g.color, stroke);
      canvas.stroke_path(arrow(box, state == BadgeState::Downloading), g.color, stroke);
      return;
    case BadgeState::Queued:
      return draw_queued(g);
    case BadgeState::Verifying:
      return draw_verifying(g);
    case BadgeState::Failed:
      return draw_failed(g);
  }
}

// No share projection, or no active grant in it, means not shared.
bool is_shared(const model::FileEntry& entry) {
  return entry.share && model::active_grant_count(*entry.share) > 0;
}

void draw_shared_badge(vask_ui::Canvas& canvas, Point center, float d,
                       const vask_ui::Theme& theme) {
  const Rect box = badge_ground(canvas, center, d, theme);
  Path ring;
  ring.ellipse(box);
  // Magenta: no other badge uses it.
  canvas.fill_path(ring, Color::rgb(0xAD1457));
  // A person: a head over the curve of the shoulders, apart enough to read at list size.
  Path person;
  // The head spans 17% to 51% of d from the top and the shoulders start at 58%; the 0.07d gap
  // keeps them apart.
  const float r = d * 0.17f;
  person.ellipse({center.x - r, box.y0 + d * 0.17f, center.x + r, box.y0 + d * 0.17f + 2 * r});
  const float w = d * 0.30f, top = box.y0 + d * 0.58f, bottom = box.y0 + d * 0.84f;
  person.move_to({center.x - w, bottom})
      .cubic_to({center.x - w, top - d * 0.02f}, {center.x + w, top - d * 0.02f},
                {center.x + w, bottom})
      .close();
  // The person is cut out in the background colour so it shows through the magenta disc.
  canvas.fill_path(person, theme.content_background);
}

}  // namespace files::views
