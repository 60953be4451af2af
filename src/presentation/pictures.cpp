/*
 * Paints every picture by layering filled and stroked shapes on a new square image, so the order
 * of calls matters: later shapes cover earlier ones. Coordinates are designed on a fixed grid, 128
 * units for eyes, faces and stroke marks and 256 for the icons, and the factor s turns them into
 * pixels of the requested size. The y axis points up. EyeOfCue builds on Eye, and FaceOfCue
 * samples the result of EyeOfCue; the other pictures stand alone.
 */
#include "presentation/pictures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sb::presentation::pictures {
namespace {

using platform::ShapeImage;

constexpr float kPi = 3.14159265f;
const vec4 kInk(0.09f, 0.09f, 0.16f, 1.0f);
const vec4 kWhite(1.0f);

/// Points on an arc of `radius` around `c` from angle a0 to a1 (radians).
std::vector<vec2> Arc(vec2 c, float radius, float a0, float a1, int steps) {
  // Both ends are included, so 32 steps give 33 points. Angles grow counter-clockwise, and steps
  // must be positive because it is the divisor.
  std::vector<vec2> pts;
  for (int k = 0; k <= steps; ++k) {
    float a = a0 + (a1 - a0) * static_cast<float>(k) / static_cast<float>(steps);
    pts.push_back(c + radius * vec2(std::cos(a), std::sin(a)));
  }
  return pts;
}

/// `points` scaled by `s` (designed on a 256 grid) and moved by `o`.
std::vector<vec2> Scaled(std::vector<vec2> points, float s, vec2 o = vec2(0.0f)) {
  // The offset is added after scaling, so it is in pixels of the picture and not in grid units.
  for (vec2& p : points) p = p * s + o;
  return points;
}

}  // namespace

ShapeImage Eye(int size) {
  const float s = static_cast<float>(size) / 128.0f;
  const vec2 c(64.0f * s);
  ShapeImage img(size, size);
  img.FillCircle(c, 61.0f * s, kInk);
  img.FillCircle(c, 53.0f * s, kWhite);
  // The glint is placed relative to the pupil, so moving the pupil takes it along. At 13.5 units
  // off the pupil's centre with radius 9 it stays inside the pupil's 29.
  const vec2 pupil = c + vec2(3.0f, -7.0f) * s;
  img.FillCircle(pupil, 29.0f * s, kInk);
  img.FillCircle(pupil + vec2(-9.0f, 10.0f) * s, 9.0f * s, kWhite);
  return img;
}

ShapeImage EyeOfCue(ShapeCue cue, int size) {
  const float s = static_cast<float>(size) / 128.0f;
  const vec2 c(64.0f * s);
  switch (cue) {
    case ShapeCue::Round:
      break;
    case ShapeCue::Lidded: {
      // The round eye with a heavy lid over its upper part.
      ShapeImage img = Eye(size);
      // The arc runs from the right over the top to the left; the two added points bring the lid's
      // lower edge to 4 units above the centre. The pupil reaches from 36 below the centre to 22
      // above it, so its lower part stays visible.
      std::vector<vec2> lid = Arc(c, 61.0f * s, 0.0f, kPi, 32);
      lid.push_back(c + vec2(-61.0f, 4.0f) * s);
      lid.push_back(c + vec2(61.0f, 4.0f) * s);
      img.FillPolygon(lid, kInk);
      // The lid and the pupil are both kInk, so without this lighter line the two would merge into
      // one dark shape.
      img.StrokePolyline({c + vec2(-58.0f, 4.0f) * s, c + vec2(58.0f, 4.0f) * s}, 7.0f * s,
                         vec4(0.35f, 0.3f, 0.42f, 1.0f));
      return img;
    }
    case ShapeCue::Dark: {
      ShapeImage img(size, size);
      img.FillCircle(c, 61.0f * s, kWhite);
      img.FillCircle(c, 52.0f * s, kInk);
      img.FillCircle(c + vec2(-17.0f, 18.0f) * s, 15.0f * s, kWhite);
      img.FillCircle(c + vec2(17.0f, -16.0f) * s, 7.0f * s, kWhite);
      return img;
    }
    case ShapeCue::Closed: {
      ShapeImage img(size, size);
      // The dark bar is inset by 8 units on each side and its corner radius drops by the same 8,
      // from 20 to 12, which keeps the white rim equally wide round the corners.
      img.FillRoundedRect(vec2(8.0f, 44.0f) * s, vec2(120.0f, 84.0f) * s, 20.0f * s, kWhite);
      img.FillRoundedRect(vec2(16.0f, 52.0f) * s, vec2(112.0f, 76.0f) * s, 12.0f * s, kInk);
      return img;
    }
  }
  // Round ends here, as does a value that has no case above.
  return Eye(size);
}

ShapeImage FaceOfCue(ShapeCue cue, int size) {
  const float s = static_cast<float>(size) / 128.0f;
  ShapeImage img(size, size);
  img.FillCircle(vec2(64.0f) * s, 62.0f * s, kInk);
  img.FillCircle(vec2(64.0f) * s, 56.0f * s, kWhite);
  // The eye is painted at 32 pixels whatever the face's size, so the index arithmetic below relies
  // on this number. A face of 128 copies it one to one; a face of 256 repeats each eye pixel in a
  // 2 by 2 block.
  const ShapeImage eye = EyeOfCue(cue, 32);
  // The eyes, copied in at a quarter of the face each.
  for (int e = 0; e < 2; ++e) {
    // On the 128 grid the eyes span 30 to 62 and 66 to 98, which is symmetric about the face's
    // centre at 64. Changing one start means changing the other.
    const int ox = static_cast<int>((e == 0 ? 30.0f : 66.0f) * s);
    const int oy = static_cast<int>(52.0f * s);
    const int side = static_cast<int>(32.0f * s);
    for (int j = 0; j < side; ++j) {
      for (int i = 0; i < side; ++i) {
        // Multiplying before dividing keeps the integer index from collapsing to 0. As i stays
        // below side, the result stays within 0 to 31: with side 64, i = 63 reads column 31.
        const vec4 c = eye.At(i * 32 / std::max(side, 1), j * 32 / std::max(side, 1));
        // Pixels outside the eye's shape are skipped, so the white face shows there.
        if (c.a <= 0.0f) continue;
        img.FillRoundedRect(vec2(static_cast<float>(ox + i), static_cast<float>(oy + j)),
                            vec2(static_cast<float>(ox + i + 1), static_cast<float>(oy + j + 1)), 0.0f, c);
      }
    }
  }
  return img;
}

ShapeImage HappyEye(int size) {
  const float s = static_cast<float>(size) / 128.0f;
  ShapeImage img(size, size);
  // The angles are symmetric about straight up, so the arc's ends are level, at about y = 58, and
  // its top is at y = 82.
  img.StrokePolyline(Arc(vec2(64.0f, 44.0f) * s, 38.0f * s, 0.12f * kPi, 0.88f * kPi, 24), 17.0f * s, kWhite);
  return img;
}

ShapeImage StrokeDot(int size) {
  const float s = static_cast<float>(size) / 128.0f;
  const vec2 c(64.0f * s);
  ShapeImage img(size, size);
  // The ring is the part of this translucent disc that the smaller white disc leaves uncovered, 9
  // units wide.
  img.FillCircle(c, 61.0f * s, vec4(kInk.r, kInk.g, kInk.b, 0.6f));
  img.FillCircle(c, 52.0f * s, kWhite);
  img.Ring(c, 30.0f * s, 8.0f * s, vec4(kInk.r, kInk.g, kInk.b, 0.45f));
  return img;
}

ShapeImage StrokeArrow(int size) {
  const float s = static_cast<float>(size) / 128.0f;
  ShapeImage img(size, size);
  // These points lie on the 128 grid; Scaled depends only on the factor it is given. The inner
  // outline keeps inside the outer one, with its tip at 110 against 124 and its notch at 58
  // against 48, which leaves the dark edge.
  const std::vector<vec2> outer = Scaled({{64, 124}, {124, 26}, {64, 48}, {4, 26}}, s);
  const std::vector<vec2> inner = Scaled({{64, 110}, {108, 36}, {64, 58}, {20, 36}}, s);
  img.FillPolygon(outer, vec4(kInk.r, kInk.g, kInk.b, 0.6f));
  img.FillPolygon(inner, kWhite);
  return img;
}

ShapeImage RestartIcon(int size) {
  const float s = static_cast<float>(size) / 256.0f;
  ShapeImage img(size, size);
  const vec2 c(128.0f * s, 124.0f * s);
  const float r = 76.0f * s;
  // The arc starts at about 50 degrees and runs 292 degrees counter-clockwise, leaving a gap of
  // about 68 degrees on the right for the arrow head.
  const float a0 = 0.28f * kPi;
  img.StrokePolyline(Arc(c, r, a0, a0 + 1.62f * kPi, 48), 30.0f * s, kWhite);
  // The head at the arc's start, pointing along the arc backwards (clockwise).
  const vec2 tip = c + r * vec2(std::cos(a0), std::sin(a0));
  const vec2 tangent(std::sin(a0), -std::cos(a0));
  const vec2 out(std::cos(a0), std::sin(a0));
  // The tip goes 44 units into the gap and the base 14 units back over the stroke, so head and arc
  // join without a seam.
  img.FillPolygon({tip + tangent * (44.0f * s), tip - tangent * (14.0f * s) + out * (40.0f * s),
                   tip - tangent * (14.0f * s) - out * (40.0f * s)},
                  kWhite);
  return img;
}

ShapeImage SkipIcon(int size) {
  const float s = static_cast<float>(size) / 256.0f;
  ShapeImage img(size, size);
  img.FillPolygon(Scaled({{40, 56}, {122, 128}, {40, 200}}, s), kWhite);
  // The same triangle moved right by 76. It starts at 116, before the first one's tip at 122, and
  // the bar starts at 196, before this tip at 198, so the three parts touch.
  img.FillPolygon(Scaled({{116, 56}, {198, 128}, {116, 200}}, s), kWhite);
  img.FillRoundedRect(vec2(196.0f, 56.0f) * s, vec2(222.0f, 200.0f) * s, 8.0f * s, kWhite);
  return img;
}

ShapeImage BulbIcon(int size) {
  const float s = static_cast<float>(size) / 256.0f;
  ShapeImage img(size, size);
  img.FillCircle(vec2(128.0f, 150.0f) * s, 66.0f * s, kWhite);
  // The neck's top corners lie inside the globe, so the two merge. Gaps of 6 and 2 units separate
  // the neck and the two base bars.
  img.FillPolygon(Scaled({{84, 112}, {172, 112}, {156, 76}, {100, 76}}, s), kWhite);
  img.FillRoundedRect(vec2(98.0f, 40.0f) * s, vec2(158.0f, 70.0f) * s, 10.0f * s, kWhite);
  img.FillRoundedRect(vec2(110.0f, 18.0f) * s, vec2(146.0f, 38.0f) * s, 9.0f * s, kWhite);
  return img;
}

ShapeImage VideoIcon(int size) {
  const float s = static_cast<float>(size) / 256.0f;
  ShapeImage img(size, size);
  img.FillRoundedRect(vec2(28.0f, 70.0f) * s, vec2(166.0f, 186.0f) * s, 22.0f * s, kWhite);
  // The triangle's tip at 160 lies inside the body, which ends at 166, so the two stay joined.
  img.FillPolygon(Scaled({{160, 128}, {228, 80}, {228, 176}}, s), kWhite);
  return img;
}

ShapeImage TickIcon(int size) {
  const float s = static_cast<float>(size) / 256.0f;
  ShapeImage img(size, size);
  img.StrokePolyline(Scaled({{52, 132}, {106, 78}, {204, 182}}, s), 38.0f * s, kWhite);
  return img;
}

ShapeImage TapIcon(int size) {
  const float s = static_cast<float>(size) / 256.0f;
  const vec2 c(128.0f * s);
  ShapeImage img(size, size);
  img.FillCircle(c, 34.0f * s, kWhite);
  img.Ring(c, 66.0f * s, 12.0f * s, vec4(1.0f, 1.0f, 1.0f, 0.8f));
  img.Ring(c, 100.0f * s, 8.0f * s, vec4(1.0f, 1.0f, 1.0f, 0.45f));
  return img;
}

ShapeImage StarIcon(int size) {
  const float s = static_cast<float>(size) / 256.0f;
  ShapeImage img(size, size);
  std::vector<vec2> pts;
  for (int k = 0; k < 10; ++k) {
    // Starting at a quarter turn puts the first point at the top. Steps of 36 degrees then
    // alternate outer and inner radius, which gives five points.
    float a = kPi / 2.0f + static_cast<float>(k) * kPi / 5.0f;
    float r = (k % 2 == 0 ? 118.0f : 50.0f) * s;
    // The star reaches 118 units up but only about 95 down, so its centre sits a little below the
    // middle at 128.
    pts.push_back(vec2(128.0f, 122.0f) * s + r * vec2(std::cos(a), std::sin(a)));
  }
  img.FillPolygon(pts, kWhite);
  return img;
}

ShapeImage ContinueIcon(int size) {
  const float s = static_cast<float>(size) / 256.0f;
  ShapeImage img(size, size);
  // The shaft stops at 196, short of the head's corner at 200. BackIcon is this picture mirrored,
  // x becoming 256 - x, so a change here belongs there too.
  img.StrokePolyline(Scaled({{40, 128}, {196, 128}}, s), 34.0f * s, kWhite);
  img.StrokePolyline(Scaled({{138, 70}, {200, 128}, {138, 186}}, s), 34.0f * s, kWhite);
  return img;
}

ShapeImage LevelsIcon(int size) {
  const float s = static_cast<float>(size) / 256.0f;
  ShapeImage img(size, size);
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      // Squares of 56 at a step of 66 leave gaps of 10. The last one ends at 34 + 132 + 56 = 222,
      // which leaves the same margin of 34 as at the start.
      const vec2 lo(34.0f + 66.0f * static_cast<float>(i), 34.0f + 66.0f * static_cast<float>(j));
      img.FillRoundedRect(lo * s, (lo + vec2(56.0f)) * s, 12.0f * s, kWhite);
    }
  }
  return img;
}

ShapeImage BackIcon(int size) {
  const float s = static_cast<float>(size) / 256.0f;
  ShapeImage img(size, size);
  img.StrokePolyline(Scaled({{216, 128}, {60, 128}}, s), 34.0f * s, kWhite);
  img.StrokePolyline(Scaled({{118, 70}, {56, 128}, {118, 186}}, s), 34.0f * s, kWhite);
  return img;
}

ShapeImage PencilIcon(int size) {
  const float s = static_cast<float>(size) / 256.0f;
  ShapeImage img(size, size);
  // A pencil at 45 degrees: the body, the bare wood and the lead at the
  // bottom left.
  img.FillPolygon(Scaled({{92, 56}, {200, 164}, {164, 200}, {56, 92}}, s), kWhite);
  img.FillPolygon(Scaled({{56, 92}, {92, 56}, {40, 40}}, s), kWhite);
  // The cap starts on the same diagonal where the body ends, x + y = 364, but is 6 units wider in
  // x and y at each side.
  img.FillPolygon(Scaled({{206, 158}, {222, 174}, {174, 222}, {158, 206}}, s), kWhite);
  return img;
}

ShapeImage LockIcon(int size) {
  const float s = static_cast<float>(size) / 256.0f;
  ShapeImage img(size, size);
  img.StrokePolyline(Arc(vec2(128.0f, 132.0f) * s, 50.0f * s, 0.0f, kPi, 24), 26.0f * s, kWhite);
  // The body reaches up to 140 and so covers the shackle's ends at 132. The keyhole has to come
  // after it to show.
  img.FillRoundedRect(vec2(56.0f, 30.0f) * s, vec2(200.0f, 140.0f) * s, 20.0f * s, kWhite);
  img.FillCircle(vec2(128.0f, 92.0f) * s, 18.0f * s, kInk);
  return img;
}

ShapeImage GoalIcon(GameType type, int size) {
  const float s = static_cast<float>(size) / 256.0f;
  ShapeImage img(size, size);
  switch (type) {
    case GameType::Reach:
      img.FillCircle(vec2(84.0f, 128.0f) * s, 54.0f * s, kWhite);
      img.Ring(vec2(172.0f, 128.0f) * s, 46.0f * s, 16.0f * s, kWhite);
      break;
    case GameType::Fit:
      // The polyline is not closed: it runs down the left side, along the bottom and up the right,
      // so the frame is open at the top.
      img.StrokePolyline(Scaled({{36, 220}, {36, 36}, {220, 36}, {220, 220}}, s), 18.0f * s, kWhite);
      img.FillCircle(vec2(128.0f, 100.0f) * s, 52.0f * s, kWhite);
      break;
    case GameType::Descent:
      img.FillCircle(vec2(128.0f, 196.0f) * s, 44.0f * s, kWhite);
      img.StrokePolyline(Scaled({{128, 140}, {128, 40}}, s), 24.0f * s, kWhite);
      img.StrokePolyline(Scaled({{86, 82}, {128, 40}, {170, 82}}, s), 24.0f * s, kWhite);
      break;
  }
  return img;
}

ShapeImage GearIcon(int size) {
  const float s = static_cast<float>(size) / 256.0f;
  const vec2 c(128.0f * s);
  ShapeImage img(size, size);
  // Eight teeth, each a trapezoid from the rim outwards.
  for (int k = 0; k < 8; ++k) {
    const float a = static_cast<float>(k) * kPi / 4.0f;
    // u points outwards and v across the tooth, so one set of numbers serves all eight: half as
    // wide as 48 at the root, narrowing to 17 either side at the tip.
    const vec2 u(std::cos(a), std::sin(a));
    const vec2 v(-u.y, u.x);
    img.FillPolygon({c + u * (70.0f * s) - v * (24.0f * s), c + u * (112.0f * s) - v * (17.0f * s),
                     c + u * (112.0f * s) + v * (17.0f * s), c + u * (70.0f * s) + v * (24.0f * s)},
                    kWhite);
  }
  img.Ring(c, 62.0f * s, 36.0f * s, kWhite);
  return img;
}

ShapeImage SoundOffIcon(int size) {
  const float s = static_cast<float>(size) / 256.0f;
  ShapeImage img(size, size);
  img.FillRoundedRect(vec2(24.0f, 96.0f) * s, vec2(72.0f, 160.0f) * s, 6.0f * s, kWhite);
  // The cone starts at 64, inside the box that ends at 72, so both read as one loudspeaker.
  img.FillPolygon(Scaled({{64, 96}, {132, 44}, {132, 212}, {64, 160}}, s), kWhite);
  img.StrokePolyline(Scaled({{160, 92}, {224, 164}}, s), 24.0f * s, kWhite);
  img.StrokePolyline(Scaled({{160, 164}, {224, 92}}, s), 24.0f * s, kWhite);
  return img;
}

ShapeImage CloseIcon(int size) {
  const float s = static_cast<float>(size) / 256.0f;
  ShapeImage img(size, size);
  img.StrokePolyline(Scaled({{60, 60}, {196, 196}}, s), 34.0f * s, kWhite);
  img.StrokePolyline(Scaled({{60, 196}, {196, 60}}, s), 34.0f * s, kWhite);
  return img;
}

}  // namespace sb::presentation::pictures
