// KesvaInstaller: installs the set from the folder it is started in into a
// folder the user chooses, with a desktop icon and a start-menu entry.
#include <QApplication>

#include "installer/disclaimer.h"
#include "installer/mainform.h"
#include "installer/message.h"

int main(int argc, char** argv)
{
  QApplication application(argc, argv);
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
