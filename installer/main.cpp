// KesvaInstaller: installs the set from the folder it is started in into a
// folder the user chooses, with a desktop icon and a start-menu entry.
#include <QApplication>

#include <cstdio>

#include "installer/disclaimer.h"
#include "installer/mainform.h"
#include "installer/message.h"
#include "platform/prompts/displayprobe.h"

int main(int argc, char** argv)
{
  // Without a display the toolkit would end the process itself; the check's
  // connection to an X display stays open until the toolkit has made its own.
  XConnection checked;
  if (const std::string problem = displayproblem(&checked); !problem.empty()) {
    std::fprintf(stderr, "KesvaInstaller: %s\n", problem.c_str());
    return 1;
  }
  QApplication application(argc, argv);
  checked.reset();
  QApplication::setApplicationName("Quellmark Kestrava Installer");
  // Closing the disclaimer, the main form, ends the program.
  QApplication::setQuitOnLastWindowClosed(false);
  if (qEnvironmentVariableIsEmpty("KV_PROMPT_SCRIPT"))
    installprompts(std::make_unique<MessageDialPrompts>());
  TDisclaim disclaimer;
  TMForm wizard(&disclaimer);
  disclaimer.setwizard(&wizard);
  disclaimer.show();
  return QApplication::exec();
}
