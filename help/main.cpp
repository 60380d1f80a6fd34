// qmhelp [-a] [top page]: the help browser of the Java front end. "-a" as
// the first argument shows the address field; the next argument is the top
// page. Its client talks to it through the socket that QMHELP_IPC_FD names;
// when the client lets go of it, the browser ends.
#include <QApplication>
#include <QStringList>

#include <unistd.h>

#include <cstdio>

#include "help/helpipc.h"
#include "help/historyfile.h"
#include "help/htmlfrm.h"
#include "platform/prompts/displayprobe.h"

int main(int argc, char** argv)
{
  // Before anything can start a child: the socket is the browser's alone.
  const int ipc = HelpIpc::takefromenvironment();

  // Without a display the toolkit would end the process itself; the check's
  // connection to an X display stays open until the toolkit has made its own.
  XConnection checked;
  if (const std::string problem = displayproblem(&checked); !problem.empty()) {
    std::fprintf(stderr, "qmhelp: %s\n", problem.c_str());
    return 1;
  }
  QApplication application(argc, argv);
  checked.reset();
  QApplication::setApplicationName(QStringLiteral("Quellmark Help"));

  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  const bool addressfield = !arguments.isEmpty() && arguments.front() == QLatin1String("-a");
  if (addressfield)
    arguments.removeFirst();
  const QString toppage = arguments.isEmpty() ? QString() : arguments.front();

  THtmlForm form(addressfield, toppage);
  const HistoryFile history;
  form.setpublisher([&history](const std::string& text) { history.write(text); });

  if (ipc >= 0) {
    auto* client = new HelpIpc(ipc, &application);
    QObject::connect(client, &HelpIpc::request, &form,
                     [&form](int mode, const std::string& text) { form.request(mode, text); });
    QObject::connect(client, &HelpIpc::closed, &application, &QApplication::quit, Qt::QueuedConnection);
    client->readpending();
  }
  const int code = QApplication::exec();
  if (!history.path().empty())
    ::unlink(history.path().c_str());
  return code;
}
