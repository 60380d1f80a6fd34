// A generated line of real size in the sectioned form of the bundled
// example: operations of two kinds of work (manual, and robotized in one
// row of the graph) laid out on a grid ten operations high, each after its
// neighbours of the column before; long descriptive names; stations of
// both kinds whose cycle time the work exceeds, so that many stations are
// overloaded whatever the search finds.
#ifndef KV_TESTS_SUPPORT_GENERATEDLINE_H
#define KV_TESTS_SUPPORT_GENERATEDLINE_H

#include <string>

/// The grid of the PRECEDENCE GRAPH section: operation i in column i / 10
/// and row i % 10, columns 76 and rows 150 apart from (40, 40).
inline constexpr int generatedrows = 10;
inline constexpr int generatedpitchx = 76;
inline constexpr int generatedpitchy = 150;
inline constexpr int generatedcycle = 48;
inline constexpr int generatedpeak = 56;

/// The robotized operations are those of this row of the grid; the
/// robotized stations every fifth from station 2.
inline bool generatedrobotized(int operation) { return operation % generatedrows == 5; }

inline std::string generatedline(int operations, int stations)
{
  static const char* const verbs[] = {"Connect", "Mount", "Fit", "Torque", "Route", "Screw", "Press"};
  static const char* const parts[] = {"controller harness to the frame", "rear brake caliper bracket",
                                      "battery pack cover seal", "front fork damper cartridge",
                                      "display unit cable loom"};
  std::string t = "<FILE INFO>\nFileVersion\t6\nSeed\t2024\nPreferredCT\t" + std::to_string(generatedcycle) +
                  "\nPreferredMP\t" + std::to_string(generatedpeak) +
                  "\nAverageOptimization\t50\nIncludeSolution\t0\nMaxFitPercentage\t0\nStopWhenAllFits\t0\n"
                  "VariantModel\t0\n</FILE INFO>\n<OPERATION TABLE>\n";
  for (int i = 0; i < operations; ++i)
    t += std::to_string(i) + "\t" + verbs[i % 7] + " " + parts[i % 5] + " " + std::to_string(i) + "\tG" +
         std::to_string(i) + "\t" + (generatedrobotized(i) ? "R" : "M") + "\t" + std::to_string(8 + i * 7 % 5) +
         "\t\t0\t1\tany\tany\tany\t*\t0\n";
  t += "</OPERATION TABLE>\n<PRECEDENCE CONSTRAINTS>\n";
  for (int i = generatedrows; i < operations; ++i) {
    t += std::to_string(i) + "\t" + std::to_string(i - generatedrows) + "\n";
    if (i % generatedrows > 0)
      t += std::to_string(i) + "\t" + std::to_string(i - generatedrows - 1) + "\n";
  }
  t += "</PRECEDENCE CONSTRAINTS>\n<PRECEDENCE GRAPH>\n";
  for (int i = 0; i < operations; ++i)
    t += std::to_string(i) + "\t" + std::to_string(40 + generatedpitchx * (i / generatedrows)) + "\t" +
         std::to_string(40 + generatedpitchy * (i % generatedrows)) + "\n";
  t += "</PRECEDENCE GRAPH>\n<WORKSTATION TABLE>\n";
  for (int s = 0; s < stations; ++s)
    t += std::to_string(s) + "\tStation " + std::to_string(s) + "\t" + (s % 5 == 2 ? "R" : "M") + "\t0\t" +
         std::to_string(generatedcycle) + "\t" + std::to_string(generatedpeak) + "\t1\tany\tany\tany\t*\n";
  return t + "</WORKSTATION TABLE>\n";
}

#endif
