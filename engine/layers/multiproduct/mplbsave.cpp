// The multi-product solution written as a comma-separated line file.
#include <vector>

#include "engine/api/channels.h"
#include "engine/layers/multiproduct/mplbindi.h"
#include "engine/layers/multiproduct/mplbinfo.h"
#include "engine/linefile/csvwriter.h"
#include "engine/linefile/mplbdata.h"
#include "engine/linefile/orgfile.h"

bool mplbindi::savesolution(std::FILE* file)
{
  // The text is built whole and checked before anything reaches the file,
  // so a solution that would not read back is never written.
  if (orgfile == nullptr || groups == nullptr) {
    txtwrite(styleboldred, "No line to save.\n");
    return false;
  }
  if (k > MAXNBWS) {
    txtwrite(styleboldred, "A line file holds at most %d workstations, the solution %u.\n", MAXNBWS, k);
    return false;
  }
  const orgfileclass& line = *orgfile;
  QMString text;
  csvwriter out(text);

  // Header and cycle line.
  out.add(";Kestrava output file.\n;Seed,N of Operations,Type,\n%d,%d,3,\n", line.seed, line.nops);
  out.add(";Cycle Time,Max Peak,\n%d,%d,\n", line.preferredct, line.preferredmp);

  // Operations, each with the position of its station along the line
  // (-1 when its solver operation is on none).
  out.add(";Num,Reliability,Position,Type,Time M,Time R,Time A,Fix,Link,Unused,Name,Code,Precedences,Workstation,"
          "Movable\n");
  orderstations();
  std::vector<int32_t> positionof(G + 1u, -1);
  for (uint16_t s = 0; s < k; ++s)
    positionof[stationorder[s]] = s;
  for (int32_t i = 0; i < line.nops; ++i) {
    const orgoptype& op = line.ops[static_cast<size_t>(i)];
    const uint16_t solver = resolveop(i);
    const int32_t station = solver < n ? positionof[groupof[solver]] : -1;
    out.add("%d,%.3f,", i, static_cast<double>(op.reliability));
    out.value(op.positiontext);
    out.add(",");
    out.value(op.typetext);
    out.add(",%d,%d,%d,%s,%d,{},", op.times[0], op.times[1], op.times[2], op.fixed != 0 ? "s" : "n", op.link);
    out.value(op.name);
    out.add(",");
    out.value(op.code);
    out.add(",");
    out.value(op.precedences);
    out.add(",%d,%d,\n", station, op.movable);
  }

  // Variants: those of the solver record; implicit variants as the
  // one variant of 100 percent they stand for, to which every operation
  // belongs.
  const bool implicit = line.implicitvariants != 0;
  const LineVariants& variants = *mplbdata.variants;
  const std::vector<float> shares = implicit ? std::vector<float>{100.0f} : variants.percents;
  const int32_t count = static_cast<int32_t>(shares.size());
  out.separator();
  out.add(";Number of variants\n%d,\n;Percent per variants\n", count);
  out.percents(shares);
  out.members(line.nops, count, [&line, implicit](int32_t row, int32_t v) { return implicit || line.invariant(row, v); });

  // 4, 5 - Graph positions and links.
  out.positions(line);
  out.links(line, ";Num,Description,Red,Green,Blue,Fix,Type,WS,Movable,Position");

  // The stations along the line, named by their position.
  out.separator();
  out.add(";Number Of Workstation\n%u\n;Num,Name,Type,Position,N Of Operators,CycleTime,Max PeakTime\n", k);
  for (uint16_t s = 0; s < k; ++s) {
    const uint8_t operators = line.workstations != nullptr ? line.workstations->operators[s] : 1;
    out.add("%u,Workstation %u,", s, s);
    out.kind(infoof(stationorder[s])->kind);
    out.add("%d,%d,%d,%d,\n", 0, operators, line.preferredct, line.preferredmp);
  }

  if (out.failed()) {
    showmsg(-1, "Can't save, low memory.");
    return false;
  }
  return out.linesfit() && writetextfile(file, text);
}
