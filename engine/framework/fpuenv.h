#ifndef KV_ENGINE_FRAMEWORK_FPUENV_H
#define KV_ENGINE_FRAMEWORK_FPUENV_H

/// Puts the calling thread's floating-point environment back to the default:
/// round to nearest, every exception masked. The engine guards its divisions
/// instead of trapping, since a trap would end a host process (a JVM) that
/// cannot take it.
void initfpu();

#endif
