/*
 * Answers the engine's requests that need a dialog, the clipboard, the cursor, the text log or a
 * local file. Work that touches a window is wrapped in a lambda and run on the window thread while
 * the caller waits, which is why the lambdas may capture the caller's arguments by reference. Open
 * boxes and text inputs are recorded on a stack through BoxOnScreen, and a message from another
 * thread looks at MsgBoxOpen to learn whether it may still appear. RegisterHostCallbacks connects
 * the functions to the engine's slots.
 */
#include "ui/hostcallbacks.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/api/tavumgga.h"
#include "ui/colorref.h"
#include "ui/dialogs/dialogcallbacks.h"
#include "ui/enginetext.h"
#include "ui/filenames.h"
#include "ui/mainform.h"
#include "platform/prompts/prompts.h"
#include "ui/synccall.h"
#include "ui/txtlog.h"
#include "ui/uiglobals.h"

namespace {

// Copies the chosen `path` into a buffer of `room` bytes with its zero;
// false, with the buffer unchanged, when it does not fit.
bool copyfitting(const QString& path, char* buffer, size_t room)
{
  const QByteArray bytes = EnginePath(path);
  // The zero needs a byte too, hence >= : with a room of 260 a path of 259 bytes fits and one of
  // 260 is refused.
  if (static_cast<size_t>(bytes.size()) >= room)
    return false;
  std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()) + 1);
  return true;
}

// The toolkit's cursor shape for a cursor id of the engine (the ids of the
// original window toolkit: 0 default, -1 none, -2 arrow, ... -22 size all).
Qt::CursorShape cursorshape(int32_t id)
{
  // Several ids share a shape where the toolkit has no closer one; the arrow's own id -2 and
  // unknown ids end at the default.
  switch (id) {
  case -1:
    return Qt::BlankCursor;
  case -3:
    return Qt::CrossCursor;
  case -4:
    return Qt::IBeamCursor;
  case -5:
  case -22:
    return Qt::SizeAllCursor;
  case -6:
    return Qt::SizeBDiagCursor;
  case -7:
    return Qt::SizeVerCursor;
  case -8:
    return Qt::SizeFDiagCursor;
  case -9:
    return Qt::SizeHorCursor;
  case -10:
    return Qt::UpArrowCursor;
  case -11:
  case -17:
    return Qt::WaitCursor;
  case -12:
  case -16:
    return Qt::DragMoveCursor;
  case -13:
  case -18:
    return Qt::ForbiddenCursor;
  case -14:
    return Qt::SplitHCursor;
  case -15:
    return Qt::SplitVCursor;
  case -19:
    return Qt::BusyCursor;
  case -20:
    return Qt::WhatsThisCursor;
  case -21:
    return Qt::PointingHandCursor;
  default:
    return Qt::ArrowCursor;
  }
}

// The screen cursor: one override of the application's cursors, none for
// the default id 0. Window thread.
void setscreencursor(int32_t id)
{
  if (id == 0) {
    while (QGuiApplication::overrideCursor())
      QGuiApplication::restoreOverrideCursor();
  } else if (QGuiApplication::overrideCursor()) {
    // The toolkit stacks overrides. Changing the top one instead of adding another keeps the stack
    // at one entry, however often the engine sets a cursor.
    QGuiApplication::changeOverrideCursor(QCursor(cursorshape(id)));
  } else {
    QGuiApplication::setOverrideCursor(QCursor(cursorshape(id)));
  }
}

// A file dialog of one path starting at the path buffer's text; the chosen
// path goes into the buffer when it fits.
uint8_t askpath(char* path, FileRequest request)
{
  // The request is taken by value because its initial path is filled in here. A null buffer is
  // turned away before any hand-over, since the buffer is both the source of the starting path and
  // the target of the answer.
  if (!path)
    return 0;
  return AnswerOnWindowThread<uint8_t>(0, [&] {
    FlagRaised dialogopen(HostDialogOpen);
    request.initial = PathText(path, PathBufferBytes - 1);
    const auto chosen = prompts().file(request);
    return chosen && copyfitting(chosen->front(), path, PathBufferBytes);
  });
}

// What the boxes on screen show, the last opened last.
std::vector<QString>& boxesonscreen()
{
  static std::vector<QString> boxes;
  return boxes;
}

} // namespace

// Pushes the first line of the text onto the stack of open boxes; a box opened from within another
// one lies above it.
BoxOnScreen::BoxOnScreen(const QString& what) : raised_(MsgBoxOpen)
{
  // Box texts break their lines at carriage returns.
  boxesonscreen().push_back(what.section(QRegularExpression("[\\r\\n]"), 0, 0).trimmed());
}

// Takes off the top entry without looking at it, so objects must go in the reverse order of their
// creation, as local variables do.
BoxOnScreen::~BoxOnScreen() { boxesonscreen().pop_back(); }

QString BoxOnScreenText() { return boxesonscreen().empty() ? QString() : boxesonscreen().back(); }

PromptButton ShowBox(BoxKind kind, const QString& text, unsigned buttons)
{
  BoxOnScreen box(text);
  return prompts().message(kind, text, buttons);
}

PromptButton ShowBox(BoxKind kind, const QString& caption, const QString& text, unsigned buttons)
{
  BoxOnScreen box(text);
  return prompts().captionedmessage(kind, caption, text, buttons);
}

uint8_t AskYesNo(const char* text)
{
  if (ShuttingDown.load())
    return 1;
  // Closing the box without pressing Yes counts as No, since only ButtonYes compares equal.
  return ShowBox(BoxKind::confirmation, EngineText(text), ButtonYes | ButtonNo) == ButtonYes;
}

void ShowMsgBox(const char* text)
{
  if (ShuttingDown.load())
    return;
  ShowBox(BoxKind::information, EngineText(text), ButtonOk);
}

uint8_t AskText(const char* prompt, char* buffer)
{
  if (!buffer)
    return 0;
  const QString label = EngineText(prompt).left(128);
  // The text input does not go through ShowBox, so it has to record itself as open here.
  BoxOnScreen box(label);
  const auto answer = prompts().text("User input", label,
                                     EngineText(buffer, TextBufferBytes - 1), TextBufferBytes - 1);
  if (!answer) {
    buffer[0] = '\0';
    return 0;
  }
  // Latin-1 has one byte for each character, so the cut at 255 bytes never splits one and leaves
  // the last byte of the buffer for the zero.
  const QByteArray bytes = answer->toLatin1().left(TextBufferBytes - 1);
  std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
  buffer[bytes.size()] = '\0';
  return 1;
}

int32_t MMIGgaState()
{
  // The hold flag counts only during a run: 0 is not running, 1 running and 2 running but on hold.
  if (!GARunning.load())
    return 0;
  return GAOnHold.load() ? 2 : 1;
}

void MMITxtWrite(uint32_t style, const char* text)
{
  RunOnWindowThread([&] { WriteTxtLog(style, text); });
}

uint8_t MMIYesNo(const char* text, int32_t, int32_t)
{
  // Tested before the hand-over as well as in AskYesNo: without a window thread to serve it, the
  // hand-over would answer 0, which means No, instead of 1.
  if (ShuttingDown.load())
    return 1;
  return AnswerOnWindowThread<uint8_t>(0, [&] {
    FlagRaised dialogopen(HostDialogOpen);
    return AskYesNo(text);
  });
}

void MMIMsg(const char* text, int32_t, int32_t)
{
  // Must be found out on the calling thread; inside the lambda the answer would be the window
  // thread's.
  const bool handed = !OnUIThread();
  RunOnWindowThread([&] {
    // A message handed over while a box is on screen is dropped rather than
    // stacked on it.
    if (handed && MsgBoxOpen.load())
      return;
    FlagRaised dialogopen(HostDialogOpen);
    ShowMsgBox(text);
  });
}

uint8_t MMIGetText(const char* prompt, char* buffer)
{
  return AnswerOnWindowThread<uint8_t>(0, [&] {
    FlagRaised dialogopen(HostDialogOpen);
    return AskText(prompt, buffer);
  });
}

uint8_t MMIFname2Read(char* path)
{
  return askpath(path, FileRequest{});
}

uint8_t MMIFname2ReadMul(char** paths, uint8_t maxcount, const char* title)
{
  constexpr int buffers = 34, mostfiles = 32;
  if (!paths)
    return 0;
  // The pointers are copied on the calling thread. The caller's array must have all 34 entries
  // readable, even when it wants fewer files; entries may be null.
  char* copies[buffers];
  std::memcpy(copies, paths, sizeof copies);
  return AnswerOnWindowThread<uint8_t>(0, [&]() -> uint8_t {
    FlagRaised dialogopen(HostDialogOpen);
    FileRequest request;
    request.mode = FileRequest::Mode::openmany;
    request.title = EngineText(title);
    request.initial = PathText(copies[0], PathBufferBytes - 1);
    // The caller's count is capped at 32: a maxcount of 40 gives 32, one of 5 stays 5.
    const int most = std::min<int>(maxcount, mostfiles);
    for (;;) {
      const auto chosen = prompts().file(request);
      if (!chosen)
        return 0;
      // The number is checked before any buffer is written, so the dialog can be shown again with
      // the same request and the first buffer's text is still intact.
      if (chosen->size() > most) {
        ShowBox(BoxKind::information, QString::number(most) + " files at most, please.", ButtonOk);
        continue;
      }
      const int count = static_cast<int>(chosen->size());
      // A missing buffer or a path that does not fit ends the call with 0 after earlier buffers
      // were overwritten, so the paths count only when the answer is 1.
      for (int i = 0; i < count; ++i)
        if (!copies[i] || !copyfitting(chosen->at(i), copies[i], PathBufferBytes))
          return 0;
      // An empty text after the last path marks the end of the list. With 32 files this is
      // copies[32], still inside the 34 entries.
      if (copies[count])
        copies[count][0] = '\0';
      return 1;
    }
  });
}

uint8_t MMIFname2Write(char* path, const char* extension)
{
  FileRequest request;
  request.mode = FileRequest::Mode::save;
  request.defaultextension = EngineText(extension);
  return askpath(path, request);
}

int32_t MMIReadLocalFile(const char* path, void* buffer, int32_t size)
{
  if (!path || !buffer || size <= 0)
    return 0;
  std::FILE* file = std::fopen(path, "rb");
  if (!file)
    return 0;
  // Reads at most `size` bytes and adds no zero; a shorter file gives a smaller count, and an
  // empty one gives 0 just as a failed open does.
  const size_t read = std::fread(buffer, 1, static_cast<size_t>(size), file);
  std::fclose(file);
  return static_cast<int32_t>(read);
}

int32_t MMIWriteLocalFile(const char* path, const void* buffer, int32_t size)
{
  // A null buffer is accepted only with size 0, which creates or empties the file and returns 0.
  if (!path || (!buffer && size > 0) || size < 0)
    return 0;
  std::FILE* file = std::fopen(path, "wb");
  if (!file)
    return 0;
  size_t written = std::fwrite(buffer, 1, static_cast<size_t>(size), file);
  // Buffered bytes may reach the system only at the close, so a failed close voids the count that
  // fwrite reported.
  if (std::fclose(file) != 0)
    written = 0;
  return static_cast<int32_t>(written);
}

void MMITxt2Clipboard(const char* text)
{
  if (!text)
    return;
  RunOnWindowThread([&] { QGuiApplication::clipboard()->setText(EngineText(text)); });
}

int32_t MMIClipboard2Txt(char* buffer, int32_t size)
{
  if (!buffer || size <= 0)
    return 0;
  return AnswerOnWindowThread<int32_t>(0, [&] {
    setscreencursor(-11);
    // One byte is kept for the zero: a size of 10 takes at most 9 characters, and the returned
    // count leaves the zero out.
    const QByteArray bytes = QGuiApplication::clipboard()->text().toLatin1().left(size - 1);
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
    buffer[bytes.size()] = '\0';
    setscreencursor(0);
    return static_cast<int32_t>(bytes.size());
  });
}

void MMISetCursor(int32_t cursor)
{
  RunOnWindowThread([&] { setscreencursor(cursor); });
}

uint8_t MMIAsk4Color(uint32_t initial, uint32_t* chosen)
{
  if (!chosen)
    return 0;
  return AnswerOnWindowThread<uint8_t>(0, [&]() -> uint8_t {
    // `chosen` is written only after a colour was picked; a cancelled dialog leaves it as it was.
    const auto colour = prompts().colour(colorrefcolour(initial));
    if (!colour)
      return 0;
    *chosen = colourcolorref(*colour);
    return 1;
  });
}

void MMIProcessWinMsgs()
{
  // Only the window thread has window messages.
  if (OnUIThread())
    QCoreApplication::processEvents();
}

void MMIAddOneRecentMenu(const char* path)
{
  if (!path)
    return;
  const std::string text = path;
  // The form pointer is loaded on the window thread, at the moment of use; while there is no form
  // the path is dropped.
  RunOnWindowThread([&] {
    if (TForm1* form = Form1.load())
      form->AddRecentFile(text);
  });
}

// A new callback reaches the engine through a line of its own here.
void RegisterHostCallbacks()
{
  setggastatefunc(MMIGgaState);
  settxtwritefunc(MMITxtWrite);
  setgettextfunc(MMIGetText);
  setfname2readfunc(MMIFname2Read);
  setfname2readmulfunc(MMIFname2ReadMul);
  setfname2writefunc(MMIFname2Write);
  setprocesswinmsgsfunc(MMIProcessWinMsgs);
  setynfunc(MMIYesNo);
  setmsgfunc(MMIMsg);
  setreadlocalfilefunc(MMIReadLocalFile);
  setwritelocalfilefunc(MMIWriteLocalFile);
  settxt2clipboardfunc(MMITxt2Clipboard);
  setclipboard2txtfunc(MMIClipboard2Txt);
  setsetcursorfunc(MMISetCursor);
  setAsk4Colorfunc(MMIAsk4Color);
  setparameditfunc(MMIParamEdit);
  setaddonerecentmenufunc(MMIAddOneRecentMenu);
}
