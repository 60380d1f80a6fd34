#ifndef KV_BRIDGE_TAVUPERT4JAVA_H
#define KV_BRIDGE_TAVUPERT4JAVA_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// The PERT service of the Java front end: the schedule of one
/// workstation's operations among a number of workers, asked and answered
/// as texts of blank-separated KEY=value words.
///
/// Request: "NOFWORKERS=" the number of workers (0 to 255); optionally,
/// before the first operation, "POSITION=" the workers' position list; then
/// for each operation "OPERATION=" its number (0 to 1023, each once),
/// "NOPERATORS=" the workers it needs at once (0 to 255), "TIME=" its
/// duration (finite, 0 or more), "LINK=" a number (read, not used), "PREDS="
/// its predecessors separated by ';' and ended by one further character,
/// then a blank, and optionally "POSITION=" its own position list. A
/// position list is an operator-position text ("!A+B;", "*" for any).
///
/// Answer: per operation, in request order, "BEGIN OPERATION=<number>",
/// then, when workers perform it, " STARTTIME=<start, 2 decimals>
/// WORKERLIST=<first worker>;" and "<worker>;" for each further one, and
/// " END\n". Numbers are read and written without regard to the locale.

/// The answer to a request that cannot be decoded (a key or a blank is
/// missing).
inline constexpr std::string_view pertfailure = "BEGIN FAILURE END";
/// The answer to a decoded request that cannot be loaded: a number field
/// that holds no number (the whole word after its key: "OPERATION=x",
/// "TIME=1.5s" and an empty value hold none), no operations, a number out
/// of its range, a duplicate operation, a duration that is not
/// a finite number of 0 or more, a precedence cycle, or too many position
/// names.
inline constexpr std::string_view pertloadfailure = "BEGIN FAILURE DECODE END";

/// The longest position list a request or an operation keeps; the rest of
/// a longer one is cut off.
inline constexpr size_t pertpositionlength = 511;
/// Operation numbers lie below this, and a request has at most this many.
inline constexpr int32_t pertmaxoperations = 1024;
/// NOFWORKERS and NOPERATORS lie in 0 to this.
inline constexpr int32_t pertmaxworkers = 255;

/// One operation of a request, as decoded (numbers not yet checked).
struct pertoperation {
  int32_t id = 0;
  int32_t operators = 0;
  float time = 0.0f;
  int32_t link = 0;
  std::string predecessors; ///< the PREDS value without its last character
  std::string position;     ///< its position list, at most 511 characters
};

/// A decoded request.
struct OrgDataPert {
  int32_t workers = 0;
  bool numeric = true; ///< every number field holds a number
  std::vector<pertoperation> operations;
  std::string position; ///< the workers' position list, empty when absent
};

/// Decodes the words of a request. Every key of an operation is searched
/// only among that operation's words, from its "OPERATION=" up to the next
/// one, each after the one before. A number that does not fit an int32 is
/// kept as the nearest int32 limit, so that its range check refuses it; a
/// number field that holds no number is read as atoi and atof read it and
/// clears `numeric`, so that the loading refuses the request.
/// @return false when "NOFWORKERS=", a key of an operation or the blank
/// after a PREDS value is missing.
bool decodepert(std::string_view request, OrgDataPert& record);

/// What one request answers, and what the timing printed meanwhile (for the
/// standard output of the Java process).
struct pertreply {
  std::string answer;
  std::string printed;
};

/// Decodes, checks and times one request and encodes its schedule. Pure:
/// every table is the call's own, so threads may call it at once.
pertreply putpert(std::string_view request);

#endif
