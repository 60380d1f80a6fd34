#ifndef KV_UI_RUNGLOBALS_H
#define KV_UI_RUNGLOBALS_H

#include <atomic>
#include <cstdint>
#include <string>

/// State of a run shared by the start-up, the main window and the run
/// thread. Whatever the run thread reads while the window thread may write
/// it is atomic; the texts are read by the window thread only (the run
/// thread takes its own copies when it is created).

/// The run commands: what `callgathread` hands to a new run thread.
enum RunCommandCode : uint8_t {
  rcNone = 0,
  rcLoadFile = 1,
  rcExternalData = 3,
  rcReload = 4,
  rcUpdateInstance = 5,
  rcOptimize = 7,
  rcUserFunction = 8,
  rcLoadPopulation = 9,
  rcSaveSolutionAs = 11,
  rcSaveDisplayedSolution = 12,
  rcThreadTask = 13,
  rcSaveSolution = 15,
};

/// The command the next run thread carries out; rcNone between runs.
extern std::atomic<uint8_t> RunCommand;
/// The outcome of the last command (a load: 1 with a line, 0 without; a
/// search: its stop reason; a save: the engine's answer).
extern std::atomic<int32_t> RunResult;
/// The loaded line's handle; 0 when none is loaded.
extern std::atomic<intptr_t> InstanceHandle;
/// The file a load command reads, and the file of the displayed solution's
/// save. Window thread.
extern std::string RunFileName;
/// The member rcSaveDisplayedSolution saves (0 the best).
extern std::atomic<int32_t> DisplayedSolution;
/// The two arguments of an engine task (rcThreadTask).
extern std::atomic<intptr_t> TaskArgA, TaskArgB;

/// The line text and the result pointer given to the entry point: the text
/// is lent for the whole run, the engine stores the result through the
/// pointer. Null when none was given.
extern std::atomic<char*> InstanceText;
extern std::atomic<char**> ResultOut;

/// The engine's application object exists (made by a name query or by the
/// main window's creation).
extern std::atomic<bool> ApplicationCreated;
/// External-data mode (option "-i"): the line comes from the caller.
extern std::atomic<bool> ExternalMode;
/// A close was asked for that needs no more questions.
extern std::atomic<bool> QuitRequested;
/// The main window closes without asking the engine for its result.
extern std::atomic<bool> CloseWithoutAsking;
/// The engine's worker threads are held between runs.
extern std::atomic<bool> ThreadsHeld;
/// A close was refused by the engine.
extern std::atomic<bool> CloseRefused;

/// Settings of the start-up, read by the run thread.
extern std::atomic<int32_t> PopulationSize; ///< the "-p" size; 16 at load
extern std::atomic<int32_t> GAPriority;     ///< -2 lowest .. 1 higher
extern std::atomic<int32_t> LoopCount;      ///< repetitions of the Loop option; 0 unbounded
extern std::atomic<bool> QuitAfterRun;      ///< option "-q"
extern std::string QuitFileName;            ///< where "-q" saves the solution; window thread
extern std::atomic<bool> StartOnLoad;       ///< every successful load is followed by a search
extern std::atomic<bool> LoopOption;        ///< loads are repeated after each search
extern std::atomic<int32_t> InitialMaxAge;  ///< the engine's maximum age after start-up
extern std::atomic<int32_t> GenStepSetting; ///< the generational step the Step command offers
extern std::atomic<int32_t> MaxAgeSetting;  ///< the maximum age the Max age command offers

/// Per run, kept by the run thread.
extern std::atomic<bool> OptimisedOnce;     ///< the loaded line has been searched once
extern std::atomic<bool> EndMessageShown;   ///< the end of the search was announced
extern std::atomic<bool> SolutionAvailable; ///< a search or a population gave a solution
extern std::atomic<bool> GrSized;           ///< the graph windows told the engine their sizes
extern std::atomic<int32_t> MaxAgeMultiplier;
extern std::atomic<int32_t> LoopsDone;      ///< Loop rounds done in the run under way

#endif
