// Sanitizer builds only. Mesa and D-Bus keep a few small allocations until their libraries are
// unloaded at SDL_Quit, and frames of an unloaded library cannot be matched by a suppression; keeping
// every library loaded lets the one rule below match them. Neither hook exists in normal builds.
#ifdef HP_SANITIZE

extern "C" {

int dlclose(void*) { return 0; }

const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
const char* __lsan_default_options() { return "print_suppressions=0"; }

}

#endif
