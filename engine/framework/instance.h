#ifndef KV_ENGINE_FRAMEWORK_INSTANCE_H
#define KV_ENGINE_FRAMEWORK_INSTANCE_H

#include <cstdint>

class population;
struct threaddatatype;

/// The problem instance: the data a search runs on. The framework reaches it
/// only through these virtual operations; the problem layers derive from it.
/// Operations a problem does not supply report "Procedure not defined." on
/// the message channel, or answer the neutral value given at each.
class instance {
public:
  uint16_t objsize;              ///< size of the receiver's class
  int32_t silent = 0;            ///< non-zero: no sound when the stop condition is reached
  char name[128] = "UNDEFINED";  ///< the instance's name (data source)
  uint8_t objectsunique = 1;     ///< set by the object check of `prepareinstance`
  uint32_t codesize = 0;         ///< bytes of one genotype code in the trace table
  char* externaltext = nullptr;  ///< line text handed in by `setinstancememio` (lent)
  char** resultpointer = nullptr;///< where `canclose` stores the result text (`storeresult`)
  uint8_t setupfailed = 0;       ///< raised by `prepareinstance` when the instance cannot run

  /// Sets the status step (generations between two status lines) to 10.
  instance();
  /// Clears `instanceready`, and `curinstance` when it points here.
  virtual ~instance();
  instance(const instance&) = delete;
  instance& operator=(const instance&) = delete;

  virtual instance* create();
  virtual void destroy();
  virtual bool MMIreset(int32_t flag, population* pop);
  /// Whether the population keeps its table of evaluated genotypes.
  virtual bool usetrace();
  virtual int32_t randominstance(int32_t quiet, population* pop);
  virtual int32_t readinstancefile(const char* path, int32_t quiet, population* pop, int32_t mode);
  /// The path of a line file made from the clipboard's text; null for none.
  virtual const char* getdatafromclipboard();
  virtual int32_t putresultinclipboard(population* pop);
  virtual void beforeload(int32_t mode);
  virtual int32_t paramentrytype(int32_t entry, char** choices, char** values);
  virtual const char* paramentryinput(int32_t entry, const char* text, uint8_t apply);
  virtual const char* paramfullcheck(int32_t context);
  virtual int32_t runtool(int32_t tool);
  virtual int32_t runhelp(int32_t topic);
  virtual bool attachpopulation(population* pop);
  /// A step of the population's preparation; false stops it.
  virtual bool initstep(int32_t phase);
  virtual void prepareinstance(population* pop, int32_t mode);
  virtual void preparererun(population* pop);
  virtual int32_t updateinstance(population* pop);
  /// -1, or the rank of a member to treat as the generation's new best.
  virtual int32_t aftergeneration(population* pop);
  virtual bool canoptimize(population* pop);
  virtual void loadfailed(population* pop);
  /// 0 to 127 decides whether the engine may close; -1 no opinion.
  virtual int32_t canclose(population* pop);
  virtual void clearinstance();
  virtual void instanceupdated();
  virtual int32_t saveinstance(const char* path, population* pop);
  virtual void generationend(population* pop);
  virtual intptr_t randinstance4ext();
  virtual intptr_t readinstance4ext(const char* path);
  /// Parses a line text held in writable memory; non-zero on success.
  virtual intptr_t setinstancememio(char* text, char** result);
  virtual int32_t freedata4ext(intptr_t handle);
  virtual bool loadinstance(intptr_t handle);
  /// Makes the work record of one thread (holder -1).
  virtual bool newthreaddata(threaddatatype** record);
  virtual void freethreaddata(threaddatatype* record);
  virtual bool allocthreadarrays(threaddatatype* record);
  virtual void freethreadarrays(threaddatatype* record);
  virtual const char* runtitle();

  /// Stores `text` (a block from `malloc`, for the receiver to free)
  /// through the result pointer. A text stored before through the same
  /// pointer that is still in place is freed first, so that a second
  /// hand-over leaves the receiver the last text and leaks none.
  void storeresult(char* text);

private:
  char* storedresult_ = nullptr;   ///< the text `storeresult` stored last
  char** storedthrough_ = nullptr; ///< the pointer it was stored through
};

#endif
