#ifndef KV_ENGINE_LAYERS_BINPACKING_BPFILE_H
#define KV_ENGINE_LAYERS_BINPACKING_BPFILE_H

#include <cstdint>
#include <cstdio>
#include <string_view>

class population;

/// The reading steps that the bin-packing file and the line-balancing file
/// share: line 1 (seed, capacity, object count, optional reference number
/// of groups), the optional unit line, and the object lines. They fill the
/// globals of bpglobals.h.
///
/// Lines are read with `readfileline` (comment lines beginning with ';' are
/// skipped); a line of more than 80 characters is refused, a comment line
/// too, since the rest of a cut line would be read as data. Every refusal
/// is reported (message box for the classic messages, log channel in red
/// for the checks that keep bad numbers out of the tables) and answered
/// false; nothing is indexed with a number that was not checked.
class bpfilereader {
public:
  /// Longest line accepted.
  static constexpr int maxline = 80;

  /// Opens `path` for reading; `isopen` tells whether it worked.
  explicit bpfilereader(const char* path);
  ~bpfilereader();
  bpfilereader(const bpfilereader&) = delete;
  bpfilereader& operator=(const bpfilereader&) = delete;

  bool isopen() const { return file_ != nullptr; }
  /// Reads the next line into `line`.
  /// @return false at the end of the file, or when the line is too long
  /// (then `toolong` is set and the refusal has been logged).
  bool next();
  /// `next`, with the end of the file told apart from a refusal: true
  /// with a new line or at the end of the file (then `atend` is set),
  /// false when the line is too long.
  bool advance(bool& atend);
  /// The current line, without its line end.
  const char* line() const { return line_; }
  /// The last `next` met a line over `maxline` characters.
  bool toolong() const { return toolong_; }
  /// Number of the current line in the file (counting every line read).
  uint32_t linenumber() const { return linenumber_; }

private:
  std::FILE* file_ = nullptr;
  char line_[maxline + 2] = {};
  bool toolong_ = false;
  uint32_t linenumber_ = 0;
};

/// The text of `cursor` up to the next blank; `cursor` moves past that
/// blank, `blank` tells whether there was one.
std::string_view nextfield(const char*& cursor, bool& blank);
/// A whole number that fills `text` exactly (locale-independent).
bool parsewhole(std::string_view text, long& value);
bool parsewhole(std::string_view text, uint32_t& value);
/// A finite decimal number that fills `text` exactly (locale-independent).
bool parsedecimal(std::string_view text, double& value);

/// What line 1 holds.
struct bpheader {
  long seed = 0;
  double capacity = 0.0;
  uint32_t count = 0;
  uint32_t optimum = 0; ///< 0 when the line has no fourth field
};

/// Reads line 1. `capacityname` is "BinSize" or "CycleTime" (the word of
/// the message for a missing second field).
/// @return false after the message.
bool readbpheader(bpfilereader& reader, const char* path, const char* capacityname, bpheader& header);

/// Reads the optional unit line (setting `sizeunit`, `sizedecimals` and
/// `sizescale`, or their defaults when line 2 is the first object), sets
/// `binsize` from the capacity, and reads the object lines into `objsize`
/// and `objname` up to a line that begins with '@' or the end of the file;
/// empty lines after the objects are skipped, one among them is refused.
/// Objects without a name get `defaultname` (a format taking the number).
/// Refuses a capacity of 0 or less, a size that is no number, negative or
/// larger than the capacity, and fewer or more object lines than declared.
/// @return false after the message. On success the reader stands on the
/// '@' line, or at the end of the file (`atend`).
bool readbpobjects(bpfilereader& reader, const char* path, const bpheader& header, const char* defaultname,
                   bool& atend);

/// The number of groups of a next-fit pass over the objects in file order;
/// with `logsizes` every size is logged as " %.*f".
uint32_t nextfitgroups(uint32_t count, bool logsizes);

/// Total size of the objects / `binsize`, rounded up (`binsize` must not be 0).
uint16_t theoreticalminimum(uint32_t count);

/// The seed step of a load: asks whether to repeat the file's seed (when
/// `ask`), else takes the population's preset seed when `quiet`; the run
/// seed is then read back from `randseed`.
void takeseed(population* pop, long seed, bool ask, bool quiet);

#endif
