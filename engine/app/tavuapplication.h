#ifndef KV_ENGINE_APP_TAVUAPPLICATION_H
#define KV_ENGINE_APP_TAVUAPPLICATION_H

#include "engine/framework/qmapplic.h"

/// The product's application object. Over `QMapplication` it names the
/// product ("KestravaEP", releases "8.4") and answers `ThreadService`;
/// every other operation, the build number 0 included, is inherited. It
/// adds no fields.
class tavuapplication : public QMapplication {
public:
  /// A new object with its size stored; null when memory runs out.
  static tavuapplication* make();
  QMapplication* create() override;
  void destroy() override;
  /// Shows "Inside ThreadService %u." and answers 54321.
  int32_t ThreadService(uint32_t n) override;
  const char* softwarename() override;
  const char* releasename() override;
  const char* globalreleasename() override;
};

#endif
