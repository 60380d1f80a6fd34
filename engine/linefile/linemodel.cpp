// Conversion of the parsed line file into the run-time line model.
#include "engine/linefile/linemodel.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <new>

#include "engine/api/channels.h"
#include "engine/linefile/linelimits.h"
#include "engine/linefile/mplbdata.h"
#include "engine/linefile/orgfile.h"
#include "engine/linefile/predecessors.h"

DataInOut* datainout = nullptr;

namespace {

// Whether the host holds the address of `datainout` as a handle; and the
// models of lines let go whose addresses it still holds, emptied.
bool currentheld = false;
std::vector<std::unique_ptr<DataInOut>> letgo;

bool failure(const char* format, ...) __attribute__((format(printf, 1, 2)));

bool failure(const char* format, ...)
{
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  txtwrite(styleboldred, "%s", message);
  return false;
}

// A time in hundredths, rounded half up; false when it does not fit.
bool hundredths(double value, uint32_t& result)
{
  const double rounded = std::floor(value + 0.5);
  if (!(rounded >= 0.0 && rounded <= static_cast<double>(std::numeric_limits<uint32_t>::max())))
    return false;
  result = static_cast<uint32_t>(rounded);
  return true;
}

double sumoftimes(const orgoptype& row) { return static_cast<double>(row.times[0]) + row.times[1] + row.times[2]; }

// The sum of the percentages of the variants row k belongs to.
double variantshare(const orgfileclass& record, int32_t k)
{
  double share = 0.0;
  for (int32_t v = 0; v < record.nvariants; ++v)
    if (record.invariant(k, v))
      share += record.varpercents[static_cast<size_t>(v)];
  return share;
}

DataInOut* discard()
{
  if (datainout != nullptr && currentheld) {
    *datainout = DataInOut();
    // Without room to keep it, it is freed: its address may then come back.
    try {
      letgo.push_back(std::unique_ptr<DataInOut>(datainout));
    } catch (const std::bad_alloc&) {
    }
  } else {
    freedatainout(datainout);
  }
  datainout = nullptr;
  currentheld = false;
  return nullptr;
}

DataInOut* convert(orgfileclass& record)
{
  const int32_t n = record.nops;
  const int32_t nlinks = record.links != nullptr ? record.links->count : 0;
  const bool implicit = record.implicitvariants != 0;

  // Link groups: the first row of a link represents it, the others are
  // merged into it.
  std::vector<int32_t> linkof(static_cast<size_t>(n), -1);
  std::vector<std::vector<int32_t>> rowsoflink(static_cast<size_t>(nlinks));
  for (int32_t k = 0; k < n; ++k) {
    const int32_t link = record.ops[static_cast<size_t>(k)].link;
    if (link == -1)
      continue;
    if (link < 0 || link >= nlinks) {
      failure("Operation %d has link %d, beyond the %d links.\n", k, link, nlinks);
      return nullptr;
    }
    linkof[static_cast<size_t>(k)] = link;
    rowsoflink[static_cast<size_t>(link)].push_back(k);
  }

  // Solver numbers: merged rows get -1 and map to their representative.
  std::vector<int32_t> newindex(static_cast<size_t>(n), -1);
  std::vector<int32_t> solverof(static_cast<size_t>(n), -1);
  int32_t nsolver = 0;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t link = linkof[static_cast<size_t>(k)];
    if (link == -1 || rowsoflink[static_cast<size_t>(link)].front() == k) {
      newindex[static_cast<size_t>(k)] = nsolver;
      solverof[static_cast<size_t>(k)] = nsolver++;
    } else {
      solverof[static_cast<size_t>(k)] = newindex[static_cast<size_t>(rowsoflink[static_cast<size_t>(link)].front())];
    }
  }

  // The new model replaces the previous one. It is made while the
  // previous one still exists, so that the two never share an address: the
  // address is the host's handle of its line.
  DataInOut* model = new (std::nothrow) DataInOut;
  discard();
  if (model == nullptr) {
    showmsg(-1, "Can't allocate data structure.\n");
    return nullptr;
  }
  datainout = model;
  mplbdata.borrowed = 0;
  model->seed = record.seed;
  model->nops = static_cast<uint16_t>(nsolver);
  const int64_t cycletime = static_cast<int64_t>(record.preferredct) * 100;
  const int64_t maxpeak = static_cast<int64_t>(record.preferredmp) * 100;
  constexpr int64_t largest = std::numeric_limits<int32_t>::max();
  if (cycletime < 0 || cycletime > largest || maxpeak < 0 || maxpeak > largest) {
    failure("Cycle time %d or maximum peak time %d out of range.\n", record.preferredct, record.preferredmp);
    return discard();
  }
  model->cycletime = static_cast<int32_t>(cycletime);
  model->maxpeak = static_cast<int32_t>(maxpeak);
  try {
    model->workstations.resize(static_cast<size_t>(nsolver));
    for (workstation& station : model->workstations) {
      station.ops.resize(static_cast<size_t>(nsolver));
      station.opkinds.resize(static_cast<size_t>(nsolver));
    }
  } catch (const std::bad_alloc&) {
    showmsg(-1, "Can't allocate ws.\n");
    return discard();
  }
  try {
    model->ops.resize(static_cast<size_t>(nsolver));
  } catch (const std::bad_alloc&) {
    showmsg(-1, "Can't allocate ops.\n");
    return discard();
  }

  // The line file's predecessor lists, and how often each row stands
  // in them.
  std::vector<uint32_t> successors(static_cast<size_t>(n), 0);
  std::vector<uint16_t> list;
  for (int32_t k = 0; k < n; ++k) {
    const orgoptype& row = record.ops[static_cast<size_t>(k)];
    if (!readprecedencetext(row.precedences, n, list)) {
      failure("Operation %d needs an operation the line does not hold ('%s').\n", k, row.precedences.c_str());
      return discard();
    }
    // An operation cannot come before itself: the precedence says nothing,
    // and the solver leaves it out; the log says so.
    if (std::binary_search(list.begin(), list.end(), static_cast<uint16_t>(k)))
      txtwrite(stylered, "Operation %d names itself as its predecessor: that precedence is ignored.\n", k);
    precedence& predecessors = record.oppreds[static_cast<size_t>(k)];
    if (!predecessors.reserve(static_cast<uint16_t>(list.size()))) {
      showmsg(-1, "Cannot allocate pred-ops.");
      return discard();
    }
    predecessors.setlist(static_cast<uint16_t>(list.size()), list.data());
    for (uint16_t p : list)
      ++successors[p];
  }

  // One solver operation per row that is not merged.
  for (int32_t k = 0; k < n; ++k) {
    if (newindex[static_cast<size_t>(k)] < 0)
      continue;
    const orgoptype& row = record.ops[static_cast<size_t>(k)];
    const int32_t link = linkof[static_cast<size_t>(k)];
    Operation& op = model->ops[static_cast<size_t>(newindex[static_cast<size_t>(k)])];
    op.number = newindex[static_cast<size_t>(k)];
    op.lineop = k;
    op.link = link;
    op.movable = row.movable;
    op.station = row.station;
    op.zoning = row.zoningrestriction;
    op.kind = static_cast<uint8_t>(row.kind);
    // A linked operation does the kinds of work that every row of its link
    // allows: it goes only where all of them may go.
    uint32_t kinds = 0;
    if (link != -1) {
      kinds = 7;
      for (int32_t r : rowsoflink[static_cast<size_t>(link)])
        kinds &= workkindbits(record.ops[static_cast<size_t>(r)].kind);
      if (workkindof(kinds) < 0) {
        failure("Link %d ('%s') joins operations of kinds of work that no workstation takes together.\n", link,
                record.links->names[static_cast<size_t>(link)].c_str());
        return discard();
      }
      op.kind = static_cast<uint8_t>(workkindof(kinds));
    }

    // Times in hundredths. With implicit variants a row's time is its
    // average duration, held in ten-thousandths: / 100 gives hundredths.
    for (int j = 0; j < 3; ++j) {
      const double time = implicit ? (row.times[j] != 0 ? row.averageduration / 100.0 : 0.0) : row.times[j] * 100.0;
      if (!hundredths(time, op.times[j])) {
        failure("Time of operation %d out of range.\n", k);
        return discard();
      }
    }

    if (!buildpredlist(record, k)) {
      failure("Operation %d needs an operation the line does not hold ('%s').\n", k, row.precedences.c_str());
      return discard();
    }
    list.assign(record.predbuffer.begin(), record.predbuffer.begin() + record.predcount);

    if (link != -1 && rowsoflink[static_cast<size_t>(link)].size() > 1) {
      const std::vector<int32_t>& members = rowsoflink[static_cast<size_t>(link)];
      double sums[3] = {};
      for (int32_t r : members) {
        const orgoptype& member = record.ops[static_cast<size_t>(r)];
        if (!implicit) {
          for (int j = 0; j < 3; ++j)
            sums[j] += member.times[j] * 100.0;
        } else {
          for (int j = 0; j < 3; ++j)
            if (member.times[j] != 0) {
              sums[j] += member.averageduration;
              break;
            }
        }
      }
      for (int j = 0; j < 3; ++j)
        if (!hundredths(implicit ? sums[j] / 100.0 : sums[j], op.times[j])) {
          failure("Time of operation %d out of range.\n", k);
          return discard();
        }
      // Precedences inside the link vanish with the merge; those of the
      // other members to outside operations join the representative's.
      list.erase(std::remove_if(list.begin(), list.end(), [&linkof, link](uint16_t p) { return linkof[p] == link; }),
                 list.end());
      for (int32_t r : members) {
        if (r == k)
          continue;
        const precedence& others = record.oppreds[static_cast<size_t>(r)];
        for (uint16_t i = 0; i < others.count; ++i) {
          const uint16_t p = others.numbers[i];
          if (linkof[p] != link && std::find(list.begin(), list.end(), p) == list.end())
            list.push_back(p);
        }
      }
    }

    // The time of a linked operation in the kinds of work it does.
    uint64_t linkedtime = 0;
    for (int j = 0; j < 3; ++j)
      linkedtime += (kinds & (1u << j)) != 0 ? op.times[j] : 0;
    if (link != -1 && linkedtime == 0)
      txtwrite(styleboldred, "************ Warning, no time for linked operation %d.\n", link);

    try {
      op.preds.resize(list.size());
    } catch (const std::bad_alloc&) {
      showmsg(-1, "Cannot allocate pred-ops.");
      return discard();
    }
    op.npreds = static_cast<int16_t>(list.size());
    for (size_t i = 0; i < list.size(); ++i)
      op.preds[i] = static_cast<int16_t>(solverof[list[i]]);
  }

  // The line file's successor lists, each with room for exactly the
  // rows counted above.
  for (int32_t k = 0; k < n; ++k)
    if (!record.opsuccs[static_cast<size_t>(k)].reserve(static_cast<uint16_t>(successors[static_cast<size_t>(k)]))) {
      showmsg(-1, "Cannot allocate pred-ops.");
      return discard();
    }
  for (int32_t k = 0; k < n; ++k) {
    const precedence& predecessors = record.oppreds[static_cast<size_t>(k)];
    for (uint16_t i = 0; i < predecessors.count; ++i)
      record.opsuccs[predecessors.numbers[i]].addunique(static_cast<uint16_t>(k));
  }

  // Variant masks.
  model->variants = std::make_unique<LineVariants>();
  if (!convertvariants(*model->variants, nsolver, record.nvariants, newindex.data(), linkof.data()))
    return discard();

  // Average durations of the rows without a link.
  for (int32_t k = 0; k < n; ++k) {
    orgoptype& row = record.ops[static_cast<size_t>(k)];
    if (linkof[static_cast<size_t>(k)] != -1)
      continue;
    if (implicit || record.bominuse != 0) {
      for (int j = 0; j < 3; ++j) {
        if (row.times[j] == 0)
          continue;
        const double time = std::trunc(row.averageduration / 10000.0);
        if (!(time >= std::numeric_limits<int32_t>::min() && time <= std::numeric_limits<int32_t>::max())) {
          failure("Time of operation %d out of range.\n", k);
          return discard();
        }
        row.times[j] = static_cast<int32_t>(time);
      }
    } else {
      row.averageduration = static_cast<float>(sumoftimes(row) * 100.0 * variantshare(record, k));
    }
  }

  // Link times, in all and per variant.
  for (int32_t link = 0; link < nlinks; ++link) {
    LinkProperties& links = *record.links;
    std::vector<float>& pervariant = links.variantlinktimes[static_cast<size_t>(link)];
    pervariant.assign(static_cast<size_t>(std::max(record.nvariants, 0)), 0.0f);
    links.linktimes[static_cast<size_t>(link)] = 0.0f;
    for (int32_t r : rowsoflink[static_cast<size_t>(link)]) {
      orgoptype& row = record.ops[static_cast<size_t>(r)];
      const double time = implicit ? row.averageduration : sumoftimes(row) * 100.0;
      double share = 0.0;
      for (int32_t v = 0; v < record.nvariants; ++v)
        if (record.invariant(r, v)) {
          pervariant[static_cast<size_t>(v)] += static_cast<float>(time);
          share += record.varpercents[static_cast<size_t>(v)];
        }
      // With implicit variants the average duration already carries the
      // node's percentage (hundredths x percent): the variants' share
      // counts as a fraction, so a linked row ends with the duration of a
      // free row of the same time.
      row.averageduration = static_cast<float>(implicit ? time * share / 100.0 : time * share);
      links.linktimes[static_cast<size_t>(link)] += row.averageduration;
    }
  }
  return model;
}

} // namespace

int32_t variantmaskbytes(int32_t nv) { return nv <= 8 ? 1 : (nv + 7) / 8; }

DataInOut* convertlinemodel(instance*)
{
  orgfileclass* record = orgfile;
  if (record == nullptr || record->nops < 1 || record->nops > MAXNBROBJ ||
      record->ops.size() != static_cast<size_t>(record->nops)) {
    failure("No line to convert.\n");
    return nullptr;
  }
  try {
    return convert(*record);
  } catch (const std::bad_alloc&) {
    showmsg(-1, "Can't allocate data structure.\n");
    return discard();
  }
}

bool convertvariants(LineVariants& variants, int32_t nops, int32_t nvariants, const int32_t* newindex,
                     const int32_t* linkperrow)
{
  const auto failed = [] {
    txtwrite(styleboldred, "Problem reading file (variants).\n");
    return false;
  };
  if (orgfile == nullptr || datainout == nullptr || datainout->ops.size() < static_cast<size_t>(nops) || nops < 0) {
    failure("No line model for the variants.\n");
    return failed();
  }
  const orgfileclass& record = *orgfile;

  // Counts and one record per solver operation.
  variants.nvariants = nvariants;
  variants.nops = nops;
  variants.masks.assign(static_cast<size_t>(nops), VarOperation());
  variants.percents.clear();
  for (int32_t k = 0; k < record.nops; ++k)
    if (newindex[k] >= 0 && newindex[k] < nops)
      variants.masks[static_cast<size_t>(newindex[k])].number = newindex[k];

  // The variant bits must fit the masks.
  if (nvariants > MAXNBVARIANTS) {
    failure("More variants than %d.\n", MAXNBVARIANTS);
    return failed();
  }
  if (nvariants < 0 || static_cast<size_t>(nvariants) > record.varpercents.size()) {
    failure("Variant table of %d variants incomplete.\n", nvariants);
    return failed();
  }

  // Implicit variants: one share of 100, no masks.
  if (record.implicitvariants != 0) {
    variants.percents.assign(1, 100.0f);
    return true;
  }

  // The shares must sum to 100.
  variants.percents.assign(record.varpercents.begin(), record.varpercents.begin() + nvariants);
  double sum = 0.0;
  for (float percent : variants.percents)
    sum += percent;
  if (std::fabs(sum - 100.0) > 0.01) {
    failure("Sum of percents = %f .\n", sum);
    return failed();
  }

  // Masks: a linked operation belongs to every variant of any of its
  // rows, and its times become the variant-weighted sums over the rows.
  std::vector<std::vector<int32_t>> rowsoflink;
  for (int32_t k = 0; k < record.nops; ++k) {
    const int32_t link = linkperrow[k];
    if (link < 0)
      continue;
    if (static_cast<size_t>(link) >= rowsoflink.size())
      rowsoflink.resize(static_cast<size_t>(link) + 1);
    rowsoflink[static_cast<size_t>(link)].push_back(k);
  }
  const size_t bytes = static_cast<size_t>(variantmaskbytes(nvariants));
  for (int32_t k = 0; k < record.nops; ++k) {
    const int32_t number = newindex[k];
    if (number < 0)
      continue;
    VarOperation& member = variants.masks[static_cast<size_t>(number)];
    member.mask.assign(bytes, 0);
    const int32_t link = linkperrow[k];
    const std::vector<int32_t> single{k};
    const std::vector<int32_t>& rows = link < 0 ? single : rowsoflink[static_cast<size_t>(link)];
    bool any = false;
    double unionshare = 0.0;
    for (int32_t v = 0; v < nvariants; ++v) {
      bool in = false;
      for (int32_t r : rows)
        in = in || record.invariant(r, v);
      if (in) {
        member.mask[static_cast<size_t>(v) / 8] |= static_cast<uint8_t>(1u << (v % 8));
        unionshare += variants.percents[static_cast<size_t>(v)];
        any = true;
      }
    }
    if (!any) {
      failure("Operation %d has no variant.\n", k);
      return failed();
    }
    if (link < 0)
      continue;

    if (unionshare < 1e-29) {
      failure("Variants of operation %d have no share.\n", k);
      return failed();
    }
    Operation& op = datainout->ops[static_cast<size_t>(number)];
    for (int j = 0; j < 3; ++j) {
      double weighted = 0.0;
      for (int32_t r : rows)
        for (int32_t v = 0; v < nvariants; ++v)
          if (record.invariant(r, v))
            weighted += record.ops[static_cast<size_t>(r)].times[j] *
                        static_cast<double>(variants.percents[static_cast<size_t>(v)]) * 0.01;
      if (!hundredths(weighted / (unionshare * 0.01) * 100.0, op.times[j])) {
        failure("Time of operation %d out of range.\n", k);
        return failed();
      }
    }
  }
  return true;
}

void freedatainout(DataInOut* model) { delete model; }

void holdmodel(DataInOut* model) { currentheld = model != nullptr && model == datainout; }

void givebackmodel(intptr_t handle)
{
  if (handle != 0 && handle == reinterpret_cast<intptr_t>(datainout)) {
    currentheld = false;
    return;
  }
  std::erase_if(letgo, [handle](const std::unique_ptr<DataInOut>& model) {
    return reinterpret_cast<intptr_t>(model.get()) == handle;
  });
}

uint16_t findoperation(const DataInOut& model, int32_t number)
{
  for (size_t i = 0; i < model.ops.size(); ++i)
    if (model.ops[i].number == number)
      return static_cast<uint16_t>(i);
  return 0xFFFF;
}

void setavgtime(uint32_t& averagetime, const int32_t* times, int32_t count)
{
  int64_t sum = 0;
  int64_t nonzero = 0;
  for (int32_t i = 0; i < count; ++i)
    if (times[i] != 0) {
      sum += times[i];
      ++nonzero;
    }
  averagetime = nonzero == 0 ? 0 : static_cast<uint32_t>(sum / nonzero);
}
