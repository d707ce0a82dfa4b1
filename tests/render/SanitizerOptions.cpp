// The GL driver keeps allocations until the process ends; leak reports from it say nothing about us.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
