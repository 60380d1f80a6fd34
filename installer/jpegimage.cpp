#include "installer/jpegimage.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

// The library's error manager calls exit() on an error. Ours jumps back to
// the decoding call instead, and counts the warnings that say the stream is
// damaged (a truncated one is padded and only warned about).
struct ReturningErrors {
  jpeg_error_mgr manager;
  std::jmp_buf back;
  int warnings = 0;
};

void errorexit(j_common_ptr info)
{
  std::longjmp(reinterpret_cast<ReturningErrors*>(info->err)->back, 1);
}

void emitmessage(j_common_ptr info, int level)
{
  if (level < 0)
    ++reinterpret_cast<ReturningErrors*>(info->err)->warnings;
}

void outputmessage(j_common_ptr) {}

// Decodes into `pixels` (rows of RGB triples); false on any error or warning.
// No object with a destructor is made between the jump point and the jump:
// the jump skips destructors.
bool decode(const unsigned char* data, unsigned long size, std::vector<unsigned char>& pixels, int& width,
            int& height)
{
  jpeg_decompress_struct info;
  ReturningErrors errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = errorexit;
  errors.manager.emit_message = emitmessage;
  errors.manager.output_message = outputmessage;
  if (setjmp(errors.back)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, size);
  jpeg_read_header(&info, TRUE);
  if (info.image_width == 0 || info.image_height == 0 || info.image_width > jpegmaxside ||
      info.image_height > jpegmaxside) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  width = static_cast<int>(info.output_width);
  height = static_cast<int>(info.output_height);
  const size_t stride = static_cast<size_t>(width) * 3;
  pixels.resize(stride * static_cast<size_t>(height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return errors.warnings == 0;
}

} // namespace

QImage decodejpeg(const QByteArray& data)
{
  if (data.isEmpty() || data.size() > jpegmaxbytes)
    return {};
  std::vector<unsigned char> pixels;
  int width = 0, height = 0;
  if (!decode(reinterpret_cast<const unsigned char*>(data.constData()), static_cast<unsigned long>(data.size()),
              pixels, width, height))
    return {};
  QImage image(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y)
    std::copy_n(pixels.data() + static_cast<size_t>(y) * width * 3, static_cast<size_t>(width) * 3,
                image.scanLine(y));
  return image;
}
