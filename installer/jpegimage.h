#ifndef KV_INSTALLER_JPEGIMAGE_H
#define KV_INSTALLER_JPEGIMAGE_H

#include <QByteArray>
#include <QImage>

/// The largest JPEG text and picture that `decodejpeg` takes.
constexpr qsizetype jpegmaxbytes = 8 * 1024 * 1024;
constexpr int jpegmaxside = 4096;

/// Decodes a JPEG picture into an RGB image. A null image when the data is
/// not a whole, sound JPEG picture (libjpeg reported an error or a corrupt
/// stream, a truncated one included), or when it exceeds the limits above:
/// never ends the process.
QImage decodejpeg(const QByteArray& data);

#endif
