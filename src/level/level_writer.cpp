/*
 * Turns a level record and its node tree into JSON text in one depth-first pass. Record writes the
 * top-level keys and passes the root to Node, which calls itself for the children, while small
 * free functions format numbers, strings and paths. Everything is appended to one shared string,
 * so the order of the calls is the order of the text. Many fields are left out when they hold
 * their default value.
 */
#include "level/level_writer.h"

#include <cmath>
#include <cstdio>

#include "level/float_text.h"
#include "level/level_names.h"

namespace sb::level {
namespace {

using Category = BuildingBlock::Category;

// The shortest decimal that reads back to `v`; a negative zero keeps its
// sign ("-0.0": the reader would take "-0" for the whole number 0).
void Number(std::string& out, float v) {
  // Both zeros compare equal to 0.0f, so only the sign bit tells them apart.
  if (v == 0.0f) {
    out += std::signbit(v) ? "-0.0" : "0";
    return;
  }
  out += FloatText(v);
}

void Text(std::string& out, const std::string& s) {
  out += '"';
  // The bytes are read as unsigned so that those from 0x80 up, as in UTF-8 text, pass through
  // unchanged; as negative chars they would fall into the control character branch.
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void Point(std::string& out, vec2 p) {
  out += '[';
  Number(out, p.x);
  out += ',';
  Number(out, p.y);
  out += ']';
}

void Path(std::string& out, const std::vector<vec2>& path) {
  out += '[';
  for (size_t i = 0; i < path.size(); ++i) {
    if (i > 0) out += ',';
    Point(out, path[i]);
  }
  out += ']';
}

// Exact comparison by component: q and -q count as different although they describe the same
// rotation, while 0 and -0 count as equal.
bool SameQuat(quat a, quat b) { return a.w == b.w && a.x == b.x && a.y == b.y && a.z == b.z; }

// Degrees about z that the reader turns back into exactly `q`, tried from
// the roundest value up; nullopt when none does (or `q` is not about z).
std::optional<float> DegreesFor(quat q) {
  if (q.x != 0.0f || q.y != 0.0f) return std::nullopt;
  // A turn about z stores the sine and cosine of half its angle in z and w, hence the factor 2: z
  // = w gives 2 * 45 = 90 degrees when both are positive.
  const double deg = 2.0 * std::atan2(double(q.z), double(q.w)) * 180.0 / 3.14159265358979323846;
  for (int digits = 0; digits <= 7; ++digits) {
    const double scale = std::pow(10.0, digits);
    // For a quaternion made from 33.3 degrees, zero digits tries 33, which fails the comparison,
    // and one digit tries 33.3.
    const float candidate = static_cast<float>(std::round(deg * scale) / scale);
    if (SameQuat(RotationZ(candidate), q)) return candidate;
  }
  const float direct = static_cast<float>(deg);
  if (SameQuat(RotationZ(direct), q)) return direct;
  return std::nullopt;
}

class Writer {
 public:
  explicit Writer(const LevelWriteOptions& options) : options_(options) {}

  std::string Record(const LevelData& level) {
    out_ += '{';
    Key("gameType");
    Text(out_, std::string(ToString(level.gameType)));
    // Descent levels carry both goal fields even at zero; other types carry them only when they
    // are not zero. The game type is always written before them, so the comma needs no test.
    if (level.gameType == GameType::Descent || level.nbBlobsNeeded != 0) {
      Comma();
      Key("nbBlobsNeeded");
      out_ += std::to_string(level.nbBlobsNeeded);
    }
    if (level.gameType == GameType::Descent || level.cameraYMin != 0.0f) {
      Comma();
      Key("cameraYMin");
      Number(out_, level.cameraYMin);
    }
    if (level.initTemplate) {
      Comma();
      Key("tree");
      Node(*level.initTemplate, 0);
    }
    out_ += options_.pretty ? "\n}\n" : "}";
    // A member is not moved out by a plain return, hence the explicit move. It gives the buffer
    // away, so a Writer serves for one record.
    return std::move(out_);
  }

 private:
  void Key(const char* key) {
    if (options_.pretty && depth_ == 0) out_ += "\n  ";
    out_ += '"';
    out_ += key;
    out_ += options_.pretty ? "\": " : "\":";
  }
  void Comma() { out_ += options_.pretty ? ", " : ","; }
  void Break(int depth) {
    if (!options_.pretty) return;
    out_ += '\n';
    // In pretty output the groups, at depth 1, are indented by 4 spaces and their elements, at
    // depth 2, by 6.
    out_.append(static_cast<size_t>(2 * depth + 2), ' ');
  }

  void Node(const LevelNode& n, int depth) {
    ++depth_;
    out_ += '{';
    bool first = true;
    // Puts the comma before each field except the first, so a skipped field leaves no stray
    // separator.
    auto field = [&](const char* key) {
      if (!first) Comma();
      first = false;
      out_ += '"';
      out_ += key;
      out_ += options_.pretty ? "\": " : "\":";
    };
    // Groups (depth 1) and the root are named for their readers; the names
    // of elements only help an author.
    if (!n.name.empty() && (depth <= 1 || options_.elementNames)) {
      field("name");
      Text(out_, n.name);
    }
    if (!n.activeSelf) {
      field("active");
      out_ += "false";
    }
    if (n.buildingBlock) {
      const BuildingBlock& b = *n.buildingBlock;
      field("block");
      out_ += "{\"category\":";
      // The enum value is the index into the name table, so the table must follow the enum's order
      // and the value must lie within it.
      Text(out_, std::string(kCategoryNames[static_cast<int>(b.category)]));
      out_ += ",\"geometry\":";
      Text(out_, std::string(kGeometryNames[static_cast<int>(b.geometry)]));
      // Sand and Rock state their operation even when it is Plus, and Blob and Zone their colour
      // even when it is Blue. Elsewhere these two appear only when they differ from the default.
      const bool terrain = b.category == Category::Sand || b.category == Category::Rock;
      const bool coloured = b.category == Category::Blob || b.category == Category::Zone;
      if (terrain || b.operation != BuildingBlock::Operation::Plus) {
        out_ += ",\"operation\":";
        Text(out_, std::string(kOperationNames[static_cast<int>(b.operation)]));
      }
      if (coloured || b.color != ElementColor::Blue) {
        out_ += ",\"color\":";
        Text(out_, std::string(ToString(b.color)));
      }
      out_ += '}';
    }
    if (n.localPosition != vec3(0.0f)) {
      field("position");
      out_ += '[';
      Number(out_, n.localPosition.x);
      out_ += ',';
      Number(out_, n.localPosition.y);
      if (n.localPosition.z != 0.0f || std::signbit(n.localPosition.z)) {
        out_ += ',';
        Number(out_, n.localPosition.z);
      }
      out_ += ']';
    }
    // The test is on components, not on the turn itself: a quaternion with w = -1 and zeros
    // elsewhere is written out too.
    if (!SameQuat(n.localRotation, quat(1.0f, 0.0f, 0.0f, 0.0f))) {
      field("rotation");
      if (auto deg = DegreesFor(n.localRotation)) {
        Number(out_, *deg);
      } else {
        const quat& q = n.localRotation;
        out_ += "{\"x\":";
        Number(out_, q.x);
        out_ += ",\"y\":";
        Number(out_, q.y);
        out_ += ",\"z\":";
        Number(out_, q.z);
        out_ += ",\"w\":";
        Number(out_, q.w);
        out_ += '}';
      }
    }
    const vec3 s = n.localScale;
    if (s != vec3(1.0f) || std::signbit(s.x) || std::signbit(s.y) || std::signbit(s.z)) {
      field("scale");
      // A uniform scale shrinks to one number: (2, 2, 2) gives 2, (2, 2, 1) gives [2,2] and (2, 2,
      // 3) gives [2,2,3]. The sign bits are compared as well because 0 and -0 are equal to ==.
      if (s.x == s.y && s.y == s.z && std::signbit(s.x) == std::signbit(s.y) &&
          std::signbit(s.y) == std::signbit(s.z)) {
        Number(out_, s.x);
      } else {
        out_ += '[';
        Number(out_, s.x);
        out_ += ',';
        Number(out_, s.y);
        if (s.z != 1.0f) {
          out_ += ',';
          Number(out_, s.z);
        }
        out_ += ']';
      }
    }
    // Presence decides, not size: an empty path is still written, as [], and so stays distinct
    // from no path.
    if (n.polygon) {
      field("polygon");
      Path(out_, *n.polygon);
    }
    if (n.composite) {
      field("composite");
      out_ += '[';
      for (size_t i = 0; i < n.composite->size(); ++i) {
        if (i > 0) out_ += ',';
        Path(out_, (*n.composite)[i]);
      }
      out_ += ']';
    }
    if (n.line) {
      field("line");
      // The z values are dropped only when each point has a positive zero there. A single point
      // with z = 0.5 gives the whole line three numbers per point.
      bool flat = true;
      for (const vec3& p : *n.line) flat = flat && p.z == 0.0f && !std::signbit(p.z);
      out_ += '[';
      for (size_t i = 0; i < n.line->size(); ++i) {
        const vec3& p = (*n.line)[i];
        if (i > 0) out_ += ',';
        out_ += '[';
        Number(out_, p.x);
        out_ += ',';
        Number(out_, p.y);
        if (!flat) {
          out_ += ',';
          Number(out_, p.z);
        }
        out_ += ']';
      }
      out_ += ']';
    }
    if (n.stroke) {
      field("stroke");
      out_ += "{\"strokeIndex\":" + std::to_string(n.stroke->strokeIndex) + ",\"timeBeforeStroke\":";
      Number(out_, n.stroke->timeBeforeStroke);
      out_ += '}';
    }
    if (n.ChildCount() > 0) {
      field("children");
      out_ += '[';
      for (int i = 0; i < n.ChildCount(); ++i) {
        if (i > 0) out_ += ',';
        // Groups and their elements start on new lines in pretty output; anything deeper stays on
        // its element's line.
        if (depth <= 1) Break(depth + 1);
        Node(*n.Child(i), depth + 1);
      }
      if (depth <= 1) Break(depth);
      out_ += ']';
    }
    out_ += '}';
    --depth_;
  }

  LevelWriteOptions options_;
  std::string out_;
  int depth_ = 0;
};

}  // namespace

// A fresh Writer per call starts with an empty buffer and depth 0.
std::string WriteLevel(const LevelData& level, const LevelWriteOptions& options) {
  return Writer(options).Record(level);
}

}  // namespace sb::level
