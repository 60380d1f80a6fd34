/*
 * Holds the run state's starting values, which stand until the start-up options or a run change
 * them. The atomics are constant-initialised, so static initialisers elsewhere can already read
 * them. Each is atomic by itself only: two read together may stem from different moments.
 */
#include "ui/runglobals.h"

std::atomic<uint8_t> RunCommand{rcNone};
std::atomic<int32_t> RunResult{0};
std::atomic<intptr_t> InstanceHandle{0};
std::string RunFileName;
std::atomic<int32_t> DisplayedSolution{0};
std::atomic<intptr_t> TaskArgA{0}, TaskArgB{0};
std::atomic<char*> InstanceText{nullptr};
std::atomic<char**> ResultOut{nullptr};
std::atomic<bool> ApplicationCreated{false};
std::atomic<bool> ExternalMode{false};
std::atomic<bool> QuitRequested{false};
std::atomic<bool> CloseWithoutAsking{false};
std::atomic<bool> ThreadsHeld{false};
std::atomic<bool> CloseRefused{false};
std::atomic<int32_t> PopulationSize{16};
std::atomic<int32_t> GAPriority{-2};
std::atomic<int32_t> LoopCount{0};
std::atomic<bool> QuitAfterRun{false};
std::string QuitFileName;
std::atomic<bool> StartOnLoad{false};
// The option toggles this: one "-L" turns it on, a second turns it off again.
std::atomic<bool> LoopOption{false};
std::atomic<int32_t> InitialMaxAge{0};
std::atomic<int32_t> GenStepSetting{0};
std::atomic<int32_t> MaxAgeSetting{0};
std::atomic<bool> OptimisedOnce{false};
std::atomic<bool> EndMessageShown{false};
std::atomic<bool> SolutionAvailable{false};
std::atomic<bool> GrSized{false};
std::atomic<int32_t> MaxAgeMultiplier{1};

std::atomic<int32_t> LoopsDone{0};
