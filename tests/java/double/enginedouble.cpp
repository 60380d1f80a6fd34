// A stand-in for the engine library under the user-interface double: it
// gives the double a dependency of its own that must go when the double goes.

extern "C" __attribute__((visibility("default"))) const char* releasename()
{
  // Latin-1: the release name crosses to Java one character per byte.
  return "Tavumgga double r\xE9v. 3";
}
