/* Preloaded to measure the program without its allocator tuning: mallopt
   becomes a no-op that reports success. */
int mallopt(int param, int value) {
  (void)param;
  (void)value;
  return 1;
}
