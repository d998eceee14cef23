/*
 * Turns a Replay into a compact byte string and back. encode() writes the header, the fields and
 * then a checksum of all that precedes it; decode() checks size, header and checksum before a
 * Reader takes the same fields in the same order. The Reader keeps its first error and goes on
 * returning values, so decode() can ask for the error once at the end. Each write function has a
 * read function that must change along with it.
 */
#include "engine/replay/replay.h"

#include <cmath>
#include <cstring>
#include <sstream>

#include "engine/core/bounded_read.h"

namespace hp::replay {
namespace {

constexpr char kMagic[4] = {'H', 'P', 'R', 'P'};
constexpr std::size_t kChecksumBytes = 8;
// Frame delta codes: a byte up to kLongestMs is that many milliseconds.
constexpr std::uint8_t kLongestMs = 250;
// Codes 251, 252 and 255 have no meaning, and readDeltas() refuses them.
constexpr std::uint8_t kRawDelta = 0xFD;    // four bytes of a float follow
constexpr std::uint8_t kRepeatDelta = 0xFE;  // a count follows: that many more frames of the last delta

// 64-bit FNV-1a. The bytes are taken as unsigned char because a signed one above 0x7f would be
// sign-extended and change the hash.
std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

// Comparing bits instead of values tells -0 from 0 and lets a NaN equal itself, which an exact
// round trip needs.
std::uint32_t bitsOf(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// Small numbers stay small: whole-valued floats (pixels, most of the time) go as a zigzag varint
// with a clear low bit, any other float as a set low bit and its four bytes.
std::optional<std::int32_t> wholeValue(float f) {
  // Below 2^24 a float holds each whole number exactly. The negated comparison also turns NaN
  // away, and -0 is refused because an integer would lose its sign.
  if (!(std::fabs(f) < float(1 << 24)) || f != std::trunc(f) || (f == 0 && std::signbit(f))) return std::nullopt;
  return std::int32_t(f);
}

// A pointer position goes as the step from the last one when that step is exact (whole pixels),
// else as its own four-byte coordinates, flagged in the kind byte.
constexpr std::uint8_t kInFrameFlag = 0x80;
constexpr std::uint8_t kAbsoluteFlag = 0x40;
// Both ends must be whole as well as the step, so that the reader's last + step gives exactly the
// same position. From 10.5 to 11.5 the step is 1, yet the position goes as absolute.
bool stepIsExact(float from, float to) { return wholeValue(from) && wholeValue(to) && wholeValue(to - from); }

// Folds the sign into the low bit so that small negatives stay short as varints: 0, -1, 1, -2
// become 0, 1, 2, 3.
std::uint64_t zigzag(std::int64_t v) { return (std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63); }
std::int64_t unzigzag(std::uint64_t u) { return std::int64_t(u >> 1) ^ -std::int64_t(u & 1); }

class Writer {
 public:
  void byte(std::uint8_t b) { out_.push_back(char(b)); }
  // Seven bits per byte, lowest first, with the high bit set while more follow: 300 becomes 0xAC
  // 0x02.
  void varint(std::uint64_t v) {
    while (v >= 0x80) {
      byte(std::uint8_t(v | 0x80));
      v >>= 7;
    }
    byte(std::uint8_t(v));
  }
  // Lowest byte first, whatever the byte order of the machine.
  void fixed(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) byte(std::uint8_t(v >> (8 * i)));
  }
  void f32(float f) { fixed(bitsOf(f), 4); }
  void f64(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    fixed(u, 8);
  }
  void number(float f) {
    // 5 becomes zigzag 10, then 20, which is one byte; 0.5 becomes the byte 1 and four more.
    if (auto w = wholeValue(f)) {
      varint(zigzag(*w) << 1);
    } else {
      varint(1);
      f32(f);
    }
  }
  void text(std::string_view s) {
    varint(s.size());
    out_.append(s);
  }
  std::string& bytes() { return out_; }

 private:
  std::string out_;
};

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // The first error is kept, since later ones are often only its consequences.
  void fail(const std::string& why) {
    if (error_.empty()) error_ = why;
  }
  bool atEnd() const { return at_ == in_.size(); }

  std::uint8_t byte() {
    if (at_ >= in_.size()) {
      fail("the file ends too soon (truncated)");
      // A zero has no continuation bit, so a varint cut off by the end of the data stops here too.
      return 0;
    }
    return std::uint8_t(in_[at_++]);
  }
  std::uint64_t varint() {
    std::uint64_t v = 0;
    // Ten bytes at most, enough for 64 bits; if the tenth still asks for more, the number is
    // refused.
    for (int shift = 0; shift < 64; shift += 7) {
      std::uint8_t b = byte();
      v |= std::uint64_t(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    fail("a number is too long");
    return 0;
  }
  std::uint64_t fixed(int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t(byte()) << (8 * i);
    return v;
  }
  float f32() {
    auto u = std::uint32_t(fixed(4));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  double f64() {
    std::uint64_t u = fixed(8);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
  }
  float number() {
    std::uint64_t u = varint();
    // Exactly 1 announces a raw float. Any other odd value is a form that Writer::number() does
    // not produce.
    if (u == 1) return f32();
    if (u & 1) fail("a number has an unknown form");
    return float(unzigzag(u >> 1));
  }
  // A count of things that take at least one byte each: never more than the bytes left, nor the cap.
  std::size_t count(std::size_t cap, const char* what) {
    // Callers size vectors with the result, so it is checked before anything is allocated, and a
    // failed reader gets 0. The subtraction cannot wrap, because at_ never passes the end.
    std::uint64_t n = varint();
    if (n > cap) fail(std::string("too many ") + what + " (" + std::to_string(n) + ", at most " + std::to_string(cap) + ")");
    else if (n > in_.size() - at_) fail("the file ends too soon (truncated)");
    return failed() ? 0 : std::size_t(n);
  }
  std::string text() {
    std::size_t n = count(Limits::kMaxText, "bytes in a text");
    std::string s(in_.substr(at_, n));
    // count() has already held n to the bytes left, so this step stays inside the data.
    at_ += n;
    return s;
  }

 private:
  std::string_view in_;
  std::size_t at_ = 0;
  std::string error_;
};

void writeValues(Writer& w, const std::vector<Value>& values) {
  w.varint(values.size());
  for (const Value& v : values) {
    w.text(v.name);
    w.byte(std::uint8_t(v.type));
    if (v.type == Value::Type::Int) w.varint(zigzag(v.integer));
    else if (v.type == Value::Type::Float) w.f32(v.real);
    else w.text(v.text);
  }
}

// An unknown type is read on as text; that does no harm, since decode() discards the result once
// the reader has failed.
std::vector<Value> readValues(Reader& r) {
  std::vector<Value> out(r.count(Limits::kMaxValues, "values"));
  for (Value& v : out) {
    v.name = r.text();
    std::uint8_t type = r.byte();
    if (type > std::uint8_t(Value::Type::Text)) r.fail("a value has an unknown type");
    v.type = Value::Type(type);
    if (v.type == Value::Type::Int) v.integer = unzigzag(r.varint());
    else if (v.type == Value::Type::Float) v.real = r.f32();
    else v.text = r.text();
  }
  return out;
}

// The generator's state is a row of decimal numbers: they go as varints.
void writeRandom(Writer& w, const std::string& state) {
  std::istringstream in(state);
  std::vector<std::uint64_t> words;
  // Reading stops at the first thing that is not a number, and only the numbers before it are
  // stored.
  for (std::uint64_t n; in >> n;) words.push_back(n);
  w.varint(words.size());
  for (auto n : words) w.varint(n);
}

// Joins the numbers with single spaces, so a state written as "5 17 3" comes back as the same
// text.
std::string readRandom(Reader& r) {
  std::size_t n = r.count(Limits::kMaxRandomWords, "numbers in the random state");
  std::string out;
  for (std::size_t i = 0; i < n && !r.failed(); ++i) {
    if (i) out += ' ';
    out += std::to_string(r.varint());
  }
  return out;
}

bool screenSize(Vec2 s) {
  constexpr float kWidest = 65536;
  return wholeValue(s.x) && wholeValue(s.y) && s.x >= 1 && s.y >= 1 && s.x <= kWidest && s.y <= kWidest;
}

void writeStart(Writer& w, const Start& s) {
  w.text(s.scene);
  const Time& t = s.time;
  // These go as raw bits, so the clock comes back exactly. The order here and in readStart() has
  // to match.
  for (float f : {t.timeScale, t.fixedDeltaTime, t.maximumDeltaTime, t.deltaTime, t.unscaledDeltaTime}) w.f32(f);
  for (double d : {t.time, t.unscaledTime, t.fixedTime}) w.f64(d);
  w.varint(zigzag(t.frameCount));
  writeRandom(w, s.random);
  w.varint(s.held.keys.size());
  for (Key k : s.held.keys) w.byte(std::uint8_t(k));
  w.byte(s.held.pointerHeld);
  w.f32(s.held.pointerPosition.x);
  w.f32(s.held.pointerPosition.y);
  w.f32(s.screen.x);
  w.f32(s.screen.y);
}

Start readStart(Reader& r) {
  Start s;
  s.scene = r.text();
  Time& t = s.time;
  for (float* f : {&t.timeScale, &t.fixedDeltaTime, &t.maximumDeltaTime, &t.deltaTime, &t.unscaledDeltaTime}) *f = r.f32();
  for (double* d : {&t.time, &t.unscaledTime, &t.fixedTime}) *d = r.f64();
  t.frameCount = unzigzag(r.varint());
  auto within = [](double v, double lo, double hi) { return v >= lo && v <= hi; };  // false for NaN
  constexpr double kLongestRun = 1e9;  // seconds: over thirty years of play before the game began
  // Player::restoreStart() copies this clock straight into the engine, so values out of range, NaN
  // included, have to stop here even when the checksum matches.
  if (!within(t.timeScale, 0, 100) || !within(t.fixedDeltaTime, 1e-4, 1) || !within(t.maximumDeltaTime, 0, 10) ||
      !within(t.deltaTime, 0, 1e3) || !within(t.unscaledDeltaTime, 0, 1e3) || !within(t.time, 0, kLongestRun) ||
      !within(t.unscaledTime, 0, kLongestRun) || !within(t.fixedTime, 0, kLongestRun) || t.frameCount < 0)
    r.fail("the recorded clock is not one a game can have");
  s.random = readRandom(r);
  std::size_t keys = r.count(std::size_t(Key::Count), "held keys");
  for (std::size_t i = 0; i < keys; ++i) {
    std::uint8_t k = r.byte();
    if (k == 0 || k >= std::uint8_t(Key::Count)) r.fail("a held key is not one the game knows");
    s.held.keys.push_back(Key(k));
  }
  s.held.pointerHeld = r.byte() != 0;
  // Braces evaluate their elements from left to right, so x is read before y; as plain function
  // arguments the order would not be fixed.
  s.held.pointerPosition = {r.f32(), r.f32()};
  s.screen = {r.f32(), r.f32()};
  if (!screenSize(s.screen)) r.fail("the screen size is not one a window can have");
  return s;
}

void writeDeltas(Writer& w, const std::vector<float>& deltas) {
  w.varint(deltas.size());
  for (std::size_t i = 0; i < deltas.size();) {
    // Counts how many deltas from i on repeat the one before. Five frames of 16 ms become three
    // codes' worth of bytes: 16, then kRepeatDelta and 4. A single repeat is written as an
    // ordinary delta.
    std::size_t run = 0;
    while (i > 0 && i + run < deltas.size() && bitsOf(deltas[i + run]) == bitsOf(deltas[i - 1])) ++run;
    if (run >= 2) {
      w.byte(kRepeatDelta);
      w.varint(run);
      i += run;
      continue;
    }
    float d = deltas[i++];
    long ms = std::lround(d * 1000);
    // The short form is used only when it gives back the same bits. A delta of 1/60 s rounds to 17
    // ms, but 0.017 is another float, so it goes raw in five bytes.
    if (ms >= 0 && ms <= kLongestMs && bitsOf(millisecondsDelta(int(ms))) == bitsOf(d)) {
      w.byte(std::uint8_t(ms));
    } else {
      w.byte(kRawDelta);
      w.f32(d);
    }
  }
}

std::vector<float> readDeltas(Reader& r) {
  // count() would not do here: a run packs many frames into a few bytes, so n may rightly exceed
  // the bytes left.
  std::uint64_t n = r.varint();
  if (n > Limits::kMaxFrames) r.fail("too many frames (" + std::to_string(n) + ", at most " + std::to_string(Limits::kMaxFrames) + ")");
  std::vector<float> out;
  while (!r.failed() && out.size() < n) {
    std::uint8_t code = r.byte();
    if (code <= kLongestMs) {
      out.push_back(millisecondsDelta(code));
    } else if (code == kRawDelta) {
      float d = r.f32();
      if (!(d >= 0 && d <= 1e3f)) r.fail("a frame delta is not a time");
      out.push_back(d);
    } else if (code == kRepeatDelta) {
      std::uint64_t run = r.varint();
      // A run needs an earlier delta to repeat and must not go past the announced number of
      // frames.
      if (out.empty() || run == 0 || run > n - out.size()) r.fail("a run of frames does not fit");
      else out.insert(out.end(), std::size_t(run), out.back());
    } else {
      r.fail("a frame delta has an unknown code");
    }
  }
  return out;
}

// Relies on the three pointer kinds standing next to each other in EventKind.
bool pointerKind(EventKind k) { return k >= EventKind::PointerDown && k <= EventKind::PointerUp; }

void writeEvents(Writer& w, const std::vector<Event>& events) {
  w.varint(events.size());
  std::uint32_t frame = 0;
  Vec2 last{0, 0};
  for (const Event& e : events) {
    // Frames go as steps from the previous event: 1, 1, 4 is written as 1, 0, 3. The events must
    // be in frame order, or this unsigned difference wraps.
    w.varint(e.frame - frame);
    frame = e.frame;
    bool absolute = pointerKind(e.kind) && !(stepIsExact(last.x, e.point.x) && stepIsExact(last.y, e.point.y));
    // The kind shares its byte with both flags, so kinds must stay below 0x40.
    w.byte(std::uint8_t(std::uint8_t(e.kind) | (e.inFrame ? kInFrameFlag : 0) | (absolute ? kAbsoluteFlag : 0)));
    switch (e.kind) {
      case EventKind::PointerDown:
      case EventKind::PointerMove:
      case EventKind::PointerUp:
        if (absolute) {
          w.f32(e.point.x);
          w.f32(e.point.y);
        } else {
          w.number(e.point.x - last.x);
          w.number(e.point.y - last.y);
        }
        // Only pointer events move `last`, here and in readEvents(); if the two sides differed,
        // the positions after that would drift.
        last = e.point;
        break;
      case EventKind::Screen:
        w.number(e.point.x);
        w.number(e.point.y);
        break;
      case EventKind::Call:
        w.text(e.path);
        w.text(e.component);
        w.text(e.op);
        break;
      case EventKind::AgentOn: w.varint(e.seed); break;
      case EventKind::AgentOff: break;
      // Keys, focus, pause and the agent's acts carry just their code.
      default: w.byte(e.code); break;
    }
  }
}

std::vector<Event> readEvents(Reader& r, std::size_t frames) {
  std::vector<Event> out(r.count(Limits::kMaxEvents, "events"));
  std::uint64_t frame = 0;
  Vec2 last{0, 0};
  for (Event& e : out) {
    if (r.failed()) break;
    // Summed in 64 bits, so a step too big for 32 fails the check below before the frame number is
    // narrowed.
    frame += r.varint();
    // One frame past the last is allowed: Recorder::note() stamps events that come after the final
    // frame that way.
    if (frame < 1 || frame > frames + 1) r.fail("an event falls outside the recorded frames");
    e.frame = std::uint32_t(frame);
    std::uint8_t kind = r.byte();
    e.inFrame = kind & kInFrameFlag;
    bool absolute = kind & kAbsoluteFlag;
    kind &= std::uint8_t(~(kInFrameFlag | kAbsoluteFlag));
    if (kind >= std::uint8_t(EventKind::Count)) r.fail("an event has an unknown kind");
    e.kind = EventKind(kind);
    if (pointerKind(e.kind)) {
      if (absolute) {
        e.point.x = r.f32();
        e.point.y = r.f32();
      } else {
        e.point.x = last.x + r.number();
        e.point.y = last.y + r.number();
      }
      last = e.point;
      // Written as a negation so that NaN fails as well.
      if (!(std::fabs(e.point.x) < 1e7f && std::fabs(e.point.y) < 1e7f)) r.fail("a pointer event lies nowhere on a screen");
    } else if (e.kind == EventKind::Screen) {
      e.point = {r.number(), r.number()};
      if (!screenSize(e.point)) r.fail("a screen size is not one a window can have");
    } else if (e.kind == EventKind::Call) {
      e.path = r.text();
      e.component = r.text();
      e.op = r.text();
    } else if (e.kind == EventKind::AgentOn) {
      e.seed = r.varint();
    } else if (e.kind != EventKind::AgentOff) {
      e.code = r.byte();
      // Only key codes are checked against Key; the other kinds give the code a meaning of their
      // own.
      bool key = e.kind == EventKind::KeyDown || e.kind == EventKind::KeyUp;
      if (key && (e.code == 0 || e.code >= std::uint8_t(Key::Count))) r.fail("a key event names no key the game knows");
    }
  }
  return out;
}

}  // namespace

Value intValue(std::string name, std::int64_t v) { return {std::move(name), Value::Type::Int, v, 0, {}}; }
Value floatValue(std::string name, float v) { return {std::move(name), Value::Type::Float, 0, v, {}}; }
Value textValue(std::string name, std::string v) { return {std::move(name), Value::Type::Text, 0, 0, std::move(v)}; }

// The first of several equal names wins. The pointer leads into `values`, so it holds only as long
// as that vector is neither changed nor destroyed.
const Value* find(const std::vector<Value>& values, std::string_view name) {
  for (const Value& v : values)
    if (v.name == name) return &v;
  return nullptr;
}

// Writer and reader both go through this, so a millisecond code gives the same bits on both sides.
// Other arithmetic here would change the deltas that existing replays decode to.
float millisecondsDelta(int ms) { return float(ms) / 1000.0f; }

std::string encode(const Replay& replay) {
  Writer w;
  w.bytes().append(kMagic, 4);
  w.byte(kVersion);
  w.text(replay.build);
  writeValues(w, replay.setup);
  writeStart(w, replay.start);
  writeDeltas(w, replay.deltas);
  writeEvents(w, replay.events);
  writeValues(w, replay.result);
  // The hash is computed before fixed() appends it, so it covers everything from the magic bytes
  // to the result.
  w.fixed(fnv1a(w.bytes()), kChecksumBytes);
  // bytes() returns a reference to the writer's member, so without the move the whole string would
  // be copied.
  return std::move(w.bytes());
}

Decoded decode(std::string_view bytes) {
  if (bytes.size() > Limits::kMaxBytes)
    return {{}, "the file is too big for a replay (" + std::to_string(bytes.size()) + " bytes, at most " +
                    std::to_string(Limits::kMaxBytes) + ")"};
  if (bytes.size() < 5 || std::memcmp(bytes.data(), kMagic, 4) != 0) return {{}, "not a replay file (no replay header)"};
  // The version is checked before the checksum, so a replay in another format is reported as such
  // and not as damaged.
  if (std::uint8_t(bytes[4]) != kVersion)
    return {{}, "replay format version " + std::to_string(std::uint8_t(bytes[4])) + " is not known to this build (it reads version " +
                    std::to_string(kVersion) + ")"};
  // Keeps the subtraction in the next step from wrapping.
  if (bytes.size() < 5 + kChecksumBytes) return {{}, "the file ends too soon (truncated)"};
  std::string_view body = bytes.substr(0, bytes.size() - kChecksumBytes);
  Reader sum(bytes.substr(body.size()));
  if (sum.fixed(kChecksumBytes) != fnv1a(body)) return {{}, "the replay is damaged or truncated (its checksum does not match)"};
  // Skips the five header bytes checked above. The checksum is already cut off, so atEnd() means
  // the result list ended exactly where it should.
  Reader r(body.substr(5));
  Replay out;
  out.build = r.text();
  out.setup = readValues(r);
  out.start = readStart(r);
  out.deltas = readDeltas(r);
  // The deltas have to be read first, since their number limits the frames an event may name.
  out.events = readEvents(r, out.deltas.size());
  out.result = readValues(r);
  if (!r.failed() && !r.atEnd()) r.fail("bytes follow the end of the replay");
  // A half-read replay is dropped here; the caller gets an empty one with the reader's first
  // error.
  if (r.failed()) return {{}, "the replay is damaged: " + r.error()};
  return {std::move(out), {}};
}

// Passes the size limit on to the read itself, and reports a refused read through the same error
// text as a failed decode().
Decoded readFile(const std::filesystem::path& file) {
  BoundedRead read = readBoundedFile(file, Limits::kMaxBytes);
  switch (read.refusal) {
    case ReadRefusal::None: return decode(read.bytes);
    case ReadRefusal::Missing: return {{}, "no such file: " + file.string()};
    case ReadRefusal::NotRegular: return {{}, file.string() + " is not a regular file"};
    case ReadRefusal::TooLarge:
      return {{}, file.string() + " is too big for a replay (at most " + std::to_string(Limits::kMaxBytes) + " bytes)"};
    default: return {{}, "cannot read " + file.string()};
  }
}

}  // namespace hp::replay
