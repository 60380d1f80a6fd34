#ifndef KV_ENGINE_FRAMEWORK_FITNESS_H
#define KV_ENGINE_FRAMEWORK_FITNESS_H

#include <cstdint>
#include <cstdio>

/// The score of one solution. The framework creates, copies, compares,
/// averages, prints and stores scores only through these virtual operations,
/// so the class of the fitness template decides the kind of score of the
/// whole engine. The five abstract operations report a programming error and
/// end the process: a score class must override all of them.
class FITTYPE {
public:
  uint16_t objsize; ///< size of the receiver's class, set by `create`

  FITTYPE();
  virtual ~FITTYPE() = default;

  /// A fresh score of the receiver's own class (contents not copied).
  virtual FITTYPE* create();
  virtual void destroy();
  /// Copies the other score (always of the receiver's class); returns it.
  virtual FITTYPE* assign(FITTYPE* other);
  virtual bool isworse(FITTYPE* other);
  virtual bool isbetter(FITTYPE* other);
  virtual bool isequal(FITTYPE* other);
  /// Writes the score on the log channel.
  virtual void print();
  /// Writes the score into an open text stream.
  virtual void fprint(std::FILE* file);
  /// Running average with `k` scores already averaged; returns the receiver.
  virtual FITTYPE* setaverage(FITTYPE* other, uint32_t k);
  /// Binary form on a low-level file handle; false when nothing or not all
  /// of it was written (or read).
  virtual bool writebinary(int handle);
  virtual bool readbinary(int handle);
};

/// One double, larger is better.
class Dfitness : public FITTYPE {
public:
  double value = 0.0;

  Dfitness();

  FITTYPE* create() override;
  void destroy() override;
  FITTYPE* assign(FITTYPE* other) override;
  bool isworse(FITTYPE* other) override;
  bool isbetter(FITTYPE* other) override;
  bool isequal(FITTYPE* other) override;
  void print() override;
  void fprint(std::FILE* file) override;
  /// value = (k x value + other) / (k + 1), in extended precision.
  FITTYPE* setaverage(FITTYPE* other, uint32_t k) override;
  /// Exactly the 8 bytes of the double, little-endian IEEE 754.
  bool writebinary(int handle) override;
  bool readbinary(int handle) override;
};

/// The value of a score that is known to be a `Dfitness`.
inline double dvalue(FITTYPE* score) { return static_cast<Dfitness*>(score)->value; }

#endif
