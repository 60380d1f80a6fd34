/* A library that answers the version it was built as: the installation
   tests install one build over a process that has the other loaded. */
__attribute__((visibility("default"))) int kvversion(void)
{
  return KV_VERSION;
}
