// The multi-product instance: the solver record built from a run-time line
// model, the preparation of a run, and the threads' work arrays.
#include "engine/layers/multiproduct/mplbinstance.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/api/callbacks.h"
#include "engine/api/channels.h"
#include "engine/api/grcontext.h"
#include "engine/framework/population.h"
#include "engine/framework/randomstate.h"
#include "engine/layers/binpacking/bpglobals.h"
#include "engine/layers/multiproduct/mplbthdata.h"
#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/linefile/lineload.h"
#include "engine/linefile/linefile.h"
#include "engine/linefile/linemodel.h"
#include "engine/linefile/linetables.h"
#include "engine/linefile/mplbdata.h"
#include "engine/linefile/orgfile.h"
#include "engine/linefile/predecessors.h"

namespace {

constexpr uint32_t stylefigures = 0x1007F00;

const char* const resultunavailable = ";Sorry, result output not available in MPLB.\n";

} // namespace

mplbinstance::mplbinstance()
{
  objsize = sizeof(mplbinstance);
  // The chart windows; window 0 keeps the host's title.
  hostcall(grcontrolwinfunc)(3);
  grmainheight = mainchartdefaultheight;
  hostcall(winsizefunc)(0, 800, 400);
  hostcall(winpropfunc)(0, 800, 400, 800, 400, 0, 0, nullptr);
  // The station details and the precedence graph may be enlarged, or made
  // lower to fit a small screen: their drawings follow the window's size.
  hostcall(winsizefunc)(1, sidewindowwidth, sidewindowheight);
  hostcall(winpropfunc)(1, sidewindowwidth, sidewindowleast, sidewindowlargest, sidewindowlargest, 0, 0, nullptr);
  hostcall(wintitlefunc)(1, "KESTRAVA Station Details");
  hostcall(winsizefunc)(2, sidewindowwidth, sidewindowheight);
  hostcall(winpropfunc)(2, sidewindowwidth, sidewindowleast, sidewindowlargest, sidewindowlargest, 0, 0, nullptr);
  hostcall(wintitlefunc)(2, "KESTRAVA Precedence Graph");
  hostcall(winsizefunc)(3, 400, 300);
  hostcall(winpropfunc)(3, 400, 300, 400, 300, 0, 0, "Interface\\AboutDialogBox.htm");
  hostcall(wintitlefunc)(3, "KESTRAVA Optimization Progress");
}

mplbinstance::~mplbinstance() { freezoning(); }

instance* mplbinstance::create() { return new mplbinstance; }

void mplbinstance::destroy() { delete this; }

int32_t mplbinstance::randominstance(int32_t, population*)
{
  txtwrite(styleboldred, " *** ERROR: Random instance called.\n");
  return 0;
}

int32_t mplbinstance::readinstancefile(const char*, int32_t, population*, int32_t)
{
  txtwrite(127, " *** ERROR: Read instance called.\n");
  return 0;
}

int32_t mplbinstance::saveinstance(const char*, population*)
{
  txtwrite(styleboldred, " *** ERROR: Save instance called.\n");
  return 0;
}

intptr_t mplbinstance::randinstance4ext()
{
  linehandle = 0;
  txtwrite(styleboldred, "Call Rand Instance\n");
  return 0;
}

namespace {

// The model of a load, or null. A line that did not load leaves no parsed
// record behind: nothing frees it otherwise, since the host gets no handle
// for `freedata4ext`, and a library unloaded meanwhile would lose it. The
// model of a line that loaded is the host's handle from now on.
DataInOut* loaded(DataInOut* model)
{
  if (model == nullptr) {
    delete orgfile;
    orgfile = nullptr;
  }
  holdmodel(model);
  return model;
}

} // namespace

intptr_t mplbinstance::readinstance4ext(const char* path)
{
  linehandle = 0;
  if (path == nullptr)
    return 0;
  return linehandle = sizedchart(loaded(loadlinemodel(this, path)));
}

intptr_t mplbinstance::setinstancememio(char* text, char**)
{
  linehandle = 0;
  return linehandle = sizedchart(loaded(parselinetext(text) ? convertlinemodel(this) : nullptr));
}

intptr_t mplbinstance::sizedchart(DataInOut* model)
{
  if (model == nullptr || orgfile == nullptr || orgfile->workstations == nullptr)
    return reinterpret_cast<intptr_t>(model);
  // A chart of more rows than the window of the constructor holds grows
  // by whole rows.
  const int32_t height = mainchartheight(orgfile->workstations->count);
  if (height != grmainheight.load()) {
    grmainheight = height;
    // The limits first: those of the constructor hold the window at its
    // first size. No scroll bars: they would take their room from the
    // chart and hide its last column and row.
    hostcall(winpropfunc)(0, mainchartwidth, height, mainchartwidth, height, 0, 0, nullptr);
    hostcall(winsizefunc)(0, mainchartwidth, height);
  }
  return reinterpret_cast<intptr_t>(model);
}

int32_t mplbinstance::freedata4ext(intptr_t handle)
{
  // The host holds the handle no longer, whatever it names. Only the line
  // loaded now is freed: the parsed line is always that line's, whatever
  // handle the host gives back.
  givebackmodel(handle);
  if (handle == 0 || handle != linehandle) {
    txtwrite(stylered, "The line data of handle %#jx was let go already: nothing is freed.\n",
             static_cast<uintmax_t>(handle));
    return 0;
  }
  linehandle = 0;
  delete orgfile;
  orgfile = nullptr;
  return 1;
}

void mplbinstance::clearinstance() { freezoning(); }

int32_t mplbinstance::canclose(population*)
{
  if (externaltext == nullptr)
    return -1;
  if (!askyn(-1, "Stop the optimization and\nreturn the results?"))
    return 0;
  if (resultpointer != nullptr) {
    size_t size = std::strlen(resultunavailable) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    if (copy == nullptr) {
      showmsg(-1, "Not enough memory to write data.");
      return 0;
    }
    std::memcpy(copy, resultunavailable, size);
    storeresult(copy);
  }
  return 1;
}

void mplbinstance::copyvariants(const DataInOut& model)
{
  LineVariants& table = mplbdata.varianttable;
  table = LineVariants();
  mplbdata.variants = &table;
  if (orgfile->implicitvariants != 0)
    return;
  const LineVariants& source = *model.variants;
  const size_t n = model.ops.size();
  table.nops = static_cast<int32_t>(n);
  table.nvariants = source.nvariants;
  table.percents.assign(source.percents.begin(),
                        source.percents.begin() + std::min<size_t>(source.percents.size(), std::max(source.nvariants, 0)));
  table.masks.resize(n);
  const size_t bytes = static_cast<size_t>(variantmaskbytes(source.nvariants));
  for (size_t j = 0; j < n && j < source.masks.size(); ++j) {
    table.masks[j].number = source.masks[j].number;
    table.masks[j].mask.assign(bytes, 0);
    std::copy_n(source.masks[j].mask.begin(), std::min(bytes, source.masks[j].mask.size()),
                table.masks[j].mask.begin());
  }
}

bool mplbinstance::buildsolverprecedences(const DataInOut& model)
{
  const size_t n = model.ops.size();
  const uint32_t records = mplbdata.nops;
  // Empty the precedence lists of every solver operation.
  for (uint32_t s = 0; s < MAXNBROBJ; ++s) {
    predlist[s].clearlist();
    succlist[s].clearlist();
  }
  std::vector<uint16_t> successors(records, 0);
  std::fill(visited.begin(), visited.end(), 0);

  // The predecessors of every solver operation, through the solver
  // operations of its run-time operations' predecessors.
  std::vector<uint16_t> kept;
  for (size_t i = 0; i < n; ++i) {
    const uint16_t s = mplbdata.solverindex[i];
    if (visited[s] != 0)
      continue;
    visited[s] = 1;
    kept.clear();
    for (size_t j = 0; j < n; ++j) {
      if (mplbdata.solverindex[j] != s)
        continue;
      const Operation& held = model.ops[j];
      for (int16_t e = 0; e < held.npreds && static_cast<size_t>(e) < held.preds.size(); ++e) {
        const uint16_t p = findoperation(model, held.preds[static_cast<size_t>(e)]);
        if (p == noop) {
          txtwrite(styleboldred, "Operation %d names predecessor %d, which the line does not hold.\n",
                   held.number, held.preds[static_cast<size_t>(e)]);
          continue;
        }
        const uint16_t a = mplbdata.solverindex[p];
        if (a != s && std::find(kept.begin(), kept.end(), a) == kept.end())
          kept.push_back(a);
      }
    }
    if (!predlist[s].reserve(static_cast<uint16_t>(kept.size()))) {
      txtwrite(stylered, "Can't allocate %ub for precedences.\n", static_cast<unsigned>(kept.size() * 2));
      return false;
    }
    for (uint16_t a : kept) {
      predlist[s].append(a);
      ++successors[a];
    }
  }

  // The successors, the inverse relation.
  for (uint32_t s = 0; s < records; ++s)
    if (!succlist[s].reserve(successors[s])) {
      txtwrite(stylered, "Can't allocate %ub for precedences.\n", successors[s] * 2u);
      return false;
    }
  for (uint32_t s = 0; s < records; ++s)
    for (uint16_t e = 0; e < predlist[s].count; ++e)
      succlist[predlist[s].numbers[e]].addunique(static_cast<uint16_t>(s));
  return true;
}

bool mplbinstance::loadinstance(intptr_t handle)
{
  // Validation: the model must be the current conversion of the parsed
  // line; nothing is changed before it passes.
  auto* model = reinterpret_cast<DataInOut*>(handle);
  if (model == nullptr || model != datainout || orgfile == nullptr || model->variants == nullptr) {
    txtwrite(styleboldred, "The line model handed over is not the current one.\n");
    return false;
  }
  const size_t n = model->ops.size();
  if (n == 0 || n > MAXNBROBJ || n != model->nops) {
    txtwrite(styleboldred, "A line of %u operations cannot be loaded (1 to %u).\n", static_cast<unsigned>(n),
             static_cast<unsigned>(MAXNBROBJ));
    return false;
  }
  if (model->cycletime <= 0 || model->maxpeak < 0) {
    txtwrite(styleboldred, "Cycle time %d: the line cannot be balanced.\n", model->cycletime);
    return false;
  }
  for (const Operation& op : model->ops)
    if (op.lineop < 0 || op.lineop >= orgfile->nops || op.kind >= 7) {
      txtwrite(styleboldred, "Operation %d names row %d of a line of %d rows.\n", op.number, op.lineop,
               orgfile->nops);
      return false;
    }

  // No scaling and no known optimum; the run-time operations and the
  // variants of the model.
  sizescale = 1;
  optimumbins = 0;
  mplbdata.lineops = static_cast<uint16_t>(n);
  copyvariants(*model);

  // Work arrays sized by the run-time operations.
  stationorderwork.assign(n, 0);
  visited.assign(n, 0);
  mplbdata.solverindex.assign(n, 0);

  // The operation count, logged, and a fresh operation table.
  txtwrite(stylefigures, "Number of operations         : %d(%d)\n", static_cast<int>(n), orgfile->nops);
  NBROBJ = static_cast<uint16_t>(n);
  mplbdata.nops = static_cast<uint32_t>(n);
  mplbdata.operations.clear();
  mplbdata.operations.resize(n);

  // The cycle time, the peak time and the bin size they give.
  mplbdata.cycletime = static_cast<uint32_t>(model->cycletime);
  mplbdata.maxpeak = static_cast<uint32_t>(model->maxpeak);
  binsize = mplbdata.cycletime;
  txtwrite(stylefigures, "Cycle Time                   : %lu\n", static_cast<unsigned long>(mplbdata.cycletime));
  txtwrite(stylefigures, "Max Peak Time                : %lu\n", static_cast<unsigned long>(mplbdata.maxpeak));

  // One record per run-time operation; one marked as merged joins the
  // record built before it.
  uint32_t built = 0;
  for (size_t j = 0; j < n; ++j) {
    const Operation& op = model->ops[j];
    if (op.merged != 0 && built > 0) {
      operation& holder = mplbdata.operations[built - 1];
      holder.merged.push_back(static_cast<uint16_t>(j));
      holder.mergedcount = static_cast<uint16_t>(holder.merged.size());
      mplbdata.solverindex[j] = holder.index;
      continue;
    }
    operation& record = mplbdata.operations[built];
    record.kind = op.kind;
    record.mergedcount = 1;
    record.merged.assign(1, static_cast<uint16_t>(j));
    record.movable = op.movable;
    record.filestation = static_cast<uint32_t>(op.station);
    record.index = static_cast<uint16_t>(built);
    record.number = static_cast<uint32_t>(op.number);
    record.row = static_cast<uint32_t>(op.lineop);
    record.link = static_cast<uint32_t>(op.link);
    record.timemode = orgfile->ops[static_cast<size_t>(op.lineop)].fixed != 0 ? timesfixed : timesbykind;
    mplbdata.solverindex[j] = static_cast<uint16_t>(built);
    opvarianttimes(record, *model);
    ++built;
  }
  // Records left unbuilt would be operations without times: the line has
  // as many solver operations as records built.
  mplbdata.operations.resize(built);
  mplbdata.nops = built;
  NBROBJ = static_cast<uint16_t>(built);

  // Operators and fixed flag of every record, from its row of the line.
  for (uint32_t i = 0; i < MAXNBROBJ; ++i) {
    opoperators[i] = 0;
    opfixed[i] = 0;
  }
  for (uint32_t i = 0; i < built; ++i) {
    const orgoptype& row = orgfile->ops[mplbdata.operations[i].row];
    opoperators[i] = row.operators;
    opfixed[i] = static_cast<int8_t>(row.fixed);
  }

  // The solver precedences, which must hold no cycle.
  if (!buildsolverprecedences(*model))
    return false;
  uint32_t member = 0;
  if (!precedencesacyclic(built, member)) {
    int32_t earlier = 0;
    int32_t later = 0;
    if (fixedstationconflict(*orgfile, earlier, later))
      txtwrite(styleboldred,
               "Operation %d is fixed on station %d and operation %d on the earlier station %d, yet operation %d must "
               "come before operation %d: the fixed stations contradict the precedences.\n",
               later, orgfile->ops[static_cast<size_t>(later)].station, earlier,
               orgfile->ops[static_cast<size_t>(earlier)].station, later, earlier);
    else
      txtwrite(styleboldred, "The precedences of operation %u form a cycle: the line cannot be balanced.\n", member);
    return false;
  }
  return true;
}

uint32_t addlimitfor(uint32_t operations, int32_t stations)
{
  if (stations < 2)
    return 3;
  float r = static_cast<float>(operations) / static_cast<float>(stations);
  if (r <= 3.0f)
    return 200;
  if (r >= 30.0f)
    return 3;
  return static_cast<uint32_t>(200.5f - (r - 3.0f) * 7.296296f);
}

void mplbinstance::prepareinstance(population* pop, int32_t mode)
{
  // The add limit, from the operations per workstation.
  int32_t stations = orgfile != nullptr && orgfile->workstations != nullptr ? orgfile->workstations->count : 0;
  addlimit = addlimitfor(NBROBJ, stations);
  txtwrite(0, "Add limit %u.\n", addlimit);

  // The run takes its seed from the line model.
  if (datainout != nullptr) {
    randseed = static_cast<uint32_t>(datainout->seed);
    if (pop != nullptr)
      pop->runseed = randseed;
  }

  // The bin-packing preparation (its shuffle draws from `randseed`).
  bpinstance::prepareinstance(pop, mode);
  if (setupfailed != 0)
    return;

  // Average and weighted times of every operation, with the accumulator cleared.
  for (operation& op : mplbdata.operations) {
    setavgtime(op.averagetime, op.times.data(), op.timecount);
    op.accumulator = 0;
    setweightedtimes(op);
  }

  // The views start on all models, with no operation or station picked, numbers
  // shown and the line as typed.
  shownvariant = -1;
  variantspread = mplbdata.variants->nvariants > 1 ? 1 : 0;
  shownoperation = -1;
  highlightedstation = -1;
  shownumbers = 1;
  viewastyped = 1;
}

bool mplbinstance::newthreaddata(threaddatatype** record)
{
  auto* made = new (std::nothrow) mplbthdatatype;
  if (made != nullptr)
    made->threadnbr = -1;
  *record = made;
  return made != nullptr;
}

void mplbinstance::freethreaddata(threaddatatype* record)
{
  if (record == nullptr)
    return;
  freethreadarrays(record);
  delete static_cast<mplbthdatatype*>(record);
}

bool mplbinstance::allocthreadarrays(threaddatatype* record)
{
  if (!lbinstance::allocthreadarrays(record))
    return false;
  auto& r = *static_cast<mplbthdatatype*>(record);
  r.slidearrays = new (std::nothrow) slidetofrontarrays;
  return r.slidearrays != nullptr && r.slidearrays->allocate(NBROBJ);
}

void mplbinstance::freethreadarrays(threaddatatype* record)
{
  auto& r = *static_cast<mplbthdatatype*>(record);
  delete r.slidearrays;
  r.slidearrays = nullptr;
  lbinstance::freethreadarrays(record);
}
