#ifndef KV_BRIDGE_BOMGRAPH_H
#define KV_BRIDGE_BOMGRAPH_H

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/linefile/precedence.h"

/// The bill-of-material tree evaluator of the Java front end: the variants
/// of a line as a tree of nodes with percentages, checked, with every
/// node's share computed from its parents and children and its status
/// marked.
///
/// Text: the first line holds the number of nodes N (at most 65535), then
/// one line per node (at most 1023 characters; lines beginning with ';' are
/// skipped; CR LF, LF CR, CR and LF end a line) of eleven comma-separated
/// fields (a field beginning with '"' runs to the next '"'): number,
/// percentage (in percent, negative for "not set"), computed percentage,
/// estimated flag, predecessor node indexes separated by ';', type ('r',
/// 'n' or 'i'), status text, three integers, comment.
///
/// Answer: "N\n", then per node "number,percentage,computed,estimated,
/// predecessors,type,status,int,int,int\n" (percentages with two decimals;
/// an r node whose first predecessor is an r node writes the type "rmod").
/// The predecessor text and the three integers come back as the line gave
/// them, whatever they hold; one that holds a comma (it came quoted) comes
/// back quoted, so that the answer line keeps its fields.

/// Status bits of a node.
enum bomstatus : int32_t {
  bomunknowntype = 1,
  bommixedpreds = 2,
  bommixedsuccs = 4,
  bomnopredecessor = 8,
  bomincycle = 16,
  bomcantcompute = 32,
  bomsumnot100 = 64,
  bomestimated = 128,
  bomsetbyuser = 256,
  bomuserimpossible = 512,
  bomimpossible = 1024,
};

/// One node of the tree, made from one node line.
struct vargraphlinetype {
  uint16_t id = 0;         ///< node number from the line
  float percentage = 0.0f; ///< the given share as a fraction; negative: not set
  float computed = 0.0f;   ///< the computed share as a fraction
  uint8_t estimated = 0;   ///< 1: estimated or not computed
  std::string predecessorstext;
  char type = '\0'; ///< first character of the type field, '\0' when empty
  int32_t status = 0;
  /// The three integers' texts, carried from input to output as they are
  /// ("-1" when the line has no such field).
  std::string values[3] = {"-1", "-1", "-1"};
  precedence predecessors;          ///< indexes of the predecessor nodes
  precedence successors;            ///< indexes of the successor nodes
  uint8_t state = 0;                ///< 0 not computed, 1 computed, 2 passed on
};

/// What one evaluation answers, and what it printed (for the standard
/// output of the Java process).
struct bomreply {
  std::string answer;
  std::string printed;
};

/// Evaluates the tree text. A text that cannot be read ("Can't get 1st
/// line.\n", "Can't get line nr. %u.\n" for the first node line that is
/// missing or longer than 1023 characters, or a node index beyond 65534,
/// "Can't allocate %u successors.\n" when a node would get more than 65535)
/// answers itself unchanged with that line printed. A tree that fails its
/// checks (a node of an unknown type; mixed r and other types among the
/// predecessors or successors of a node; with `strict` non-zero an i node
/// without predecessors) answers its nodes with their status bits and the
/// computed shares of the input. Pure: threads may call it at once.
bomreply evaluatebomtree(std::string_view tree, int32_t strict);

#endif
