// Building comma-separated line texts that read back.
#include "engine/linefile/csvwriter.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <numeric>
#include <string>

#include "engine/api/channels.h"
#include "engine/linefile/orgfile.h"

namespace {

// The reader's tolerance on the sum of the shares.
constexpr double sumtolerance = 0.01;

// Shares in thousandths that sum to exactly 100 000: the shares scaled to
// a sum of 100, each rounded down, and the thousandths left over go one
// each to the shares that lost the most by the rounding.
std::vector<int64_t> thousandthsofhundred(const std::vector<float>& shares, double sum)
{
  std::vector<int64_t> written(shares.size());
  std::vector<double> lost(shares.size());
  int64_t total = 0;
  for (size_t v = 0; v < shares.size(); ++v) {
    // Shares are first brought to a sum of 100 and counted in thousandths. Three shares of 33.3333
    // give about 33333.33 each, rounded down to 33333, so the total is 99999 and one thousandth is
    // left to hand out.
    const double exact = std::max(0.0, static_cast<double>(shares[v])) * 100000.0 / sum;
    written[v] = static_cast<int64_t>(std::floor(exact));
    lost[v] = exact - static_cast<double>(written[v]);
    total += written[v];
  }
  std::vector<size_t> order(shares.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // The stable sort keeps shares with equal losses in their own order, so the same shares always
  // give the same text. In the example above the first share gets the spare thousandth and the
  // result is 33334, 33333, 33333.
  std::stable_sort(order.begin(), order.end(), [&lost](size_t a, size_t b) { return lost[a] > lost[b]; });
  for (size_t i = 0; total < 100000 && i < order.size(); ++i, ++total)
    ++written[order[i]];
  return written;
}

} // namespace

void csvwriter::add(const char* format, ...)
{
  // Once an append has failed the flag stays set, so callers can chain appends without checking
  // each one and ask `failed` at the end.
  if (failed_)
    return;
  va_list args;
  va_start(args, format);
  failed_ = !text_.vaddtextf(format, args);
  va_end(args);
}

void csvwriter::separator() { add("%s\n", std::string(51, '@').c_str()); }

void csvwriter::value(std::string_view text, size_t room)
{
  // The cut comes before the quoting, so `room` counts characters of the value and not the quotes
  // added. A value of 255 quote characters becomes a field of 512.
  text = text.substr(0, std::min(room, text.size()));
  // The precision in "%.*s" bounds the copy, because a string_view need not end in a null
  // character.
  if (text.find_first_of(",\"") != std::string_view::npos)
    quoted(text);
  else
    add("%.*s", static_cast<int>(text.size()), text.data());
}

void csvwriter::firstvalue(std::string_view text)
{
  // The test for empty must come first, since `front` on an empty view is undefined.
  if (!text.empty() && (text.front() == ';' || text.front() == '@'))
    quoted(text);
  else
    value(text);
}

void csvwriter::quoted(std::string_view text)
{
  // The field is built apart and passed as an argument, so a percent sign in the text is not taken
  // for a conversion. The value 5" bolt becomes "5"" bolt".
  std::string written = "\"";
  for (char c : text) {
    if (c == '"')
      written += '"';
    written += c;
  }
  written += '"';
  add("%s", written.c_str());
}

void csvwriter::percents(const std::vector<float>& shares)
{
  double sum = 0.0;
  for (float share : shares)
    sum += share;
  // A sum of 99.995 is rescaled to 100, while 99.9 is outside the tolerance and the shares are
  // written as they stand. A sum above zero also keeps the scaling from dividing by zero.
  if (!shares.empty() && sum > 0.0 && std::fabs(sum - 100.0) <= sumtolerance) {
    // The three-digit padding keeps leading zeros of the fraction: 5007 thousandths are written as
    // 5.007.
    for (int64_t share : thousandthsofhundred(shares, sum))
      add("%lld.%03lld,", static_cast<long long>(share / 1000), static_cast<long long>(share % 1000));
  } else {
    for (float share : shares)
      add("%.3f,", static_cast<double>(share));
  }
  add("\n");
}

void csvwriter::members(int32_t operations, int32_t count, const std::function<bool(int32_t row, int32_t v)>& member)
{
  add(";Operation,Variant\n");
  for (int32_t i = 0; i < operations; ++i) {
    add("%d,", i);
    for (int32_t v = 0; v < count; ++v)
      add("%d,", member(i, v) ? 1 : 0);
    add("\n");
  }
}

void csvwriter::positions(const orgfileclass& line)
{
  separator();
  add(";Precedence position information\n;Pos X,Pos Y,\n");
  const auto coordinate = [](float c) {
    // 12.9 becomes 12, -3.5 becomes 0 and 40000 becomes 32767. Clamping before the cast keeps the
    // conversion to int in range.
    return static_cast<int>(std::clamp(std::trunc(static_cast<double>(c)), 0.0, 32767.0));
  };
  for (const orgoptype& op : line.ops)
    add("%d,%d,\n", coordinate(op.graphx), coordinate(op.graphy));
}

void csvwriter::links(const orgfileclass& line, const char* columns)
{
  separator();
  // A line without a link table still gets the whole block, with a count of 0, and the loop below
  // then never touches the null pointer.
  const int32_t count = line.links != nullptr ? line.links->count : 0;
  add(";Number Of Link Information\n%d,\n%s\n", count, columns);
  for (int32_t l = 0; l < count; ++l) {
    const LinkProperties& table = *line.links;
    const size_t at = static_cast<size_t>(l);
    const int32_t color = table.colors[at];
    add("%d,", l);
    value(table.names[at], linktextroom);
    // The leading comma closes the description, as `value` writes none. Red is the lowest byte of
    // the colour: 0xFF8001 gives 1,128,255.
    add(",%d,%d,%d,%s,%s,-1,0,", color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF, table.fixed[at] != 0 ? "s" : "n",
        linktypename(table, l));
    value(table.positiontexts[at], linktextroom);
    add("\n");
  }
}

void csvwriter::kind(uint8_t kind)
{
  add("%s", kind == kindrobotized ? "Robotized," : kind == kindautomated ? "Automated," : "Manual,");
}

void csvwriter::nameline(std::string name)
{
  // The key is the current text length, so this must be called right at a line's beginning.
  // `toolong` matches names by the exact offset of the line's first character and would not find
  // one recorded mid-line.
  if (!failed_)
    names_.emplace_back(static_cast<size_t>(std::max<int64_t>(text_.length, 0)), std::move(name));
}

csvwriter::longline csvwriter::toolong() const
{
  const char* const text = text_.text != nullptr ? text_.text : "";
  const char* line = text;
  for (uint32_t number = 1; *line != '\0'; ++number) {
    const size_t length = std::strcspn(line, "\n");
    // The length leaves out the line end, so 3071 characters still fit and 3072 are reported.
    if (length > lineroom) {
      const size_t at = static_cast<size_t>(line - text);
      const auto named = std::find_if(names_.begin(), names_.end(), [at](const auto& n) { return n.first == at; });
      return {number, length, named != names_.end() ? named->second : std::string()};
    }
    line += length;
    if (*line == '\n')
      ++line;
  }
  return {};
}

bool csvwriter::linesfit() const
{
  const longline found = toolong();
  if (found.number == 0)
    return true;
  txtwrite(styleboldred, "Line %u of the text holds %zu characters, more than %zu.\n", found.number, found.length,
           lineroom);
  return false;
}

bool writetextfile(std::FILE* file, const QMString& text)
{
  if (file == nullptr)
    return false;
  if (text.length > 0)
    std::fwrite(text.text, 1, static_cast<size_t>(text.length), file);
  // The count from `fwrite` is not needed, since a short write sets the stream's error flag. The
  // flush comes first because buffered bytes may fail only when they are pushed out.
  return std::fflush(file) == 0 && std::ferror(file) == 0;
}
