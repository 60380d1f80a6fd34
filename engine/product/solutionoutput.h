#ifndef KV_ENGINE_PRODUCT_SOLUTIONOUTPUT_H
#define KV_ENGINE_PRODUCT_SOLUTIONOUTPUT_H

#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/text/qmstring.h"

class individual;

/// The solution output of the product: the balanced line as text, in the
/// form in which the line came in (`orgfile`). For a line given in the
/// sectioned form it is the OPERATION STATION TABLE followed by the line's
/// own text; for a line given in the comma-separated form it is a
/// comma-separated line file with the solution filled in, which reads back
/// as the same line (texts quoted where the reader would cut them, shares
/// summing to 100, the memo one line per memo line, each save adding its
/// "Optimized" line).
///
/// The writers read one solution through `solutionview`, which the product
/// individual fills from its stations (after timing them again where their
/// schedules no longer hold).
///
/// Memory: the buffer is the caller's. Thread: the thread that saves or
/// ends the run, while no worker changes the solution written.

/// What the output writes of one solution.
struct solutionview {
  uint16_t stations = 0;        ///< W: the workstations of the run
  std::vector<uint8_t> operators; ///< per workstation: its operators (`wsoperators`)
  /// Per line-file operation: the station number of the station that holds
  /// its solver operation; -1 when on none.
  std::vector<int32_t> opstations;
  /// Per line-file operation: the operators of its station that work on it,
  /// in order (empty outside PERT mode: there are no schedules to read).
  std::vector<std::vector<uint8_t>> opoperators;
  std::vector<double> opstarts; ///< per line-file operation: its start, in hundredths
  double cost = 0.0;            ///< the solution's cost
};

/// Fills the view of a product solution (an `mplbindi` whose stations
/// carry `tavuinfo`): the stations are ordered (`orderstations`); in PERT
/// mode every station whose PERT data no longer holds is timed again so
/// that its schedules are current, on the calling thread's own scratch and
/// never on the work arrays of a thread the solution is bound to (a worker
/// may be using them). Outside PERT mode no operator lists are given.
/// @return false after a log line when the solution is no product
/// solution of the line, or when a timing was stopped (the schedules would
/// be incomplete).
bool solutionviewof(individual* solution, solutionview& view);

/// "Tab-separated values (*.tsv)|*.tsv" for a line given in the sectioned
/// form, else "Comma-separated values (*.csv)|*.csv".
const char* solutionfilefilter();

/// Appends the OPERATION STATION TABLE of the solution (every operation's
/// station number, -1 for none, and its movable byte), a rule of 148 '_',
/// an empty line and the line's whole text.
/// @return false when an append fails (nothing is reported).
bool writeopstationtable(const solutionview& solution, QMString& text);
/// The same for a product solution (`solutionviewof`).
bool writeopstationtable(individual* solution, QMString& text);

/// Appends the solution output: `writeopstationtable` for a sectioned line,
/// else the comma-separated line file.
/// @return false, after "Can't save, low memory." (message box) when an
/// append fails, or after a log line when the text would not read back
/// (a line over the reader's room).
bool writeoutputfile(const solutionview& solution, QMString& text);
/// The same for a product solution (`solutionviewof`). The product
/// instance takes both forms for a product solution from `productwriters`,
/// where this unit installs them.
bool writeoutputfile(individual* solution, QMString& text);

/// Whether every line of the comma-separated output of the line as set
/// up fits the reader's line room whatever solution the run finds: the
/// output of a solution that writes every field at its widest (every
/// operation on a station of the longest number; in PERT mode with as many
/// operators as may work on it, each of the largest number, and the
/// largest start) is built and its lines measured. Otherwise a message box
/// names the line of the line file that cannot be written back. True for a
/// line given in the sectioned form, whose output holds the line's text as
/// it came.
bool outputfitsline();

/// Writes the solution output to an open file. For a sectioned line the
/// file is first emptied (when it can be rewound), so that the text
/// replaces the result header written before it.
/// @return false when the text is incomplete (nothing is written then) or
/// the write fails.
bool savesolutiontext(const solutionview& solution, std::FILE* file);
/// The same for a product solution (`solutionviewof`): the body of the
/// product individual's `savesolution`.
bool savesolutiontext(individual* solution, std::FILE* file);

#endif
