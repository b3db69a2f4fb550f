/*
 * Reads a sprite-source description line by line into a TinDescription, and prints one back from a
 * TinFile. DescriptionParser keeps a context (top, animation, part, spot list) that each keyword
 * line checks and then moves. It appends into the last animation, part or spot list, and records
 * only its first error, with the file name and line number, after which parsing stops. Frame image
 * numbers are only collected while reading and are checked once the whole text is read, so a frame
 * may name an image listed further down. PrintTinDescription writes clauses in the order the
 * parser accepts them, adding kind and allow-empty-frames only where the build would otherwise
 * differ or refuse.
 */
#include "tinmake/tin_description.h"

#include <cstdarg>
#include <limits>

#include "text/format.h"
#include "tool_files/description_text.h"
#include "tinmake/picture_check.h"

namespace vorlax {
namespace {

using Token = DescriptionToken;

// A frame whose image number is checked once every image line is known.
struct ImageUse {
  // The frame's own line, so that an error found after the last line still points at the frame.
  int line = 0;
  int32_t animation_id = 0, part_id = 0, frame_id = 0, image_index = 0;
};

// Single-use: Parse fills out_, uses_ and line_, so each parse needs a fresh parser, as
// ParseTinDescription makes.
class DescriptionParser {
 public:
  explicit DescriptionParser(const std::string& name) : name_(name) {}

  DescriptionParse Parse(std::string_view text) {
    // Editors that save UTF-8 may start the file with a byte-order mark.
    size_t start = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    // The test is <= so that text ending in a newline yields one last, empty line at the end; it
    // counts toward line_ but gives no tokens. The loop stops at the first recorded error.
    while (start <= text.size() && error_.empty()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(start, end - start);
      // Dropping a trailing CR lets CRLF files parse like LF files, with the CR kept out of the
      // last token.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++line_;
      std::vector<Token> tokens;
      // Lines that split into no tokens are skipped; a split failure has already been recorded
      // through Fail.
      if (Split(line, tokens) && !tokens.empty()) Line(tokens);
      start = end + 1;
    }
    // Runs only on a clean parse and only after the last line, when the image count is final.
    if (error_.empty()) CheckImageUses();
    if (!error_.empty()) return DescriptionParse{std::nullopt, error_};
    return DescriptionParse{std::move(out_), ""};
  }

 private:
  enum class Context { kTop, kAnimation, kPart, kSpots };

  // Keeps only the first message, prefixed with "NAME:LINE: ", and always returns false so that
  // callers can write return Fail(...).
  bool Fail(const char* format, ...) VORLAX_PRINTF(2, 3) {
    if (!error_.empty()) return false;
    va_list args;
    va_start(args, format);
    std::string message = FormatTextV(format, args, 4095);
    va_end(args);
    error_ = FormatText("%s:%d: %s", name_.c_str(), line_, message.c_str());
    return false;
  }

  bool Split(std::string_view line, std::vector<Token>& tokens) {
    std::string error;
    // The split's message is passed through "%s" so that any percent sign in it stays literal.
    return SplitDescriptionLine(line, tokens, error) || Fail("%s", error.c_str());
  }


  // Reads tokens[index] into value; a missing token and a bad number both fail, with `what` naming
  // the value in the message.
  bool Number(const std::vector<Token>& tokens, size_t index, const char* what, int32_t& value) {
    if (index >= tokens.size()) return Fail("%s is missing", what);
    std::string error;
    return ParseDescriptionNumber(tokens[index], what, value, error) || Fail("%s", error.c_str());
  }

  // The "word N N ..." clauses after a line's leading values, in any order,
  // each at most once; optionally one "word "text"" clause too.
  struct Clause {
    const char* word;
    int count;
    int32_t* values;
    bool given = false;
  };
  // Walks the tokens from index, matching each unquoted word against the clause words and reading
  // that clause's count numbers into its values; given catches duplicates. Values of clauses that
  // are absent keep whatever the caller put there, which is why callers zero their arrays. When
  // text_word is set, text_clause must not be null.
  bool Clauses(const std::vector<Token>& tokens, size_t index, const char* line_kind, std::span<Clause> clauses,
               std::optional<std::string>* text_clause = nullptr, const char* text_word = nullptr) {
    while (index < tokens.size()) {
      const Token& word = tokens[index];
      Clause* clause = nullptr;
      for (Clause& c : clauses)
        if (!word.quoted && word.text == c.word) clause = &c;
      if (!clause && text_word && !word.quoted && word.text == text_word) {
        if (text_clause->has_value()) return Fail("\"%s\" given twice", text_word);
        if (index + 1 >= tokens.size() || !tokens[index + 1].quoted)
          return Fail("\"%s\" wants a quoted text", text_word);
        *text_clause = tokens[index + 1].text;
        index += 2;
        continue;
      }
      if (!clause) {
        std::string expected;
        for (const Clause& c : clauses) expected += (expected.empty() ? "" : ", ") + std::string(c.word);
        if (text_word) expected += ", " + std::string(text_word);
        return Fail("unexpected \"%s\" on %s line (expected %s)", word.text.c_str(), line_kind, expected.c_str());
      }
      if (clause->given) return Fail("\"%s\" given twice", clause->word);
      clause->given = true;
      // Needs count tokens after the word. With 4 tokens, "origin" at index 2 wanting 2 numbers
      // gives 2 + 2 >= 4 and fails, because only index 3 is left.
      if (index + static_cast<size_t>(clause->count) >= tokens.size())
        return Fail("\"%s\" wants %d number%s", clause->word, clause->count, clause->count == 1 ? "" : "s");
      for (int k = 0; k < clause->count; ++k)
        if (!Number(tokens, index + 1 + static_cast<size_t>(k), clause->word, clause->values[k])) return false;
      index += 1 + static_cast<size_t>(clause->count);
    }
    return true;
  }

  bool Line(const std::vector<Token>& tokens) {
    const Token& keyword = tokens[0];
    // A quoted first token is never a keyword, even when its text matches one.
    if (keyword.quoted) return Fail("a line starts with a keyword, not a quoted text");
    const std::string& k = keyword.text;
    if (k == "animation") return AnimationLine(tokens);
    if (k == "part") return PartLine(tokens);
    if (k == "frame") return FrameLine(tokens);
    if (k == "spots") return SpotsLine(tokens);
    if (k == "spot") return SpotLine(tokens);
    if (k == "image") return ImageLine(tokens);
    if (k == "allow-empty-frames") {
      if (tokens.size() > 1) return Fail("allow-empty-frames takes nothing after it");
      allow_empty_frames_ = true;
      return true;
    }
    return Fail("unknown line \"%s\" (expected animation, part, frame, spots, spot, image or allow-empty-frames)",
                k.c_str());
  }

  // Callers check context_ first: any context but kTop means at least one animation was pushed, so
  // back() is valid.
  TinAnimation& CurrentAnimation() { return out_.file.animations.back(); }

  bool AnimationLine(const std::vector<Token>& tokens) {
    TinAnimation animation;
    // The id is read before the limit check so that the message can name the animation.
    if (!Number(tokens, 1, "the animation id", animation.id)) return false;
    if (out_.file.animations.size() >= static_cast<size_t>(kTinMaxAnimations))
      return Fail("animation %d: a sprite source holds at most %d animations", animation.id, kTinMaxAnimations);
    int32_t origin[2] = {};
    Clause clauses[] = {{"origin", 2, origin}};
    if (!Clauses(tokens, 2, "an animation", clauses, &animation.name, "name")) return false;
    // The writer stores the name followed by a 0 byte, so an inner NUL would cut the name short
    // when it is read back.
    if (animation.name && animation.name->find('\0') != std::string::npos)
      return Fail("the name of animation %d holds a NUL byte, which would end it early", animation.id);
    animation.origin_x = origin[0];
    animation.origin_y = origin[1];
    out_.file.animations.push_back(std::move(animation));
    context_ = Context::kAnimation;
    return true;
  }

  bool PartLine(const std::vector<Token>& tokens) {
    // Any context but top has a current animation, including after a spots line, so parts and spot
    // lists can alternate within one animation.
    if (context_ == Context::kTop) return Fail("a part outside an animation (start one with \"animation ID\")");
    TinPart part;
    if (!Number(tokens, 1, "the part id", part.id)) return false;
    TinAnimation& animation = CurrentAnimation();
    if (animation.parts.size() >= static_cast<size_t>(kTinMaxParts))
      return Fail("part %d: animation %d already has %d parts, the most an animation keeps", part.id, animation.id,
                  kTinMaxParts);
    int32_t offset[2] = {};
    Clause clauses[] = {{"offset", 2, offset}};
    if (!Clauses(tokens, 2, "a part", clauses)) return false;
    part.offset_x = offset[0];
    part.offset_y = offset[1];
    animation.parts.push_back(std::move(part));
    context_ = Context::kPart;
    return true;
  }

  bool FrameLine(const std::vector<Token>& tokens) {
    // Allowed only right after a part or another frame; after a spots line, a new part line must
    // come first.
    if (context_ != Context::kPart) return Fail("a frame outside a part (start one with \"part ID\")");
    TinFrame frame;
    if (!Number(tokens, 1, "the frame id", frame.id)) return false;
    TinAnimation& animation = CurrentAnimation();
    TinPart& part = animation.parts.back();
    if (part.frames.size() >= static_cast<size_t>(kTinMaxFrames))
      return Fail("frame %d: part %d of animation %d already has %d frames, the most a part keeps", frame.id, part.id,
                  animation.id, kTinMaxFrames);
    // "image none" is the one clause that is not a number: take it out first.
    std::vector<Token> rest(tokens.begin(), tokens.end());
    bool image_given = false, no_image = false;
    // Pairs are scanned from index 2, after the keyword and the id. After an erase, --i makes the
    // same index be tested again; since i starts at 2, it never goes below 1.
    for (size_t i = 2; i + 1 < rest.size(); ++i) {
      if (!rest[i].quoted && rest[i].text == "image" && !rest[i + 1].quoted && rest[i + 1].text == "none") {
        if (image_given) return Fail("\"image\" given twice");
        image_given = no_image = true;
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i), rest.begin() + static_cast<std::ptrdiff_t>(i + 2));
        --i;
      }
    }
    int32_t origin[2] = {}, bounds[4] = {}, image[1] = {};
    Clause clauses[] = {{"image", 1, image}, {"origin", 2, origin}, {"bounds", 4, bounds}};
    if (!Clauses(rest, 2, "a frame", clauses)) return false;
    // Catches "image none" together with "image N", in either order, because the scan above
    // removed the none pair before Clauses saw the other one.
    if (clauses[0].given && image_given) return Fail("\"image\" given twice");
    if (!clauses[0].given && !no_image)
      return Fail("frame %d needs its picture: \"image N\" (the Nth image line) or \"image none\"", frame.id);
    // A stored index of 0 means no picture. An explicit "image 0" also stores 0, but it is
    // recorded as a use and is then refused by CheckImageUses unless empty frames are allowed.
    frame.image_index = no_image ? 0 : image[0];
    frame.origin_x = origin[0];
    frame.origin_y = origin[1];
    frame.left = bounds[0];
    frame.top = bounds[1];
    frame.right = bounds[2];
    frame.bottom = bounds[3];
    if (!no_image) uses_.push_back(ImageUse{line_, animation.id, part.id, frame.id, frame.image_index});
    part.frames.push_back(frame);
    return true;
  }

  bool SpotsLine(const std::vector<Token>& tokens) {
    if (context_ == Context::kTop) return Fail("spots outside an animation (start one with \"animation ID\")");
    TinSpotList list;
    if (!Number(tokens, 1, "the frame slot", list.frame_index)) return false;
    // The slot is the line's only value; its spots follow on their own spot lines.
    if (tokens.size() > 2) return Fail("spots takes one frame slot (0 to 256), then one spot line per spot");
    if (list.frame_index < 0 || list.frame_index >= kTinFrameSlots)
      return Fail("spots for frame slot %d: the slots are 0 to %d", list.frame_index, kTinFrameSlots - 1);
    CurrentAnimation().spot_lists.push_back(std::move(list));
    context_ = Context::kSpots;
    return true;
  }

  bool SpotLine(const std::vector<Token>& tokens) {
    if (context_ != Context::kSpots) return Fail("a spot outside a spot list (start one with \"spots SLOT\")");
    TinSpotList& list = CurrentAnimation().spot_lists.back();
    if (list.spots.size() >= static_cast<size_t>(kTinMaxSpots))
      return Fail("a spot list holds at most %d spots (frame slot %d)", kTinMaxSpots, list.frame_index);
    // Exactly the keyword and four numbers, with no clauses.
    if (tokens.size() != 5) return Fail("a spot is four numbers: left top right bottom");
    TinSpot spot;
    if (!Number(tokens, 1, "the spot's left", spot.left) || !Number(tokens, 2, "the spot's top", spot.top) ||
        !Number(tokens, 3, "the spot's right", spot.right) || !Number(tokens, 4, "the spot's bottom", spot.bottom))
      return false;
    list.spots.push_back(spot);
    return true;
  }

  bool ImageLine(const std::vector<Token>& tokens) {
    int32_t number = 0;
    if (!Number(tokens, 1, "the image number", number)) return false;
    // Image lines must be numbered from 1 in order, so the number is also the position that frames
    // refer to: the third image line must say 3.
    int32_t expected = static_cast<int32_t>(out_.file.images.size()) + 1;
    if (number != expected)
      return Fail("image %d where image %d comes next: image lines are numbered 1, 2, 3, ... in order, "
                  "and frames name images by that number", number, expected);
    // After the order check the number is the image count plus 1, so this stops the image that
    // would go past the limit.
    if (number > kTinMaxImages) return Fail("image %d: a sprite source holds at most %d images", number, kTinMaxImages);
    if (tokens.size() < 3 || !tokens[2].quoted) return Fail("image %d wants its picture file as a quoted name", number);
    DescribedPicture picture;
    picture.file = tokens[2].text;
    picture.line = line_;
    if (picture.file.empty()) return Fail("image %d has an empty file name", number);
    if (picture.file.find('\0') != std::string::npos) return Fail("the file name of image %d holds a NUL byte", number);
    TinImage image;
    image.id = number;  // the id is informational; by default the number
    int32_t id[1] = {}, kind[1] = {}, flags[1] = {};
    Clause clauses[] = {{"id", 1, id}, {"kind", 1, kind}, {"flags", 1, flags}};
    if (!Clauses(tokens, 3, "an image", clauses)) return false;
    if (clauses[0].given) image.id = id[0];
    // Without a kind clause the kind stays empty, and the build takes it from the picture's
    // signature; TinImage::kind is not set here.
    if (clauses[1].given) picture.kind = kind[0];
    // flags[0] starts at 0, so a line without a flags clause stores 0.
    image.jpeg_flags = flags[0];
    out_.file.images.push_back(image);
    out_.pictures.push_back(std::move(picture));
    // Back to top context: a part, frame, spots or spot line after an image line needs a new
    // animation line first.
    context_ = Context::kTop;
    return true;
  }

  // Reports only the first bad use, with line_ set back to that frame's line so the message points
  // at it. Nothing is checked when allow-empty-frames was given.
  void CheckImageUses() {
    if (allow_empty_frames_) return;
    int32_t count = static_cast<int32_t>(out_.file.images.size());
    for (const ImageUse& use : uses_) {
      // Valid numbers run from 1 to count: with 2 images, a frame that names 3 fails.
      if (use.image_index >= 1 && use.image_index <= count) continue;
      line_ = use.line;
      Fail("frame %d of part %d of animation %d names image %d, but %d image%s listed "
           "(write \"image none\" for a frame without a picture, or allow-empty-frames to keep it)",
           use.frame_id, use.part_id, use.animation_id, use.image_index, count, count == 1 ? " is" : "s are");
      return;
    }
  }

  std::string name_;
  int line_ = 0;
  std::string error_;
  Context context_ = Context::kTop;
  bool allow_empty_frames_ = false;
  std::vector<ImageUse> uses_;
  TinDescription out_;
};

// A quoted text that reads back to the same bytes.

}  // namespace

DescriptionParse ParseTinDescription(std::string_view text, const std::string& name) {
  return DescriptionParser(name).Parse(text);
}

std::string PrintTinDescription(const TinFile& file, std::span<const uint8_t> tin_bytes,
                                const std::vector<std::string>& picture_files) {
  std::string out;
  int32_t image_count = static_cast<int32_t>(file.images.size());
  bool empty_frames = false;
  // A frame that names an image outside 1..count could not be rebuilt without allow-empty-frames,
  // so that line is written first. Index 0 is left out because it prints as none.
  for (const TinAnimation& animation : file.animations)
    for (const TinPart& part : animation.parts)
      for (const TinFrame& frame : part.frames)
        if (frame.image_index != 0 && (frame.image_index < 1 || frame.image_index > image_count)) empty_frames = true;
  if (empty_frames) out += "# Some frames name images that are not listed; they draw nothing.\nallow-empty-frames\n\n";

  for (size_t i = 0; i < file.images.size(); ++i) {
    const TinImage& image = file.images[i];
    // Falls back to image-N.png when fewer names are given than there are images.
    std::string name = i < picture_files.size() ? picture_files[i] : FormatText("image-%zu.png", i + 1);
    // The image number is its position plus 1, matching the parser's ordering rule. The id is
    // always written, since it may differ from the number.
    out += FormatText("image %zu %s id %d", i + 1, QuoteDescriptionText(name).c_str(), image.id);
    std::optional<int32_t> signature;
    // Tests the offset first, then the length against the bytes that remain, so offset plus length
    // is never computed and cannot wrap.
    if (image.offset <= tin_bytes.size() && image.length <= tin_bytes.size() - image.offset)
      signature = PictureKindOf(tin_bytes.subspan(image.offset, image.length));
    // The kind is written only when the signature would not give it back, for example a JPEG
    // stored as kind 0, or a picture whose bytes lie outside the buffer.
    if (!signature || *signature != image.kind) out += FormatText(" kind %d", image.kind);
    if (image.jpeg_flags != 0) out += FormatText(" flags %d", image.jpeg_flags);
    out += "\n";
  }

  for (const TinAnimation& animation : file.animations) {
    out += FormatText("\nanimation %d origin %d %d", animation.id, animation.origin_x, animation.origin_y);
    if (animation.name) out += " name " + QuoteDescriptionText(*animation.name);
    out += "\n";
    for (const TinPart& part : animation.parts) {
      out += FormatText("  part %d offset %d %d\n", part.id, part.offset_x, part.offset_y);
      for (const TinFrame& frame : part.frames) {
        out += FormatText("    frame %d image ", frame.id);
        // 0 prints as "none", which parses back to 0 and is not checked as an image use.
        out += frame.image_index == 0 ? std::string("none") : std::to_string(frame.image_index);
        out += FormatText(" origin %d %d", frame.origin_x, frame.origin_y);
        // Bounds default to zero when parsing, so all-zero bounds are left out.
        if (frame.left != 0 || frame.top != 0 || frame.right != 0 || frame.bottom != 0)
          out += FormatText(" bounds %d %d %d %d", frame.left, frame.top, frame.right, frame.bottom);
        out += "\n";
      }
    }
    // Spot lists come after all parts of their animation; the parser accepts a spots line in part
    // context, so this order reads back.
    for (const TinSpotList& list : animation.spot_lists) {
      out += FormatText("  spots %d\n", list.frame_index);
      for (const TinSpot& spot : list.spots)
        out += FormatText("    spot %d %d %d %d\n", spot.left, spot.top, spot.right, spot.bottom);
    }
  }
  return out;
}

}  // namespace vorlax
