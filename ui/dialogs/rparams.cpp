/*
 * Fills a two-column list once, in the constructor, from a fixed table of option texts. The table
 * is display text only: no option is parsed or applied here.
 */
#include "ui/dialogs/rparams.h"

#include <QTreeWidget>
#include <QVBoxLayout>

TRunParamsForm* RunParamsForm = nullptr;

namespace {

// One pair per row, the option and then its meaning, shown in this order. The constructor's loop
// takes its length from the array, so a new pair appears without any other change.
const char* const rows[][2] = {
    {"-p<SIZE>", "Set Population Size to <SIZE>"},
    {"-l", "Create a random instance on startup"},
    {"-l<FILE>", "Load data file <FILE> on startup"},
    {"-P<FILE>", "Load population file <FILE> on startup"},
    {"-s<STEP>", "-s<STEP>"},
    {"-a<AGE>", "Set maximum age value to <AGE>"},
    {"-g", "Open Main Graphic Window on startup"},
    {"-r", "Run upon successful data load"},
    {"-L<NBR>", "Loop upon successful data load, for <NBR> loops if any"},
    {"-m", "Open Monitor Window on startup"},
    {"-t<NBR>", "In parallel: <NBR> = 10*nbr_slave_threads + master_at_work"},
    {"-c<NBR>", "Cyclical population save every <NBR> generations (0=none)"},
    {"-y<NBR>", "Set GA priority to <NBR>, between -2 and 1, included"},
    {"-q<FILE>", "Quit after optimization, having saved result into <FILE> if any"},
    {"-w", "Set working directory to the executable's path"},
    {"-w<PATH>", "Set working directory to <PATH> (may be relative to current)"},
    {"-i", "No I/O options (communications with external program)"},
};

} // namespace

TRunParamsForm::TRunParamsForm(QWidget* parent) : QDialog(parent), list_(new QTreeWidget(this))
{
  setObjectName("RunParamsForm");
  setWindowTitle("Run Parameters");
  list_->setObjectName("ParamsList");
  list_->setColumnCount(2);
  list_->setHeaderLabels({"Param", "Meaning"});
  list_->setRootIsDecorated(false);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Naming the list as parent both appends the row and gives the list ownership of it.
  for (const auto& row : rows)
    new QTreeWidgetItem(list_, {row[0], row[1]});
  // Sized after the rows are in, as the widths come from the contents.
  list_->resizeColumnToContents(0);
  list_->resizeColumnToContents(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  resize(520, 380);
  RunParamsForm = this;
}

TRunParamsForm::~TRunParamsForm()
{
  // A form created later keeps its pointer when an older one is destroyed.
  if (RunParamsForm == this)
    RunParamsForm = nullptr;
}
