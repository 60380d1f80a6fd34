#ifndef KV_ENGINE_LINEFILE_LINELOAD_H
#define KV_ENGINE_LINEFILE_LINELOAD_H

struct DataInOut;
class instance;

/// Reads a line file from disk and parses it (`parselinetext`) into
/// `orgfile`. Line ends are folded to LF first. A file that cannot be
/// opened shows "Cannot open '%s'. "; a name that is no regular file (a
/// folder, a device, a fifo) shows "'%s' is not a regular file. " and is
/// read from nothing, so that no load waits on it.
/// @return the parse result.
bool loadlinefile(const char* path);

/// `loadlinefile`, then `convertlinemodel`.
/// @return the new run-time model, or null.
DataInOut* loadlinemodel(instance* inst, const char* path);

#endif
