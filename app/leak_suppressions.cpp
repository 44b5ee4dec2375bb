// Built into the programs only under AddressSanitizer. The C library keeps the locale path that
// LOCPATH names for as long as the program runs, and never frees it; the tests set LOCPATH to
// the locales they make, so the leak check at the end would report that as a leak. Nothing is
// said of the suppression either: the tests read the programs' standard error.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:__argz_add_sep\n";
}

extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
