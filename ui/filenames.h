#ifndef KV_UI_FILENAMES_H
#define KV_UI_FILENAMES_H

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

/// Paths between the user interface and the engine are bytes in the local
/// encoding of file names (UTF-8 on a usual system), not Latin-1 like the
/// engine's texts: a file the user picked or named must open as it is.

/// A path as the bytes the engine opens.
QByteArray EnginePath(const QString& path);
/// A path the engine or the command line gives (zero-terminated; at most
/// `limit` bytes of a buffer that may lack its terminator past them) as a
/// string; empty for a null path.
QString PathText(const char* path, size_t limit = SIZE_MAX);

/// The file types of the dialogs that open and save line data: the
/// product's line files in front of the dialog's own data files, then all
/// files.
QString DataFileFilter();

#endif
