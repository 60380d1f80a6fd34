#ifndef KV_ENGINE_LINEFILE_LINETABLES_H
#define KV_ENGINE_LINEFILE_LINETABLES_H

#include <cstdint>

#include "engine/linefile/precedence.h"

/// The engine-wide precedence and preference tables, MAXNBROBJ entries
/// each. They are made when the engine library is loaded and destroyed when
/// it is unloaded; an instance empties and fills them for every new line
/// on the run thread, and the search only reads them.
extern precedence* predlist;    ///< immediate predecessors of every solver operation
extern precedence* succlist;    ///< immediate successors of every solver operation
extern preference* assocprefs;  ///< associative preferences
extern preference* dissocprefs; ///< dissociative preferences
extern int32_t nassocprefs;     ///< entries of `assocprefs` in use
extern int32_t ndissocprefs;    ///< entries of `dissocprefs` in use

/// Makes the four tables with every entry constructed and empties the
/// solver record (`mplbdata`); does nothing when the tables exist. Runs
/// when the library is loaded.
void linetablesinit();

/// Empties the solver record (freeing the run-time model when the record
/// owns it), then destroys `dissocprefs`, `assocprefs`, `succlist` and
/// `predlist`, in this order, and sets them to null. Runs when the library
/// is unloaded.
void linetablesexit();

#endif
