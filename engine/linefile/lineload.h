#ifndef KV_ENGINE_LINEFILE_LINELOAD_H
#define KV_ENGINE_LINEFILE_LINELOAD_H

struct DataInOut;
class instance;

/// Reads a line file from disk and parses it (`parselinetext`) into
/// `orgfile`. Line ends are folded to LF first. A file that cannot be
/// opened shows "Cannot open '%s'. ".
/// @return the parse result.
bool loadlinefile(const char* path);

/// `loadlinefile`, then `convertlinemodel`.
/// @return the new run-time model, or null.
DataInOut* loadlinemodel(instance* inst, const char* path);

#endif
