#ifndef KV_ENGINE_GRAPHICS_OPERATIONPROMPT_H
#define KV_ENGINE_GRAPHICS_OPERATIONPROMPT_H

#include <cstdint>
#include <optional>

class mplbindi;

/// The question the chart popups ask for an operation to show.
///
/// Thread: the window thread.

/// The number at the start of a text: blanks, a sign, then decimal
/// digits; 0 without digits. A number beyond the range of a 32-bit
/// integer is the nearest end of the range.
int32_t leadingnumber(const char* text);

/// Asks the user for an operation through the host's text prompt
/// ("Operation to show :") and answers the solver operation of the
/// line-file row typed (by its row, else by its link). Nothing when the
/// prompt is cancelled, or, after "Max Number =%d." in the log, when the
/// row is no operation of the line.
std::optional<uint16_t> askoperation(mplbindi& x);

#endif
